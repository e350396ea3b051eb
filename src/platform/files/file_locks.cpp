#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

constexpr std::size_t kLongestHolder = 200;

class FileLocks : public Locks {
 public:
  std::unique_ptr<HeldLock> try_lock(const std::string& path, const std::string& holder) override {
    if (path.find('\0') != std::string::npos) throw RunError(kBadFileName, "lock file name holds a NUL");
    // The holder's line is written into it: never through a link.
    Fd fd(open_retrying(path, O_RDWR | O_CREAT | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
    if (!fd) {
      if (errno == ELOOP) throw RunError(kPathFileAccessError, path + " is a symbolic link, not the suite's lock file");
      throw_os_error(errno, path);
    }
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) throw_os_error(errno, path);
    if (!S_ISREG(st.st_mode)) throw RunError(kPathFileAccessError, path + " is not a regular file");
    if (st.st_nlink != 1) throw RunError(kPathFileAccessError, path + " has another name: not the suite's lock file");
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd.get(), F_OFD_SETLK, &lock) != 0) {
      if (errno == EAGAIN || errno == EACCES) return nullptr;
      throw_os_error(errno, path);
    }
    // Who holds it, for the next job that finds it taken; the lock holds
    // without it.
    const std::string line = holder.empty() ? std::string() : holder + ", process " + std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd.get(), 0) == 0 && !line.empty()) (void)write_full(fd.get(), line.data(), line.size());
    return std::make_unique<FileLock>(std::move(fd));
  }

  std::string holder(const std::string& path) override {
    Fd fd(open_retrying(path, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
    if (!fd) return {};
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    char buffer[kLongestHolder];
    const ssize_t got = ::pread(fd.get(), buffer, sizeof buffer, 0);
    std::string text;
    for (ssize_t i = 0; i < got && buffer[i] != '\n'; ++i) {
      const unsigned char c = static_cast<unsigned char>(buffer[i]);
      if (c >= 0x20 && c < 0x7f) text += static_cast<char>(c);
    }
    return text;
  }
};

}  // namespace

std::unique_ptr<Locks> make_file_locks() { return std::make_unique<FileLocks>(); }

}  // namespace kv::platform
