// The screen routine of the windows: five functions on a rectangle of the
// text screen's cells (character and attribute), written straight into the
// cells as the video memory would be. Cells outside the 80 x 25 screen are
// left alone, so a window too large for the screen is cut at its edge.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/console/screen.h"

namespace kv {

// A rectangle by its top left corner (1-based) and its size, frame included.
// Its interior starts one row down and one column right and is
// (height - 2) x (width - 2) cells.
struct ScreenRect {
  int row = 1, col = 1, height = 0, width = 0;
};

using SavedCells = std::vector<platform::Cell>;

// 1 restore: the saved cells back into the rectangle, row by row.
void restore_cells(platform::Screen& screen, const ScreenRect& rect, const SavedCells& saved);
// 2 save: the rectangle's cells, row by row.
SavedCells save_cells(const platform::Screen& screen, const ScreenRect& rect);
// 3 frame: a double-line frame over the rectangle in this attribute.
void draw_frame(platform::Screen& screen, const ScreenRect& rect, std::uint8_t attr);
// 4 clear: spaces in this attribute over the interior.
void clear_interior(platform::Screen& screen, const ScreenRect& rect, std::uint8_t attr);
// 5 write lines: text k into interior row k, cut to the interior's width and
// padded with spaces; only the characters change, the attributes stay.
void write_lines(platform::Screen& screen, const ScreenRect& rect, const std::vector<std::string>& texts);
// The attributes of interior row k (from 1) set to this attribute.
void paint_row(platform::Screen& screen, const ScreenRect& rect, int k, std::uint8_t attr);

}  // namespace kv
