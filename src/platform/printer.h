// The printer: LPRINT output appended to a file or device.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace kv::platform {

// Printer output is appended to a file or device (KV_PRINTER). A printer
// that cannot be opened or written is RunError(25).
class Printer {
 public:
  virtual ~Printer() = default;
  // Raw bytes as LPRINT sends them (the caller ends lines with "\r\n"; a form
  // feed is "\x0C").
  virtual void write(std::string_view bytes) = 0;
  // The printer's line width (WIDTH "LPT1:", n); lines longer than this are
  // broken with CR LF. 255 means no limit.
  virtual void set_width(int columns) = 0;
  virtual void close() = 0;
};

std::unique_ptr<Printer> make_file_printer(const std::string& path);

}  // namespace kv::platform
