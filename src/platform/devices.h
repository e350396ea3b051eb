// The printer and the PC speaker.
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

class Speaker {
 public:
  virtual ~Speaker() = default;
  // A tone of `frequency` Hz for `ticks` clock ticks (18.2 a second).
  virtual void tone(double frequency, double ticks) = 0;
  virtual void beep() = 0;
};

std::unique_ptr<Printer> make_file_printer(const std::string& path);
// On a terminal a bell; otherwise silent. A tone does not hold the job up.
std::unique_ptr<Speaker> make_speaker(bool terminal);

}  // namespace kv::platform
