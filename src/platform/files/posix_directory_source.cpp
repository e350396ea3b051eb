// The look-up's view of the real file system: lstat and readdir, with the
// kernel's inotify notices for the names other programs make and remove.
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <map>

#include "platform/files/directory_names.h"
#include "platform/files/path_match.h"
#include "platform/posix_io.h"

namespace kv::platform {
namespace {

// File systems whose other clients change the directory without the local
// kernel noticing: their names are listed afresh on a miss instead.
bool changed_from_afar(const std::string& dir) {
  struct statfs fs;
  if (::statfs(dir.c_str(), &fs) != 0) return true;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x6969:      // NFS
    case 0x517B:      // SMB
    case 0xFF534D42:  // CIFS
    case 0xFE534D42:  // SMB2
    case 0x65735546:  // FUSE
    case 0x01021997:  // 9P
    case 0x00C36400:  // Ceph
    case 0x5346414F:  // AFS
      return true;
    default:
      return false;
  }
}

class PosixDirectorySource : public DirectorySource {
  static constexpr int kMostReads = 64;

 public:
  bool present(const std::string& path) override {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
  }

  std::vector<std::string> list(const std::string& dir) override { return list_directory(dir); }

  bool watch(const std::string& dir) override {
    const std::string real = dir.empty() ? "." : dir;
    if (changed_from_afar(real)) return false;
    if (!notices_) {
      notices_ = Fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
      if (!notices_) return false;
    }
    const int wd = ::inotify_add_watch(
        notices_.get(), real.c_str(),
        IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
    if (wd < 0) return false;
    dirs_[wd].push_back(dir);
    return true;
  }

  std::vector<NameChange> changes() override {
    std::vector<NameChange> out;
    if (!notices_) return out;
    alignas(inotify_event) char buffer[8192];
    // A bounded take: under a flood of another program's changes the rest
    // counts as lost, and the names are read afresh, once.
    for (int reads = 0;; ++reads) {
      if (reads == kMostReads) {
        out.push_back({NameChange::Lost, "", ""});
        break;
      }
      const ssize_t n = ::read(notices_.get(), buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;  // EAGAIN: nothing more
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        take(*e, out);
      }
    }
    return out;
  }

 private:
  void take(const inotify_event& e, std::vector<NameChange>& out) {
    if (e.mask & IN_Q_OVERFLOW) {
      out.push_back({NameChange::Lost, "", ""});
      return;
    }
    auto it = dirs_.find(e.wd);
    if (it == dirs_.end()) return;
    if (e.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
      for (const auto& dir : it->second) out.push_back({NameChange::WatchEnded, dir, ""});
      if (e.mask & IN_IGNORED) dirs_.erase(it);
      return;
    }
    const auto kind = (e.mask & (IN_CREATE | IN_MOVED_TO)) ? NameChange::Made : NameChange::Removed;
    for (const auto& dir : it->second) out.push_back({kind, dir, e.name});
  }

  Fd notices_;
  std::map<int, std::vector<std::string>> dirs_;  // watch -> the spellings it was asked for under
};

}  // namespace

std::unique_ptr<DirectorySource> make_posix_directory_source() { return std::make_unique<PosixDirectorySource>(); }

}  // namespace kv::platform
