#include "platform/serial/port_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "base/run_error.h"

namespace kv::platform {
namespace {

bool try_lock(int fd) {
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

// The process id a lock file holds, as text; empty when it holds none.
std::string holder_of(int fd) {
  char buffer[24] = {};
  const ssize_t n = pread_full(fd, buffer, sizeof buffer - 1, 0);
  std::string pid;
  for (ssize_t i = 0; i < n && std::isdigit(static_cast<unsigned char>(buffer[i])); ++i) pid.push_back(buffer[i]);
  return pid;
}

}  // namespace

void lock_device(int fd, const std::string& path) {
  if (try_lock(fd)) return;
  if (errno == EWOULDBLOCK) throw RunError(kDeviceUnavailable, path + ": in use by another program");
  throw RunError(kDeviceUnavailable, path + ": cannot lock: " + std::strerror(errno));
}

std::string network_lock_name(const std::string& host, const std::string& port) {
  std::string name = "kv-rfc2217-";
  for (char c : host) name.push_back(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' ? c : '_');
  return name + "-" + port + ".lock";
}

std::string lock_directory() { return ::access("/run/lock", W_OK | X_OK) == 0 ? "/run/lock" : "/tmp"; }

Fd lock_network_port(const std::string& lock_dir, const std::string& host, const std::string& port) {
  std::string dir = lock_dir.empty() ? lock_directory() : lock_dir;
  if (dir.back() != '/') dir.push_back('/');
  const std::string path = dir + network_lock_name(host, port);
  const std::string what = "network serial port " + host + ":" + port;
  // Never through a link: in a shared /tmp anyone could plant one, and the
  // holder's process number is written into the file.
  Fd fd(open_retrying(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK, 0666));
  // Another user's lock file: a read-only descriptor locks as well.
  if (!fd && errno == EACCES) fd = Fd(open_retrying(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK));
  if (!fd)
    throw RunError(kDeviceUnavailable, what + ": cannot open the lock file " + path + ": " + std::strerror(errno));
  struct stat st;
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
    throw RunError(kDeviceUnavailable, what + ": the lock file " + path + " is not a regular file");
  if (!try_lock(fd.get())) {
    if (errno != EWOULDBLOCK)
      throw RunError(kDeviceUnavailable, what + ": cannot lock " + path + ": " + std::strerror(errno));
    const std::string pid = holder_of(fd.get());
    throw RunError(kDeviceUnavailable, what + ": in use by another program" +
                                           (pid.empty() ? "" : " (process " + pid + ")") + ", lock file " + path);
  }
  // Who holds it, for the message of the next program that tries.
  const std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd.get(), 0) == 0) write_full(fd.get(), pid.data(), pid.size(), 0);
  return fd;
}

}  // namespace kv::platform
