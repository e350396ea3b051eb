// The 80 x 25 text screen of code page 437 cells with attributes. The job
// prints on this virtual screen; a Display shows it (a terminal in UTF-8 with
// colours, or a plain transcript on standard output), and KV_SCREEN_DUMP
// receives snapshots.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kv::platform {

constexpr int kScreenRows = 25;
constexpr int kScreenCols = 80;

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;  // background << 4 | foreground
  bool operator==(const Cell&) const = default;
};

// What the screen tells the outside about each change.
class Display {
 public:
  virtual ~Display() = default;
  virtual void cleared() {}
  // `bytes` were printed starting at (row, col), 1-based; `positioned` is true
  // when the print follows a locate (or a clear), so a transcript starts a
  // new line.
  virtual void printed(int /*row*/, int /*col*/, std::string_view /*bytes*/, bool /*positioned*/) {}
  // A line end was printed (CR or LF).
  virtual void line_ended() {}
  // A cell was written directly (the window routines).
  virtual void cell_written(int /*row*/, int /*col*/, Cell /*cell*/) {}
  virtual void scrolled() {}
  virtual void bell() {}
  // Everything up to now should be visible.
  virtual void flush() {}
};

class Screen {
 public:
  explicit Screen(Display* display = nullptr);

  void set_display(Display* display) { display_ = display; }
  // Appends a snapshot to this file before every clear, at the start of
  // every wait for a key press, and before the job ends or hands on.
  void set_dump_path(std::string path);

  void cls();                     // blank screen in the current colours, cursor home
  void locate(int row, int col);  // 1-based
  void color(int fg, int bg);     // BASIC COLOR: 0-15 fg (16-31 blink), 0-7 bg
  // PRINT without a trailing line end: bytes go to the cells at the cursor;
  // CR and LF end the line, 0x07 rings the bell; past column 80 the text
  // wraps, past row 25 the whole screen scrolls up.
  void print(std::string_view bytes);
  // PRINT with its line end.
  void print_line(std::string_view bytes) {
    print(bytes);
    print("\r");
  }

  int row() const { return row_; }
  int col() const { return col_; }
  std::uint8_t attr() const { return attr_; }
  Cell cell(int row, int col) const;
  void set_cell(int row, int col, Cell cell);  // direct video memory write
  // The characters of a row as code page 437 bytes (80 of them).
  std::string row_text(int row) const;
  // The whole screen, 25 lines of UTF-8 with trailing blanks removed, each
  // ending in LF, then a line holding a form feed: the snapshot format.
  std::string snapshot_text() const;
  // Flushes the display, then appends a snapshot to the dump file (if one
  // is set): every snapshot point is a point where the display catches up.
  void dump();
  void flush();

 private:
  void new_line();
  void scroll();

  Display* display_;
  std::string dump_path_;
  // The rows as a ring from top_: a scroll moves top_ on and clears one
  // row, never copies the screen (a conversion scrolls 30,000 times).
  std::array<Cell, kScreenCols>& row_cells(int row) { return cells_[(top_ + row - 1) % kScreenRows]; }
  const std::array<Cell, kScreenCols>& row_cells(int row) const { return cells_[(top_ + row - 1) % kScreenRows]; }
  std::array<std::array<Cell, kScreenCols>, kScreenRows> cells_{};
  // A row of blanks in the colours of the last scroll, copied in whole.
  std::array<Cell, kScreenCols> blank_row_{};
  int top_ = 0;
  int row_ = 1, col_ = 1;
  std::uint8_t attr_ = 0x07;
  bool positioned_ = true;
  // The last column was just written: the next printable byte first moves
  // to the next line (so a full row followed by a line end or a full last
  // row does not scroll an extra time).
  bool wrap_pending_ = false;
};

// Code page 437 byte to its UTF-8 glyph (0x00 shows as a space).
std::string_view cp437_to_utf8(std::uint8_t ch);
std::string cp437_text_to_utf8(std::string_view bytes);
// The same glyphs appended to `out` (no string of its own).
void append_cp437_as_utf8(std::string& out, std::string_view bytes);

// How the plain transcript reaches its descriptor: a write per print, or
// gathered and written at each flush (and at the latest when a buffer's
// worth has gathered or 50 ms after the text was printed).
enum class TranscriptWrites { Immediate, Gathered };

// Displays: the terminal (UTF-8 with ANSI colours) and the plain transcript.
std::unique_ptr<Display> make_terminal_display(Screen& screen, int fd);
std::unique_ptr<Display> make_transcript_display(int fd, TranscriptWrites writes = TranscriptWrites::Immediate);

}  // namespace kv::platform
