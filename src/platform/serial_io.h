// POSIX pieces the serial ports and the simulator's server share: an owned
// descriptor and waits in poll() measured on the monotonic clock.
#pragma once

#include <poll.h>

namespace kv::platform::serial_io {

class OwnedFd {
 public:
  OwnedFd() = default;
  explicit OwnedFd(int fd) : fd_(fd) {}
  OwnedFd(OwnedFd&& o) noexcept : fd_(o.release()) {}
  OwnedFd& operator=(OwnedFd&& o) noexcept;
  OwnedFd(const OwnedFd&) = delete;
  OwnedFd& operator=(const OwnedFd&) = delete;
  ~OwnedFd() { reset(); }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release() {
    int f = fd_;
    fd_ = -1;
    return f;
  }
  void reset();

 private:
  int fd_ = -1;
};

// Seconds on CLOCK_MONOTONIC.
double monotonic_now();

// Waits in poll() until one of `events` is ready on `fd` or `seconds` have
// passed (0 only looks). Rides over EINTR with the time left. Returns the
// revents seen (0 on time-out), or -1 with errno on failure.
int wait_fd(int fd, short events, double seconds);

// Sets O_NONBLOCK; false with errno on failure.
bool set_nonblocking(int fd);

}  // namespace kv::platform::serial_io
