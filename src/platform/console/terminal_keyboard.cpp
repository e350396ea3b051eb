// Keys from standard input: a terminal in raw mode, or the bytes of a pipe
// or file. Every wait is a poll() with a time-out.
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "platform/clock/monotonic.h"
#include "platform/console/key_decoder.h"
#include "platform/console/keyboard.h"
#include "platform/console/terminal_mode.h"

namespace kv::platform {
namespace {

void sleep_seconds(double seconds) {
  if (!(seconds > 0)) return;
  timespec ts = timespec_of(seconds);
  while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {}
}

class TerminalKeyboard : public Keyboard {
 public:
  explicit TerminalKeyboard(int fd) : fd_(fd), terminal_(enter_raw_mode(fd)), decoder_(terminal_) {}

  std::optional<std::string> poll() override {
    read_available(0);
    return next_key();
  }

  std::optional<std::string> wait(double seconds) override {
    double deadline = monotonic_seconds() + seconds;
    for (;;) {
      if (auto key = poll()) return key;
      double left = deadline - monotonic_seconds();
      if (left <= 0) return std::nullopt;
      if (eof_) {
        // No key can come; the caller's time still passes.
        sleep_seconds(left);
        return std::nullopt;
      }
      // Half an escape sequence is given only a short while to complete.
      if (!decoder_.empty()) left = std::min(left, kSequenceWait);
      read_available(left);
    }
  }

  bool exhausted() override {
    if (!eof_) read_available(0);
    return eof_ && decoder_.empty();
  }

  std::optional<std::string> remaining_script() override { return std::nullopt; }

 private:
  static constexpr double kSequenceWait = 0.03;

  std::optional<std::string> next_key() {
    double now = monotonic_seconds();
    bool more = !eof_ && (!incomplete_since_ || now - *incomplete_since_ < kSequenceWait);
    auto key = decoder_.next(more);
    if (key || decoder_.empty())
      incomplete_since_.reset();
    else if (!incomplete_since_)
      incomplete_since_ = now;
    return key;
  }

  // Reads what has arrived, waiting up to `seconds` for the first byte.
  void read_available(double seconds) {
    if (eof_) return;
    pollfd p{fd_, POLLIN, 0};
    int timeout = seconds > 0 ? static_cast<int>(std::ceil(seconds * 1000)) : 0;
    int rc = ::poll(&p, 1, timeout);
    if (rc < 0) return;  // EINTR: the caller polls again
    if (rc == 0) return;
    if (p.revents & POLLNVAL) {
      eof_ = true;
      return;
    }
    char buf[512];
    ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n > 0) {
      decoder_.feed(std::string_view(buf, static_cast<std::size_t>(n)));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      eof_ = true;
    }
  }

  int fd_;
  bool terminal_;
  KeyDecoder decoder_;
  bool eof_ = false;
  std::optional<double> incomplete_since_;  // bytes that may start a sequence
};

}  // namespace

std::unique_ptr<Keyboard> make_terminal_keyboard() { return std::make_unique<TerminalKeyboard>(STDIN_FILENO); }

}  // namespace kv::platform
