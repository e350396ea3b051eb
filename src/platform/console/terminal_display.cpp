// The screen on an ANSI terminal in UTF-8: after every change the cells that
// differ from what the terminal shows are redrawn (the first time, all).
#include <unistd.h>

#include <array>
#include <optional>

#include "platform/console/screen.h"
#include "platform/console/terminal_mode.h"
#include "platform/posix_io.h"

namespace kv::platform {
namespace {

// BASIC colour numbers 0-7 (black, blue, green, cyan, red, magenta, brown,
// white) as ANSI colour numbers.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::string sgr(std::uint8_t attr) {
  int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
  std::string s = "\x1b[0;";
  if (attr & 0x80) s += "5;";
  s += std::to_string((fg >= 8 ? 90 : 30) + kAnsiColour[fg & 7]);
  s += ';';
  s += std::to_string(40 + kAnsiColour[bg]);
  s += 'm';
  return s;
}

constexpr const char* kReset = "\x1b[0m\r\n";

class TerminalDisplay : public Display {
 public:
  TerminalDisplay(Screen& screen, int fd) : screen_(screen), fd_(fd) {
    set_terminal_reset_text(kReset);
    emit("\x1b[0m\x1b[2J");
    sync();
  }
  ~TerminalDisplay() override {
    // Leave the prompt below the last row in plain colours.
    emit(std::string("\x1b[0m\x1b[") + std::to_string(kScreenRows) + ";1H\r\n");
    set_terminal_reset_text("");
  }

  void cleared() override { sync(); }
  void printed(int, int, std::string_view, bool) override { sync(); }
  void line_ended() override { sync(); }
  void cell_written(int, int, Cell) override { sync(); }
  void scrolled() override { sync(); }
  void bell() override { emit("\a"); }
  void flush() override { sync(); }

 private:
  void sync() {
    std::string out;
    int at_row = 0, at_col = 0;  // where the terminal's cursor is; 0 = unknown
    for (int r = 1; r <= kScreenRows; ++r) {
      for (int c = 1; c <= kScreenCols; ++c) {
        Cell cell = screen_.cell(r, c);
        auto& shown = shown_[r - 1][c - 1];
        if (shown && *shown == cell) continue;
        if (at_row != r || at_col != c) out += move_to(r, c);
        if (attr_ != cell.attr) {
          out += sgr(cell.attr);
          attr_ = cell.attr;
        }
        out += cp437_to_utf8(cell.ch);
        shown = cell;
        at_row = r;
        at_col = c < kScreenCols ? c + 1 : 0;  // after the last column the position is unsure
      }
    }
    out += move_to(screen_.row(), screen_.col());
    emit(out);
  }

  static std::string move_to(int row, int col) {
    return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
  }

  void emit(const std::string& bytes) {
    // A terminal that went away takes no more output; the job goes on.
    write_full(fd_, bytes.data(), bytes.size());
  }

  Screen& screen_;
  int fd_;
  std::array<std::array<std::optional<Cell>, kScreenCols>, kScreenRows> shown_{};
  int attr_ = -1;
};

}  // namespace

std::unique_ptr<Display> make_terminal_display(Screen& screen, int fd) {
  return std::make_unique<TerminalDisplay>(screen, fd);
}

}  // namespace kv::platform
