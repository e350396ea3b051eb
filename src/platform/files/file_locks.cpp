#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "base/run_error.h"
#include "platform/files/locks.h"
#include "platform/os_error.h"
#include "platform/posix_io.h"

namespace kv::platform {
namespace {

class FileLock : public HeldLock {
 public:
  explicit FileLock(Fd fd) : fd_(std::move(fd)) {}

 private:
  Fd fd_;  // closing it releases the lock
};

class FileLocks : public Locks {
 public:
  std::unique_ptr<HeldLock> try_lock(const std::string& path) override {
    if (path.find('\0') != std::string::npos) throw RunError(kBadFileName, "lock file name holds a NUL");
    Fd fd(open_retrying(path, O_RDWR | O_CREAT | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
    if (!fd) throw_os_error(errno, path);
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) throw_os_error(errno, path);
    if (!S_ISREG(st.st_mode)) throw RunError(kPathFileAccessError, path + " is not a regular file");
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd.get(), F_OFD_SETLK, &lock) != 0) {
      if (errno == EAGAIN || errno == EACCES) return nullptr;
      throw_os_error(errno, path);
    }
    return std::make_unique<FileLock>(std::move(fd));
  }
};

}  // namespace

std::unique_ptr<Locks> make_file_locks() { return std::make_unique<FileLocks>(); }

}  // namespace kv::platform
