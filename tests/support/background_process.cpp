#include "support/background_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "support/run_process.h"

namespace kv::testing {

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& argv, const std::string& cwd,
                                     const std::map<std::string, std::string>& env, const std::string& output_path) {
  pid_ = fork();
  if (pid_ == 0) {
    setpgid(0, 0);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    const int null_fd = open("/dev/null", O_RDONLY);
    const int out_fd = open(output_path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    dup2(null_fd, 0);
    dup2(out_fd, 1);
    dup2(out_fd, 2);
    for (const auto& [key, value] : env) {
      if (value == "\x01unset")
        unsetenv(key.c_str());
      else
        setenv(key.c_str(), value.c_str(), 1);
    }
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  if (pid_ > 0) setpgid(pid_, pid_);
}

BackgroundProcess::~BackgroundProcess() {
  if (pid_ > 0 && !status_) kill_group();
}

std::optional<int> BackgroundProcess::wait(double timeout) {
  if (status_ || pid_ <= 0) return status_;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
  for (;;) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return status_;
    }
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void BackgroundProcess::kill_group() {
  if (pid_ <= 0 || status_) return;
  ::kill(-pid_, SIGKILL);
  wait(30);
}

namespace {
std::vector<std::string> regsim_argv(const std::string& dir, const std::string& name,
                                     const std::vector<std::string>& options) {
  std::vector<std::string> argv = {bin_path("regsim"), "--listen", "127.0.0.1:0", "--port-file", dir + name + ".port"};
  argv.insert(argv.end(), options.begin(), options.end());
  return argv;
}
}  // namespace

RegsimServer::RegsimServer(const std::string& dir, const std::string& name, const std::vector<std::string>& options)
    : process_(regsim_argv(dir, name, options), dir, {}, dir + name + ".log") {
  for (int i = 0; i < 500 && port_.empty(); ++i) {
    std::ifstream in(dir + name + ".port");
    std::getline(in, port_);
    if (port_.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace kv::testing
