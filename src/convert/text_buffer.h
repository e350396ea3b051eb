// A report or exceptions file written through a buffer, so that thousands
// of short lines do not each cost a write; the buffer goes out when it is
// large, when the phase is done and when the job closes its files (also
// before a hand-off from the error trap).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/files/files.h"

namespace kv::convert {

class TextBuffer {
 public:
  explicit TextBuffer(std::unique_ptr<platform::TextWriter> file) : file_(std::move(file)) {}
  ~TextBuffer();
  TextBuffer(const TextBuffer&) = delete;
  TextBuffer& operator=(const TextBuffer&) = delete;

  void write(std::string_view bytes);
  // The line and its CR LF.
  void write_line(std::string_view line);
  void flush();

 private:
  static constexpr std::size_t kLimit = 32 * 1024;
  std::unique_ptr<platform::TextWriter> file_;
  std::string pending_;
};

}  // namespace kv::convert
