// The real file system: suite paths resolved by the job's kept directory
// names, then plain POSIX.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "base/run_error.h"
#include "platform/files/directory_names.h"
#include "platform/files/path_match.h"
#include "platform/files/posix_file_parts.h"
#include "platform/os_error.h"
#include "platform/posix_io.h"

namespace kv::platform {
namespace {

class PosixFileSystem : public FileSystem {
 public:
  explicit PosixFileSystem(std::unique_ptr<DirectorySource> source) : names_(std::move(source)) {}

  std::string resolve(const std::string& path, PathMode mode) override {
    // The system would end the name at the NUL: another file than the one
    // named, possibly outside the data directory.
    if (path.find('\0') != std::string::npos) throw RunError(kBadFileName, "file name holds a NUL byte");
    return mode == PathMode::Exact ? path : names_.resolve(path);
  }

  bool exists(const std::string& path, PathMode mode) override {
    struct stat st;
    return ::stat(resolve(path, mode).c_str(), &st) == 0;
  }

  std::uint64_t size(const std::string& path, PathMode mode) override {
    struct stat st;
    if (::stat(resolve(path, mode).c_str(), &st) != 0) return 0;
    return static_cast<std::uint64_t>(st.st_size);
  }

  std::unique_ptr<RecordFile> open_records(const std::string& path, std::size_t record_length, PathMode mode) override {
    std::string real = resolve(path, mode);
    auto file = open_posix_records(real, record_length);
    names_.made(real);
    return file;
  }

  std::unique_ptr<TextWriter> open_output(const std::string& path, PathMode mode) override {
    std::string real = resolve(path, mode);
    auto file = open_posix_writer(real, false);
    names_.made(real);
    return file;
  }

  std::unique_ptr<TextWriter> open_append(const std::string& path, PathMode mode) override {
    std::string real = resolve(path, mode);
    auto file = open_posix_writer(real, true);
    names_.made(real);
    return file;
  }

  std::unique_ptr<TextReader> open_input(const std::string& path, PathMode mode) override {
    return open_posix_reader(resolve(path, mode));
  }

  std::optional<std::string> read_file(const std::string& path, PathMode mode) override {
    std::string real = resolve(path, mode);
    // O_NONBLOCK: a FIFO must not hold the open up until a writer comes.
    Fd fd(open_retrying(real, O_RDONLY | O_NONBLOCK | O_NOCTTY));
    if (!fd) {
      if (errno == ENOENT) return std::nullopt;
      throw_os_error(errno, real);
    }
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) throw_os_error(errno, real);
    if (!S_ISREG(st.st_mode)) throw RunError(kPathFileAccessError, real + " is not a regular file");
    if (static_cast<std::uint64_t>(st.st_size) > kLargestWholeFile) {
      throw RunError(kOutOfMemory, real + " is too large to read whole");
    }
    // Read straight into the string, sized for the file as it stands and
    // one byte more, so a file that grew meanwhile is read on to its end.
    std::string content;
    std::size_t have = 0;
    std::size_t room = static_cast<std::size_t>(st.st_size) + 1;
    for (;;) {
      content.resize(have + room);
      ssize_t n = pread_full(fd.get(), content.data() + have, room, static_cast<off_t>(have));
      if (n < 0) throw_os_error(errno, real);
      have += static_cast<std::size_t>(n);
      if (static_cast<std::size_t>(n) < room) break;
      if (have > kLargestWholeFile) throw RunError(kOutOfMemory, real + " is too large to read whole");
      room = 65536;
    }
    content.resize(have);
    return content;
  }

  void replace_file(const std::string& path, std::string_view content, PathMode mode) override {
    std::string real = replacement_target(resolve(path, mode));
    write_and_swap(real, content);
    names_.made(real);
  }

