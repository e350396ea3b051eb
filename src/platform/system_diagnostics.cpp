#include <fcntl.h>
#include <syslog.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/diagnostics.h"

namespace kv::platform {
namespace {

class SystemDiagnostics : public Diagnostics {
 public:
  explicit SystemDiagnostics(std::string program) : program_(std::move(program)) {
    // KV_SYSLOG names a file that takes the lines instead of the system
    // log: a test run leaves the machine's own log alone.
    if (const char* sink = std::getenv("KV_SYSLOG"); sink && *sink) {
      sink_ = sink;
      return;
    }
    // syslog keeps the pointer: the name lives as long as this object.
    ::openlog(program_.c_str(), LOG_PID, LOG_USER);
  }
  ~SystemDiagnostics() override {
    if (sink_.empty()) ::closelog();
  }

  void failure(const std::string& line) override { say(LOG_ERR, line); }
  void notice(const std::string& line) override { say(LOG_NOTICE, line); }

 private:
  void say(int priority, const std::string& line) {
    const std::string text = program_ + ": " + line + "\n";
    // Best effort: a closed standard error must not stop the job.
    ssize_t ignored = ::write(STDERR_FILENO, text.data(), text.size());
    (void)ignored;
    if (!sink_.empty()) {
      const std::string entry = std::string(priority == LOG_ERR ? "err " : "notice ") + program_ + "[" +
                                std::to_string(::getpid()) + "]: " + line + "\n";
      const int fd = ::open(sink_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
      if (fd >= 0) {
        ignored = ::write(fd, entry.data(), entry.size());
        ::close(fd);
      }
      return;
    }
    ::syslog(priority, "%s", line.c_str());
  }

  std::string program_;
  std::string sink_;
};

}  // namespace

std::unique_ptr<Diagnostics> make_system_diagnostics(const std::string& program) {
  return std::make_unique<SystemDiagnostics>(program);
}

}  // namespace kv::platform
