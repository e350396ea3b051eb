// Where a program says why it failed, next to the suite's fixed log files:
// standard error for the person who started it, the system log for the one
// who reads the night afterwards.
#pragma once

#include <memory>
#include <string>

namespace kv::platform {

class Diagnostics {
 public:
  virtual ~Diagnostics() = default;
  // One line of plain text, without its line end.
  virtual void failure(const std::string& line) = 0;
  // Something that went wrong and was got over (a retry, a fall-back).
  virtual void notice(const std::string& line) = 0;
};

// Standard error and syslog(3) (facility user), both under the program's name.
std::unique_ptr<Diagnostics> make_system_diagnostics(const std::string& program);

}  // namespace kv::platform