  void replace_name(const std::string& path, std::string_view content, PathMode mode) override {
    std::string real = resolve(path, mode);
    struct stat st;
    if (::lstat(real.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      throw RunError(kPathFileAccessError, real + " is a directory");
    }
    write_and_swap(real, content);
    names_.made(real);
  }

  void write_synced(const std::string& path, std::string_view content, PathMode mode) override {
    std::string real = resolve(path, mode);
    Fd fd = create_new(real);
    int err = write_full(fd.get(), content.data(), content.size());
    if (!err && ::fsync(fd.get()) != 0) err = errno;
    if (!err) err = fd.close();
    names_.made(real);
    if (err) throw_os_error(err, real);
  }

  void sync_directory(const std::string& path, PathMode mode) override {
    SplitPath parts = split_path(resolve(path, mode));
    const std::string dir = parts.dir.empty() ? "." : parts.dir;
    Fd fd(open_retrying(dir, O_RDONLY | O_DIRECTORY));
    if (!fd) throw_os_error(errno, dir);
    if (::fsync(fd.get()) != 0 && errno != EINVAL) throw_os_error(errno, dir);
  }

  Kind kind(const std::string& path, PathMode mode) override {
    struct stat st;
    if (::lstat(resolve(path, mode).c_str(), &st) != 0) return Kind::Missing;
    if (S_ISLNK(st.st_mode)) return Kind::Link;
    return S_ISREG(st.st_mode) ? Kind::Regular : Kind::Other;
  }

  std::vector<std::string> list(const std::string& dir) override { return list_directory(dir); }

  void remove(const std::string& path, PathMode mode) override {
    std::string real = resolve(path, mode);
    if (::unlink(real.c_str()) != 0) throw_os_error(errno, real);
    names_.removed(real);
  }

  void rename(const std::string& from, const std::string& to, PathMode mode) override {
    std::string real_from = resolve(from, mode);
    std::string real_to = resolve(to, mode);
    if (::rename(real_from.c_str(), real_to.c_str()) != 0) throw_os_error(errno, real_from);
    names_.removed(real_from);
    names_.made(real_to);
  }

 private:
  // Writes a new file beside `real` and renames it over that name.
  static void write_and_swap(const std::string& real, std::string_view content) {
    std::string temp = temp_name_for(real);
    Fd fd = create_new(temp);
    // No fsync: readers see the old or the new content whatever happens to
    // this process; files that must also outlive a power cut are synced by
    // their writers.
    int err = write_full(fd.get(), content.data(), content.size());
    if (!err) err = fd.close();
    if (!err) err = swap_into_place(temp, real);
    if (err) {
      ::unlink(temp.c_str());
      throw_os_error(err, real);
    }
  }

  // Puts the new file in place atomically. Exchanging the names and then
  // removing the old file is several times cheaper on ext4 than a rename
  // over it, which makes the file system write the new data out at once;
  // a file system that cannot exchange, or a target not yet there, gets
  // the plain rename. Either way the name always holds a whole file.
  static int swap_into_place(const std::string& temp, const std::string& real) {
    struct stat st {};
    const bool regular = ::lstat(real.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    if (regular && ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, real.c_str(), RENAME_EXCHANGE) == 0) {
      ::unlink(temp.c_str());  // now the old content
      return 0;
    }
    if (regular && errno != ENOENT && errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
    return ::rename(temp.c_str(), real.c_str()) == 0 ? 0 : errno;
  }

  DirectoryNames names_;

  // The file a replacement goes to: through a symbolic link its target (the
  // link stays a link), and never a device, FIFO or directory, which a
  // rename would swap for a plain file.
  static std::string replacement_target(const std::string& real) {
    struct stat st;
    if (::lstat(real.c_str(), &st) != 0) return real;  // a new file
    std::string target = real;
    if (S_ISLNK(st.st_mode)) {
      char* resolved = ::realpath(real.c_str(), nullptr);
      if (!resolved) throw RunError(kPathFileAccessError, real + " is a link to nowhere");
      target = resolved;
      std::free(resolved);
      if (::stat(target.c_str(), &st) != 0) return target;
    }
    if (!S_ISREG(st.st_mode)) throw RunError(kPathFileAccessError, real + " is not a regular file");
    return target;
  }

  // A file the suite makes for itself: whatever held the name is removed
  // (unlink takes a link or a FIFO itself, never what it points to), and
  // the file is made anew, so that nothing planted under the name is
  // written through, shared or left with a stranger's owner or mode. A
  // second planting between the two calls is refused, not followed.
  static Fd create_new(const std::string& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) throw_os_error(errno, path);
    Fd fd(open_retrying(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY, 0666));
    if (!fd) throw_os_error(errno, path);
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) throw_os_error(errno, path);
    if (!S_ISREG(st.st_mode) || st.st_nlink != 1) {
      throw RunError(kPathFileAccessError, path + " is not a file of the suite's own: remove it");
    }
    return fd;
  }

  // A name beside the target that no other writer picks.
  static std::string temp_name_for(const std::string& real) {
    static std::atomic<unsigned> counter{0};
    SplitPath parts = split_path(real);
    return parts.dir + "." + parts.name + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
  }
};

}  // namespace

std::unique_ptr<FileSystem> make_posix_file_system() { return make_posix_file_system(make_posix_directory_source()); }

std::unique_ptr<FileSystem> make_posix_file_system(std::unique_ptr<DirectorySource> names) {
  return std::make_unique<PosixFileSystem>(std::move(names));
}

}  // namespace kv::platform
