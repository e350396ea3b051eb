// Sequential text files. Writes go straight to the file (no buffer that a
// hand-off by exec could lose); reads are buffered.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "base/run_error.h"
#include "platform/files/posix_file_parts.h"
#include "platform/os_error.h"
#include "platform/posix_io.h"

namespace kv::platform {
namespace {

class PosixTextWriter : public TextWriter {
 public:
  PosixTextWriter(Fd fd, std::string path, bool append) : fd_(std::move(fd)), path_(std::move(path)), append_(append) {}
  void write(std::string_view bytes) override {
    // An append is one write under the file's lock: processes that share a
    // log (several stores polled at once) never cut into each other's text.
    if (append_)
      while (::flock(fd_.get(), LOCK_EX) != 0 && errno == EINTR) {}
    const int err = write_full(fd_.get(), bytes.data(), bytes.size());
    if (append_) ::flock(fd_.get(), LOCK_UN);
    if (err) throw_os_error(err, path_);
  }
  void flush() override {}

 private:
  Fd fd_;
  std::string path_;
  bool append_;
};

class PosixTextReader : public TextReader {
 public:
  PosixTextReader(Fd fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {}

  bool read_line(std::string& line) override {
    line.clear();
    if (at_end()) return false;
    for (;;) {
      auto lf = buffer_.find('\n', pos_);
      if (lf != std::string::npos) {
        line.append(buffer_, pos_, lf - pos_);
        pos_ = lf + 1;
        break;
      }
      line.append(buffer_, pos_, std::string::npos);
      pos_ = buffer_.size();
      if (!fill()) break;  // a last line without a line end
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  }

  bool at_end() override { return pos_ >= buffer_.size() && !fill(); }

 private:
  // Reads the next chunk; false at the end of the file.
  bool fill() {
    if (eof_) return false;
    buffer_.resize(kChunk);
    pos_ = 0;
    ssize_t n;
    do {
      n = ::read(fd_.get(), buffer_.data(), kChunk);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
      buffer_.clear();
      throw_os_error(errno, path_);
    }
    buffer_.resize(static_cast<std::size_t>(n));
    if (n == 0) eof_ = true;
    return n > 0;
  }

  static constexpr std::size_t kChunk = 64 * 1024;
  Fd fd_;
  std::string path_;
  std::string buffer_;
  std::size_t pos_ = 0;
  bool eof_ = false;
};

}  // namespace

std::unique_ptr<TextWriter> open_posix_writer(const std::string& path, bool append) {
  int fd = open_retrying(path, O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC));
  if (fd < 0) throw_os_error(errno, path);
  return std::make_unique<PosixTextWriter>(Fd(fd), path, append);
}

std::unique_ptr<TextReader> open_posix_reader(const std::string& path) {
  int fd = open_retrying(path, O_RDONLY);
  if (fd < 0) throw_os_error(errno, path);
  return std::make_unique<PosixTextReader>(Fd(fd), path);
}

}  // namespace kv::platform
