// The real file system: suite paths resolved by path_match, then plain POSIX.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "base/run_error.h"
#include "platform/os_error.h"
#include "platform/path_match.h"
#include "platform/posix_file_parts.h"
#include "platform/posix_io.h"

namespace kv::platform {
namespace {

// Operations pass their paths through resolve first and then work on the real name; with no data
// members, nothing found is remembered between calls.
class PosixFileSystem : public FileSystem {
 public:
  std::string resolve(const std::string& path, PathMode mode) override {
    return mode == PathMode::Exact ? path : resolve_suite_path(path);
  }

  bool exists(const std::string& path, PathMode mode) override {
    struct stat st;
    return ::stat(resolve(path, mode).c_str(), &st) == 0;
  }

  std::uint64_t size(const std::string& path, PathMode mode) override {
    struct stat st;
    // A failed stat gives 0, so a missing file and an empty one look alike here; exists tells them
    // apart.
    if (::stat(resolve(path, mode).c_str(), &st) != 0) return 0;
    return static_cast<std::uint64_t>(st.st_size);
  }

  std::unique_ptr<RecordFile> open_records(const std::string& path, std::size_t record_length, PathMode mode) override {
    return open_posix_records(resolve(path, mode), record_length);
  }

  std::unique_ptr<TextWriter> open_output(const std::string& path, PathMode mode) override {
    return open_posix_writer(resolve(path, mode), false);
  }

  std::unique_ptr<TextWriter> open_append(const std::string& path, PathMode mode) override {
    return open_posix_writer(resolve(path, mode), true);
  }

  std::unique_ptr<TextReader> open_input(const std::string& path, PathMode mode) override {
    return open_posix_reader(resolve(path, mode));
  }

  std::optional<std::string> read_file(const std::string& path, PathMode mode) override {
    std::string real = resolve(path, mode);
    Fd fd(open_retrying(real, O_RDONLY));
    if (!fd) {
      // Only ENOENT yields nullopt; an open that fails for another reason throws, so it is not
      // mistaken for absence.
      if (errno == ENOENT) return std::nullopt;
      throw_os_error(errno, real);
    }
    std::string content;
    char chunk[65536];
    for (;;) {
      // The length gathered so far is the next offset. A file of 100000 bytes gives 65536, then
      // 34464, and the short count ends the loop; one of exactly 65536 needs a second read that
      // returns 0.
      ssize_t n = pread_full(fd.get(), chunk, sizeof chunk, static_cast<off_t>(content.size()));
      if (n < 0) throw_os_error(errno, real);
      content.append(chunk, static_cast<std::size_t>(n));
      if (static_cast<std::size_t>(n) < sizeof chunk) break;
    }
    return content;
  }

  void replace_file(const std::string& path, std::string_view content, PathMode mode) override {
    std::string real = resolve(path, mode);
    std::string temp = temp_name_for(real);
    // O_EXCL refuses a name that already exists, and that failure throws before the unlink below,
    // so a file this call did not create is left alone.
    Fd fd(open_retrying(temp, O_WRONLY | O_CREAT | O_EXCL));
    if (!fd) throw_os_error(errno, temp);
    // No fsync: the rename alone makes readers see the old or the new
    // content, and the file systems in use flush a file replaced by rename
    // before the rename itself. A sync would cost more than the hand-off.
    int err = write_full(fd.get(), content.data(), content.size());
    // Closed before the rename because close can report a late write error, which must leave the
    // old content in place.
    if (!err) err = fd.close();
    if (!err && ::rename(temp.c_str(), real.c_str()) != 0) err = errno;
    // The cause is already held in err, since unlink may overwrite errno.
    if (err) {
      ::unlink(temp.c_str());
      throw_os_error(err, real);
    }
  }

  void remove(const std::string& path, PathMode mode) override {
    std::string real = resolve(path, mode);
    if (::unlink(real.c_str()) != 0) throw_os_error(errno, real);
  }

  void rename(const std::string& from, const std::string& to, PathMode mode) override {
    std::string real_from = resolve(from, mode);
    std::string real_to = resolve(to, mode);
    if (::rename(real_from.c_str(), real_to.c_str()) != 0) throw_os_error(errno, real_from);
  }

 private:
  // A name beside the target that no other writer picks.
  static std::string temp_name_for(const std::string& real) {
    static std::atomic<unsigned> counter{0};
    SplitPath parts = split_path(real);
    // The process id separates processes, the counter calls within one. With dir "d/", name "x"
    // and process 812, the first result is "d/.x.tmp812_0". Staying beside the target lets rename
    // work, as it cannot cross file systems.
    return parts.dir + "." + parts.name + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
  }
};

}  // namespace

std::unique_ptr<FileSystem> make_posix_file_system() { return std::make_unique<PosixFileSystem>(); }

}  // namespace kv::platform
