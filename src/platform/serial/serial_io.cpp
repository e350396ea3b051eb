/*
 * Gives the serial code waits and complete writes on non-blocking descriptors. write_all() tries
 * the write first and calls wait_fd() only when the descriptor has no room, then tries again from
 * where it stopped.
 */
#include "platform/serial/serial_io.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "base/run_error.h"
#include "platform/clock/monotonic.h"

namespace kv::platform::serial_io {

int wait_fd(int fd, short events, double seconds) {
  // Written as a negation so that NaN becomes 0 along with negative times.
  if (!(seconds > 0)) seconds = 0;
  const double deadline = monotonic_seconds() + seconds;
  for (;;) {
    // The time left is worked out anew each round, so interruptions do not stretch the wait past
    // the deadline.
    const timespec ts = timespec_of(deadline - monotonic_seconds());
    pollfd p{fd, events, 0};
    const int n = ::ppoll(&p, 1, &ts, nullptr);
    if (n > 0) return p.revents;
    if (n == 0) {
      if (monotonic_seconds() >= deadline) return 0;
      continue;  // woke a hair early
    }
    if (errno != EINTR) return -1;
  }
}

bool set_nonblocking(int fd) {
  // F_SETFL replaces the whole set of status flags, so the current ones are read and kept.
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

bool write_all(int fd, std::string_view bytes, ssize_t (*write_some)(int, const char*, std::size_t),
               short broken_events, double room_seconds, const char* what) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write_some(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Each wait gets the full room_seconds: the limit is on one stall, not on the whole write.
      const int revents = wait_fd(fd, POLLOUT, room_seconds);
      if (revents == 0) throw RunError(kDeviceTimeout, std::string(what) + " output stuck");
      if (revents < 0 || (revents & broken_events)) return false;
      continue;
    }
    return false;
  }
  return true;
}

}  // namespace kv::platform::serial_io
