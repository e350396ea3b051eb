// The plain transcript: every text put on the screen, as UTF-8 lines on a
// descriptor (standard output when it is not a terminal). A positioned
// write starts a new line; CR and LF end lines. Each piece is written at
// once, so that nothing is lost when the program hands on by exec.
#include "platform/posix_io.h"
#include "platform/screen.h"

namespace kv::platform {
namespace {

class TranscriptDisplay : public Display {
 public:
  explicit TranscriptDisplay(int fd) : fd_(fd) {}

  void cleared() override {
    end_open_line();
    last_cell_row_ = 0;
  }

  void printed(int, int, std::string_view bytes, bool positioned) override {
    std::string out;
    if (positioned && line_open_) out += '\n';
    out += cp437_text_to_utf8(bytes);
    emit(out);
    line_open_ = true;
    last_cell_row_ = 0;
  }

  void line_ended() override {
    emit("\n");
    line_open_ = false;
    last_cell_row_ = 0;
  }

  // Direct cell writes (the window routines) that follow each other on a
  // row read as one text; any other one starts a new line.
  void cell_written(int row, int col, Cell cell) override {
    std::string out;
    bool continues = row == last_cell_row_ && col == last_cell_col_ + 1;
    if (!continues && line_open_) out += '\n';
    out += cp437_to_utf8(cell.ch);
    emit(out);
    line_open_ = true;
    last_cell_row_ = row;
    last_cell_col_ = col;
  }

 private:
  void end_open_line() {
    if (line_open_) emit("\n");
    line_open_ = false;
  }
  void emit(const std::string& bytes) { write_full(fd_, bytes.data(), bytes.size()); }

  int fd_;
  bool line_open_ = false;
  int last_cell_row_ = 0, last_cell_col_ = 0;
};

}  // namespace

std::unique_ptr<Display> make_transcript_display(int fd) { return std::make_unique<TranscriptDisplay>(fd); }

}  // namespace kv::platform
