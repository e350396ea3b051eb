// A program of the suite running beside the test, in a process group of its
// own, so that a test can stop it and everything it started at once (as a
// power failure would), or wait for it.
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kv::testing {

class BackgroundProcess {
 public:
  // Standard output and error go to `output_path`; `env` as for run_process.
  BackgroundProcess(const std::vector<std::string>& argv, const std::string& cwd,
                    const std::map<std::string, std::string>& env, const std::string& output_path);
  ~BackgroundProcess();
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;

  // Exit status (128 + signal when killed); nullopt when it is still running
  // after `timeout` seconds.
  std::optional<int> wait(double timeout);
  // SIGKILL to the whole group; returns once the program itself has ended.
  void kill_group();
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = 0;
  std::optional<int> status_;
};

// A register simulator serving calls one after another on loopback.
class RegsimServer {
 public:
  RegsimServer(const std::string& dir, const std::string& name, const std::vector<std::string>& options);
  const std::string& port() const { return port_; }
  std::string url() const { return "rfc2217://127.0.0.1:" + port_; }

 private:
  std::string port_;
  BackgroundProcess process_;
};

}  // namespace kv::testing
