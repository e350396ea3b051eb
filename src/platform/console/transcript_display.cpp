// The plain transcript: every text put on the screen, as UTF-8 lines on a
// descriptor (standard output when it is not a terminal). A positioned
// write starts a new line; CR and LF end lines.
//
// Written at once, one write per print, or gathered: a conversion prints
// tens of thousands of pieces, and a write each costs more than the job.
// Gathered text goes out at every flush (the screen flushes before each
// snapshot point: a clear, a wait for a key, a hand-off, the end), when the
// display goes away, when a buffer's worth has gathered, and with a print
// that follows 50 ms without one. A job that pauses like that between
// prints (a poll waiting on its line) is slow anyway: from its first pause
// on, a flusher thread also writes gathered text at the latest 50 ms after
// it was printed, so what it printed before a wait shows during the wait.
// A job that prints without pausing (a conversion) never starts one: a
// second thread makes every allocation and the exit of the process dearer.
#include <time.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/console/screen.h"
#include "platform/posix_io.h"

namespace kv::platform {
namespace {

constexpr std::size_t kGatherLimit = 32 * 1024;
constexpr std::chrono::milliseconds kLatest{50};

class TranscriptDisplay : public Display {
 public:
  TranscriptDisplay(int fd, TranscriptWrites writes) : fd_(fd), gather_(writes == TranscriptWrites::Gathered) {}
  ~TranscriptDisplay() override {
    if (flusher_.joinable()) {
      {
        std::lock_guard lock(mutex_);
        stop_ = true;
      }
      wake_.notify_one();
      flusher_.join();
    }
    flush();
  }

  void cleared() override {
    if (line_open_) emit([](std::string& out) { out += '\n'; });
    line_open_ = false;
    last_cell_row_ = 0;
  }

  void printed(int, int, std::string_view bytes, bool positioned) override {
    emit([&](std::string& out) {
      if (positioned && line_open_) out += '\n';
      append_cp437_as_utf8(out, bytes);
    });
    line_open_ = true;
    last_cell_row_ = 0;
  }

  void line_ended() override {
    emit([](std::string& out) { out += '\n'; });
    line_open_ = false;
    last_cell_row_ = 0;
  }

  // Direct cell writes (the window routines) that follow each other on a
  // row read as one text; any other one starts a new line.
  void cell_written(int row, int col, Cell cell) override {
    const bool continues = row == last_cell_row_ && col == last_cell_col_ + 1;
    emit([&](std::string& out) {
      if (!continues && line_open_) out += '\n';
      out += cp437_to_utf8(cell.ch);
    });
    line_open_ = true;
    last_cell_row_ = row;
    last_cell_col_ = col;
  }

  void flush() override {
    std::lock_guard lock(mutex_);
    write_pending();
  }

 private:
  // The time of a print, to a few milliseconds: the coarse clock is a
  // fraction of the cost of the fine one, and a conversion prints 60,000
  // times. It runs on the same base as steady_clock (CLOCK_MONOTONIC).
  static std::chrono::steady_clock::time_point print_time() {
    timespec ts{};
    if (::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts) != 0) return std::chrono::steady_clock::now();
    return std::chrono::steady_clock::time_point(std::chrono::seconds(ts.tv_sec) +
                                                 std::chrono::nanoseconds(ts.tv_nsec));
  }

  // `add` appends the text to the gathered text, straight in: a print
  // makes no string of its own. Until the flusher runs this thread is the
  // only one that touches the text, so the lock is taken only from then on.
  template <class Add>
  void emit(Add add) {
    const auto now = print_time();
    std::unique_lock lock(mutex_, std::defer_lock);
    if (flusher_.joinable()) lock.lock();
    const bool was_empty = pending_.empty();
    add(pending_);
    const bool after_a_pause = now - last_print_ >= kLatest;
    last_print_ = now;
    if (!gather_ || pending_.size() >= kGatherLimit || after_a_pause) {
      write_pending();
      if (gather_ && after_a_pause && !flusher_.joinable()) flusher_ = std::thread([this] { flush_when_due(); });
      return;
    }
    if (!was_empty || !flusher_.joinable()) return;
    due_ = now + kLatest;
    wake_.notify_one();
  }

  // The flusher: writes gathered text once it is due.
  void flush_when_due() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
      if (pending_.empty()) {
        wake_.wait(lock);
      } else if (std::chrono::steady_clock::now() >= due_) {
        write_pending();
      } else {
        wake_.wait_until(lock, due_);
      }
    }
  }

  // Holding the lock (once the flusher runs).
  void write_pending() {
    if (pending_.empty()) return;
    // A reader that went away takes no more output; the job goes on.
    write_full(fd_, pending_.data(), pending_.size());
    pending_.clear();
  }

  const int fd_;
  const bool gather_;
  bool line_open_ = false;
  int last_cell_row_ = 0, last_cell_col_ = 0;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::string pending_;
  std::chrono::steady_clock::time_point due_;
  std::chrono::steady_clock::time_point last_print_ = std::chrono::steady_clock::now();
  bool stop_ = false;
  std::thread flusher_;
};

}  // namespace

std::unique_ptr<Display> make_transcript_display(int fd, TranscriptWrites writes) {
  return std::make_unique<TranscriptDisplay>(fd, writes);
}

}  // namespace kv::platform
