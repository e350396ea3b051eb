/*
 * Appends to shared files and takes a waiting lock, both by way of flock. An append holds its lock
 * from before the first byte until its descriptor closes, while take_lock polls without blocking
 * and hands the open descriptor to an object that owns it. Signals that interrupt a flock call are
 * retried in one shared helper.
 */
#include "platform/files/locked_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/clock/monotonic.h"
#include "platform/os_error.h"
#include "platform/posix_io.h"

namespace kv::platform {
namespace {

int flock_retrying(int fd, int operation) {
  int rc;
  do rc = ::flock(fd, operation);
  while (rc != 0 && errno == EINTR);
  return rc;
}

class FlockHold : public HeldLock {
 public:
  explicit FlockHold(int fd) : fd_(fd) {}
  // flock belongs to the open file description, so this close frees the lock only once no child
  // still holds an inherited copy.
  ~FlockHold() override { ::close(fd_); }

 private:
  int fd_;
};

}  // namespace

void append_whole(const std::string& path, std::string_view bytes, bool sync) {
  Fd fd(open_retrying(path, O_WRONLY | O_CREAT | O_APPEND, 0644));
  if (!fd) throw_os_error(errno, path);
  if (flock_retrying(fd.get(), LOCK_EX) != 0) throw_os_error(errno, path);
  if (int err = write_full(fd.get(), bytes.data(), bytes.size())) throw_os_error(err, path);
  // Syncing comes before the close, so the next writer gets the lock only after these bytes are on
  // disk.
  if (sync && ::fdatasync(fd.get()) != 0) throw_os_error(errno, path);
  // Closing the descriptor lets the lock go.
  if (int err = fd.close()) throw_os_error(err, path);
}

void make_directories(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (ec) throw_os_error(ec.value(), path);
}

std::unique_ptr<HeldLock> take_lock(const std::string& path, double wait_seconds) {
  // No O_CLOEXEC: the children keep the lock with them.
  int fd;
  do fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0644);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) throw_os_error(errno, path);
  const double until = monotonic_seconds() + wait_seconds;
  for (;;) {
    // The attempt comes before the clock check, so a wait of 0 still tries once.
    if (flock_retrying(fd, LOCK_EX | LOCK_NB) == 0) return std::make_unique<FlockHold>(fd);
    if (errno != EWOULDBLOCK || monotonic_seconds() >= until) {
      ::close(fd);
      return nullptr;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
}

}  // namespace kv::platform
