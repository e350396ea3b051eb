// A long-running program (the simulator, a peer such as ser2net) as a child
// process of an end-to-end test: started with its output in a log file,
// ended by SIGTERM when it has not ended by itself.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace kv::testing {

class ChildProcess {
 public:
  // Starts argv[0] (a path) with standard output and error in `log_file`;
  // started() is false when it could not be.
  ChildProcess(const std::vector<std::string>& argv, const std::string& log_file);
  ~ChildProcess() { stop(); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ != 0; }
  // Waits up to `grace` seconds for it to end, then sends SIGTERM and reaps it.
  void stop(double grace = 1.0);
  std::string log() const;

 private:
  pid_t pid_ = 0;
  std::string log_file_;
};

// The first line of `path` once the file has one, waiting up to `seconds`;
// empty when it never came.
std::string wait_for_first_line(const std::string& path, double seconds);

// True once something listens on 127.0.0.1:`port` (read from the kernel's
// table, without connecting), waiting up to `seconds`.
bool wait_for_loopback_listener(int port, double seconds);

// The simulator serving one call on a free loopback port; port() is empty
// when it did not start.
class RegsimProcess {
 public:
  RegsimProcess(const std::string& dir, const std::vector<std::string>& options);
  const std::string& port() const { return port_; }
  void stop(double grace = 1.0) { child_.stop(grace); }
  std::string log() const { return child_.log(); }

 private:
  static std::vector<std::string> command(const std::string& dir, const std::vector<std::string>& options);
  ChildProcess child_;
  std::string port_;
};

}  // namespace kv::testing
