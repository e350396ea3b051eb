/*
 * Turns a wait given in seconds into ppoll() calls against one monotonic deadline, so signals and
 * early wake-ups neither stretch nor shorten it.
 */
#include "platform/serial_io.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>

namespace kv::platform::serial_io {

double monotonic_now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

int wait_fd(int fd, short events, double seconds) {
  // NaN fails this comparison too, so it only looks, as zero does.
  if (!(seconds > 0)) seconds = 0;
  const double deadline = monotonic_now() + seconds;
  for (;;) {
    const double left = deadline - monotonic_now();
    timespec ts{};
    if (left > 0) {
      ts.tv_sec = static_cast<time_t>(left);
      // 2.25 seconds left become tv_sec 2 and tv_nsec 250000000.
      ts.tv_nsec = static_cast<long>((left - std::floor(left)) * 1e9);
    }
    // ppoll() skips a negative descriptor, so fd -1 simply sleeps the time out.
    pollfd p{fd, events, 0};
    const int n = ::ppoll(&p, 1, &ts, nullptr);
    if (n > 0) return p.revents;
    if (n == 0) {
      if (monotonic_now() >= deadline) return 0;
      continue;  // woke a hair early
    }
    if (errno != EINTR) return -1;
  }
}

bool set_nonblocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

}  // namespace kv::platform::serial_io
