// POSIX pieces the serial ports and the simulator's server share: an owned
// descriptor and waits in poll() measured on the monotonic clock.
#pragma once

#include <poll.h>
#include <sys/types.h>

#include <cstddef>
#include <string_view>

#include "platform/posix_io.h"

namespace kv::platform::serial_io {

// The descriptor type of the other real devices.
using OwnedFd = platform::Fd;

// Waits in poll() until one of `events` is ready on `fd` or `seconds` have
// passed (0 only looks). Rides over EINTR with the time left. Returns the
// revents seen (0 on time-out), or -1 with errno on failure.
int wait_fd(int fd, short events, double seconds);

// Writes every byte to a non-blocking descriptor with `write_some` (write or
// send), waiting in poll() for room. Output that cannot get out within
// `room_seconds` is RunError(24) naming `what`; a descriptor that breaks
// (an error of the write, or one of `broken_events`) ends the write early
// and gives false.
bool write_all(int fd, std::string_view bytes, ssize_t (*write_some)(int, const char*, std::size_t),
               short broken_events, double room_seconds, const char* what);

// Sets O_NONBLOCK; false with errno on failure.
bool set_nonblocking(int fd);

}  // namespace kv::platform::serial_io
