// The plain transcript: every text put on the screen, as UTF-8 lines on a
// descriptor (standard output when it is not a terminal). A positioned
// write starts a new line; CR and LF end lines.
//
// Written at once, one write per print, or gathered: a conversion prints
// tens of thousands of pieces, and a write each costs more than the job.
// Gathered text goes out at every flush (the screen flushes before each
// snapshot point: a clear, a wait for a key, a hand-off, the end), when the
// display goes away, when a buffer's worth has gathered, and with the first
// print after a quiet spell, so a slow job's lines still appear as it goes.
#include <time.h>

#include "platform/posix_io.h"
#include "platform/screen.h"

namespace kv::platform {
namespace {

constexpr std::size_t kGatherLimit = 32 * 1024;
// A print that comes this long after the last write goes out at once.
constexpr double kQuietSeconds = 0.05;

double monotonic_seconds() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

class TranscriptDisplay : public Display {
 public:
  TranscriptDisplay(int fd, TranscriptWrites writes) : fd_(fd), gather_(writes == TranscriptWrites::Gathered) {}
  ~TranscriptDisplay() override { flush(); }

  void cleared() override {
    end_open_line();
    last_cell_row_ = 0;
  }

  void printed(int, int, std::string_view bytes, bool positioned) override {
    if (positioned && line_open_) pending_ += '\n';
    pending_ += cp437_text_to_utf8(bytes);
    emit();
    line_open_ = true;
    last_cell_row_ = 0;
  }

  void line_ended() override {
    pending_ += '\n';
    emit();
    line_open_ = false;
    last_cell_row_ = 0;
  }

  // Direct cell writes (the window routines) that follow each other on a
  // row read as one text; any other one starts a new line.
  void cell_written(int row, int col, Cell cell) override {
    bool continues = row == last_cell_row_ && col == last_cell_col_ + 1;
    if (!continues && line_open_) pending_ += '\n';
    pending_ += cp437_to_utf8(cell.ch);
    emit();
    line_open_ = true;
    last_cell_row_ = row;
    last_cell_col_ = col;
  }

  void flush() override {
    if (pending_.empty()) return;
    // A reader that went away takes no more output; the job goes on.
    write_full(fd_, pending_.data(), pending_.size());
    pending_.clear();
    last_write_ = monotonic_seconds();
  }

 private:
  void end_open_line() {
    if (line_open_) {
      pending_ += '\n';
      emit();
    }
    line_open_ = false;
  }
  void emit() {
    if (!gather_ || pending_.size() >= kGatherLimit || monotonic_seconds() - last_write_ >= kQuietSeconds) flush();
  }

  int fd_;
  bool gather_;
  std::string pending_;
  double last_write_ = monotonic_seconds();
  bool line_open_ = false;
  int last_cell_row_ = 0, last_cell_col_ = 0;
};

}  // namespace

std::unique_ptr<Display> make_transcript_display(int fd, TranscriptWrites writes) {
  return std::make_unique<TranscriptDisplay>(fd, writes);
}

}  // namespace kv::platform
