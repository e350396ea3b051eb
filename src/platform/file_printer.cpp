// The printer as a file or device that output is appended to (KV_PRINTER).
// It is opened at the first output; any failure is a device fault (25).
#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "base/run_error.h"
#include "platform/posix_io.h"
#include "platform/printer.h"

namespace kv::platform {
namespace {

class FilePrinter : public Printer {
 public:
  explicit FilePrinter(std::string path) : path_(std::move(path)) {}

  void write(std::string_view bytes) override {
    std::string out = apply_width(bytes);
    if (!fd_) {
      fd_ = Fd(open_retrying(path_, O_WRONLY | O_CREAT | O_APPEND | O_NOCTTY));
      if (!fd_) fail(errno);
    }
    if (int err = write_full(fd_.get(), out.data(), out.size())) fail(err);
    // Only now that the bytes are out does the column move on.
    column_ = next_column_;
  }

  void set_width(int columns) override {
    if (columns < 1 || columns > 255) throw RunError(kIllegalFunctionCall, "printer width " + std::to_string(columns));
    width_ = columns;
  }

  void close() override { fd_.close(); }

 private:
  // The bytes with CR LF put in where a line grows past the width.
  std::string apply_width(std::string_view bytes) {
    std::string out;
    int column = column_;
    for (char c : bytes) {
      auto ch = static_cast<unsigned char>(c);
      if (ch == '\r' || ch == '\n' || ch == 0x0C) {
        column = 0;
      } else if (ch >= 0x20) {
        if (width_ < 255 && column >= width_) {
          out += "\r\n";
          column = 0;
        }
        ++column;
      }
      out += c;
    }
    next_column_ = column;
    return out;
  }

  [[noreturn]] void fail(int err) {
    fd_.close();
    throw RunError(kDeviceFault, path_ + ": " + std::strerror(err));
  }

  std::string path_;
  Fd fd_;
  int width_ = 80;  // the printer's width until WIDTH "LPT1:" changes it
  int column_ = 0, next_column_ = 0;
};

}  // namespace

std::unique_ptr<Printer> make_file_printer(const std::string& path) { return std::make_unique<FilePrinter>(path); }

}  // namespace kv::platform
