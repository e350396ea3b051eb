// Record files on a descriptor: each record (or run of records) is one
// pread/pwrite at (record - 1) * record length.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include "base/run_error.h"
#include "platform/files/posix_file_parts.h"
#include "platform/os_error.h"
#include "platform/posix_io.h"

namespace kv::platform {
namespace {

class PosixRecordFile : public RecordFile {
 public:
  PosixRecordFile(Fd fd, std::string path, std::size_t record_length, bool writable)
      : fd_(std::move(fd)), path_(std::move(path)), record_length_(record_length), writable_(writable) {}

  std::size_t record_length() const override { return record_length_; }

  std::uint64_t length() override {
    struct stat st;
    if (::fstat(fd_.get(), &st) != 0) throw_os_error(errno, path_);
    return static_cast<std::uint64_t>(st.st_size);
  }

  void read(std::int64_t record, char* buffer) override { read_many(record, 1, buffer); }
  void write(std::int64_t record, const char* buffer) override { write_many(record, 1, buffer); }

  void read_many(std::int64_t first, std::int64_t count, char* buffer) override {
    std::size_t size = span_bytes(first, count);
    ssize_t got = pread_full(fd_.get(), buffer, size, offset_of(first));
    if (got < 0) throw_os_error(errno, path_);
    std::memset(buffer + got, 0, size - static_cast<std::size_t>(got));
  }

  void write_many(std::int64_t first, std::int64_t count, const char* buffer) override {
    if (!writable_) throw RunError(kPathFileAccessError, path_ + ": opened read-only");
    std::size_t size = span_bytes(first, count);
    if (int err = write_full(fd_.get(), buffer, size, offset_of(first))) throw_os_error(err, path_);
  }

 private:
  // Bytes of records [first, first + count); RunError(63) when the span
  // starts before record 1 or lies beyond any file offset.
  std::size_t span_bytes(std::int64_t first, std::int64_t count) const {
    constexpr auto kMaxOffset = std::numeric_limits<off_t>::max();
    auto reclen = static_cast<std::int64_t>(record_length_);
    if (first < 1 || count < 0 || first - 1 > kMaxOffset / reclen - count)
      throw RunError(kBadRecordNumber, path_ + ": record " + std::to_string(first));
    return static_cast<std::size_t>(count * reclen);
  }
  off_t offset_of(std::int64_t record) const {
    return static_cast<off_t>((record - 1) * static_cast<std::int64_t>(record_length_));
  }

  Fd fd_;
  std::string path_;
  std::size_t record_length_;
  bool writable_;
};

}  // namespace

std::unique_ptr<RecordFile> open_posix_records(const std::string& path, std::size_t record_length) {
  if (record_length == 0) throw RunError(kIllegalFunctionCall, path + ": record length 0");
  bool writable = true;
  int fd = open_retrying(path, O_RDWR | O_CREAT);
  if (fd < 0 && (errno == EACCES || errno == EROFS)) {
    // A file the suite may only read (a table file on a read-only share)
    // still opens; a write to it is a path/file access error.
    fd = open_retrying(path, O_RDONLY);
    writable = false;
  }
  if (fd < 0) throw_os_error(errno, path);
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    Fd closer(fd);
    throw RunError(kPathFileAccessError, path + ": is a directory");
  }
  return std::make_unique<PosixRecordFile>(Fd(fd), path, record_length, writable);
}

}  // namespace kv::platform
