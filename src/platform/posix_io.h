// Small POSIX helpers shared by the real devices: an owned descriptor and
// whole reads and writes that ride over EINTR and short transfers.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace kv::platform {

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& o) noexcept : fd_(o.release()) {}
  Fd& operator=(Fd&& o) noexcept;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd();
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release() {
    int f = fd_;
    fd_ = -1;
    return f;
  }
  // Closes, returning the errno of a failed close (0 when fine).
  int close();

 private:
  int fd_ = -1;
};

// open(2) retried on EINTR, with O_CLOEXEC; -1 and errno on failure.
int open_retrying(const std::string& path, int flags, mode_t mode = 0666);
// Reads up to `size` bytes at `offset`; fewer only at the end of the file.
// Returns the count, or -1 with errno.
ssize_t pread_full(int fd, char* buffer, std::size_t size, off_t offset);
// Writes all bytes at `offset` (pwrite) or at the file position (offset < 0).
// Returns 0, or the errno of the failure.
int write_full(int fd, const char* data, std::size_t size, off_t offset = -1);

}  // namespace kv::platform
