#include <syslog.h>
#include <unistd.h>

#include <string>

#include "platform/diagnostics.h"

namespace kv::platform {
namespace {

class SystemDiagnostics : public Diagnostics {
 public:
  explicit SystemDiagnostics(std::string program) : program_(std::move(program)) {
    // syslog keeps the pointer: the name lives as long as this object.
    ::openlog(program_.c_str(), LOG_PID, LOG_USER);
  }
  ~SystemDiagnostics() override { ::closelog(); }

  void failure(const std::string& line) override { say(LOG_ERR, line); }
  void notice(const std::string& line) override { say(LOG_NOTICE, line); }

 private:
  void say(int priority, const std::string& line) {
    const std::string text = program_ + ": " + line + "\n";
    // Best effort: a closed standard error must not stop the job.
    ssize_t ignored = ::write(STDERR_FILENO, text.data(), text.size());
    (void)ignored;
    ::syslog(priority, "%s", line.c_str());
  }

  std::string program_;
};

}  // namespace

std::unique_ptr<Diagnostics> make_system_diagnostics(const std::string& program) {
  return std::make_unique<SystemDiagnostics>(program);
}

}  // namespace kv::platform
