// The virtual 80 x 25 screen: cells, cursor, wrap and scroll, and the
// snapshots for KV_SCREEN_DUMP.
#include "platform/console/screen.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/run_error.h"
#include "platform/posix_io.h"

namespace kv::platform {
namespace {

void check_position(int row, int col) {
  if (row < 1 || row > kScreenRows || col < 1 || col > kScreenCols)
    throw RunError(kIllegalFunctionCall, "screen position " + std::to_string(row) + "," + std::to_string(col));
}

// The bytes print() acts on instead of putting them in a cell.
bool is_control(std::uint8_t ch) { return ch == '\r' || ch == '\n' || ch == 0x07; }

}  // namespace

Screen::Screen(Display* display) : display_(display) {
  for (auto& r : cells_) r.fill(Cell{});
}

void Screen::set_dump_path(std::string path) { dump_path_ = std::move(path); }

void Screen::cls() {
  dump();
  for (auto& r : cells_) r.fill(Cell{' ', attr_});
  row_ = col_ = 1;
  positioned_ = true;
  wrap_pending_ = false;
  if (display_) display_->cleared();
}

void Screen::locate(int row, int col) {
  check_position(row, col);
  row_ = row;
  col_ = col;
  positioned_ = true;
  wrap_pending_ = false;
}

void Screen::color(int fg, int bg) {
  if (fg < 0 || fg > 31 || bg < 0 || bg > 15)
    throw RunError(kIllegalFunctionCall, "colour " + std::to_string(fg) + "," + std::to_string(bg));
  attr_ = static_cast<std::uint8_t>(((fg & 16) ? 0x80 : 0) | ((bg & 7) << 4) | (fg & 15));
}

void Screen::print(std::string_view bytes) {
  // Runs of printable bytes on one row go to the display as one piece: a
  // run is a stretch of `bytes` itself, never copied.
  std::size_t run_start = 0, run_length = 0;
  int run_row = row_, run_col = col_;
  auto flush_run = [&] {
    if (run_length == 0) return;
    if (display_) display_->printed(run_row, run_col, bytes.substr(run_start, run_length), positioned_);
    positioned_ = false;
    run_length = 0;
  };
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    auto ch = static_cast<std::uint8_t>(bytes[i]);
    if (ch == '\r' || ch == '\n') {
      flush_run();
      new_line();
      if (display_) display_->line_ended();
    } else if (ch == 0x07) {
      flush_run();
      if (display_) display_->bell();
    } else {
      if (wrap_pending_) {
        flush_run();
        new_line();
      }
      if (run_length == 0) {
        run_start = i;
        run_row = row_;
        run_col = col_;
      }
      // The printable stretch that still fits on this row goes in at once.
      const std::size_t room = static_cast<std::size_t>(kScreenCols - col_ + 1);
      std::size_t end = i + 1;
      while (end < bytes.size() && end - i < room && !is_control(static_cast<std::uint8_t>(bytes[end]))) ++end;
      Cell* cells = row_cells(row_).data() + (col_ - 1);
      for (std::size_t k = i; k < end; ++k) *cells++ = Cell{static_cast<std::uint8_t>(bytes[k]), attr_};
      const int written = static_cast<int>(end - i);
      col_ += written;
      if (col_ > kScreenCols) {
        col_ = kScreenCols;
        wrap_pending_ = true;
      }
      run_length += end - i;
      i = end - 1;
    }
  }
  flush_run();
}

void Screen::new_line() {
  wrap_pending_ = false;
  col_ = 1;
  if (row_ < kScreenRows)
    ++row_;
  else
    scroll();
}

void Screen::scroll() {
  top_ = (top_ + 1) % kScreenRows;
  if (blank_row_[0].attr != attr_) blank_row_.fill(Cell{' ', attr_});
  row_cells(kScreenRows) = blank_row_;
  if (display_) display_->scrolled();
}

Cell Screen::cell(int row, int col) const {
  check_position(row, col);
  return row_cells(row)[col - 1];
}

void Screen::set_cell(int row, int col, Cell cell) {
  check_position(row, col);
  row_cells(row)[col - 1] = cell;
  if (display_) display_->cell_written(row, col, cell);
}

std::string Screen::row_text(int row) const {
  check_position(row, 1);
  std::string text;
  for (const Cell& c : row_cells(row)) text += static_cast<char>(c.ch);
  return text;
}

std::string Screen::snapshot_text() const {
  std::string out;
  for (int r = 1; r <= kScreenRows; ++r) {
    std::string line = cp437_text_to_utf8(row_text(r));
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line;
    out += '\n';
  }
  out += "\x0C\n";
  return out;
}

void Screen::dump() {
  flush();
  if (dump_path_.empty()) return;
  std::string text = snapshot_text();
  Fd fd(open_retrying(dump_path_, O_WRONLY | O_CREAT | O_APPEND));
  int err = fd ? write_full(fd.get(), text.data(), text.size()) : errno;
  if (err) {
    // The dump is an observer's aid: its failure must not become a job's
    // error (the trap clears the screen too), but it is not kept quiet.
    std::fprintf(stderr, "screen dump %s: %s\n", dump_path_.c_str(), std::strerror(err));
  }
}

void Screen::flush() {
  if (display_) display_->flush();
}

}  // namespace kv::platform
