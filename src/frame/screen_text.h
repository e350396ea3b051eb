// Screen helpers for the jobs' fixed screens: text at a row and column,
// centred lines, and boxes in single or double frame lines (code page 437).
// Each helper positions and prints the way the screens have always been
// drawn, piece by piece, so the screen transcript reads the same.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/console/screen.h"

namespace kv {

struct ColourPair {
  int fg = 7, bg = 0;
};

enum class FrameStyle { Single, Double };

// The text at (row, col), 1-based: a locate, then one print.
void show_at(platform::Screen& screen, int row, int col, std::string_view text);
// The same in `colours`, which stay set afterwards.
void show_at(platform::Screen& screen, int row, int col, std::string_view text, ColourPair colours);

// The column that centres `text` on a screen `width` columns wide (an odd
// leftover goes to the right).
int centre_column(std::string_view text, int width = platform::kScreenCols);
// The text centred on `row`.
void centre(platform::Screen& screen, int row, std::string_view text);
void centre(platform::Screen& screen, int row, std::string_view text, ColourPair colours);

// Rows of a box `width` columns wide, frame included: the top and bottom
// rows, and a row holding `text` padded with spaces to the inside (a longer
// text is kept whole, never cut).
std::string box_top(int width, FrameStyle style = FrameStyle::Double);
std::string box_bottom(int width, FrameStyle style = FrameStyle::Double);
std::string box_row(std::string_view text, int width, FrameStyle style = FrameStyle::Double);

// The frame of a box from (top, left) to (bottom, right), corners included:
// the top row, then the left and right sides of each row between, then the
// bottom row. What lies inside is left as it is.
void draw_box(platform::Screen& screen, int top, int left, int bottom, int right,
              FrameStyle style = FrameStyle::Double);
// A box `width` columns wide at (top, left) whose inside rows hold `lines`,
// each row printed whole: the top row, one row per line, the bottom row.
void draw_text_box(platform::Screen& screen, int top, int left, int width, const std::vector<std::string>& lines,
                   FrameStyle style = FrameStyle::Double);

}  // namespace kv
