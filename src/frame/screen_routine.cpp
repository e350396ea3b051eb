/*
 * Copies, frames, fills and relabels rectangles of text cells by setting the cells directly,
 * without the print cursor. Writes end in put, which drops positions off the screen and cells that
 * already hold the value. save_cells and restore_cells are a pair: both walk the rectangle row by
 * row, so both must be given the same rectangle. write_lines changes characters and paint_row
 * attributes, so either can be redone without disturbing the other.
 */
#include "frame/screen_routine.h"

namespace kv {
namespace {

using platform::Cell;

bool on_screen(int row, int col) {
  return row >= 1 && row <= platform::kScreenRows && col >= 1 && col <= platform::kScreenCols;
}

// One cell written only when it changes, so that a display sees real changes.
void put(platform::Screen& screen, int row, int col, Cell cell) {
  if (!on_screen(row, col) || screen.cell(row, col) == cell) return;
  screen.set_cell(row, col, cell);
}

void put_char(platform::Screen& screen, int row, int col, std::uint8_t ch) {
  // Checked here as well as in put, because the cell's attribute is read before put is reached.
  if (!on_screen(row, col)) return;
  put(screen, row, col, Cell{ch, screen.cell(row, col).attr});
}

void put_attr(platform::Screen& screen, int row, int col, std::uint8_t attr) {
  if (!on_screen(row, col)) return;
  put(screen, row, col, Cell{screen.cell(row, col).ch, attr});
}

}  // namespace

void restore_cells(platform::Screen& screen, const ScreenRect& rect, const SavedCells& saved) {
  std::size_t i = 0;
  for (int r = 0; r < rect.height; ++r) {
    // i runs on across the rows; a list shorter than the rectangle ends the copying and leaves the
    // remaining cells as they are.
    for (int c = 0; c < rect.width && i < saved.size(); ++c, ++i) put(screen, rect.row + r, rect.col + c, saved[i]);
  }
}

SavedCells save_cells(const platform::Screen& screen, const ScreenRect& rect) {
  SavedCells saved;
  saved.reserve(static_cast<std::size_t>(rect.height > 0 && rect.width > 0 ? rect.height * rect.width : 0));
  for (int r = 0; r < rect.height; ++r) {
    for (int c = 0; c < rect.width; ++c) {
      const int row = rect.row + r, col = rect.col + c;
      // A position off the screen gets a default cell, so that the list keeps height x width
      // entries and restore_cells stays in step; put drops it on the way back.
      saved.push_back(on_screen(row, col) ? screen.cell(row, col) : Cell{});
    }
  }
  return saved;
}

void draw_frame(platform::Screen& screen, const ScreenRect& rect, std::uint8_t attr) {
  const int last_row = rect.row + rect.height - 1, last_col = rect.col + rect.width - 1;
  for (int c = rect.col; c <= last_col; ++c) {
    const bool left = c == rect.col, right = c == last_col;
    put(screen, rect.row, c, Cell{static_cast<std::uint8_t>(left ? 0xC9 : right ? 0xBB : 0xCD), attr});
    put(screen, last_row, c, Cell{static_cast<std::uint8_t>(left ? 0xC8 : right ? 0xBC : 0xCD), attr});
  }
  for (int r = rect.row + 1; r < last_row; ++r) {
    put(screen, r, rect.col, Cell{0xBA, attr});
    put(screen, r, last_col, Cell{0xBA, attr});
  }
}

void clear_interior(platform::Screen& screen, const ScreenRect& rect, std::uint8_t attr) {
  for (int r = rect.row + 1; r < rect.row + rect.height - 1; ++r) {
    for (int c = rect.col + 1; c < rect.col + rect.width - 1; ++c) put(screen, r, c, Cell{' ', attr});
  }
}

void write_lines(platform::Screen& screen, const ScreenRect& rect, const std::vector<std::string>& texts) {
  const int inner = rect.width - 2;
  for (int k = 1; k <= rect.height - 2; ++k) {
    // The conditional yields a temporary, a copy of the text or an empty string, whose life the
    // reference extends; rows past the last text are thus blanked.
    const std::string& text = k <= static_cast<int>(texts.size()) ? texts[k - 1] : std::string();
    for (int c = 0; c < inner; ++c) {
      const auto ch = static_cast<std::uint8_t>(c < static_cast<int>(text.size()) ? text[c] : ' ');
      put_char(screen, rect.row + k, rect.col + 1 + c, ch);
    }
  }
}

void paint_row(platform::Screen& screen, const ScreenRect& rect, int k, std::uint8_t attr) {
  for (int c = rect.col + 1; c < rect.col + rect.width - 1; ++c) put_attr(screen, rect.row + k, c, attr);
}

}  // namespace kv
