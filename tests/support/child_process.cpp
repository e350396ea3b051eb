#include "support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

#include "support/run_process.h"

extern char** environ;

namespace kv::testing {
namespace {

void pause_briefly() { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& args, const std::string& log_file) : log_file_(log_file) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log_file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (argv.size() < 2 || posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
  posix_spawn_file_actions_destroy(&actions);
}

void ChildProcess::stop(double grace) {
  if (pid_ == 0) return;
  int status = 0;
  for (int i = 0; i < static_cast<int>(grace * 100) && waitpid(pid_, &status, WNOHANG) == 0; ++i) pause_briefly();
  if (waitpid(pid_, &status, WNOHANG) == 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, &status, 0);
  }
  pid_ = 0;
}

std::string ChildProcess::log() const {
  std::ifstream in(log_file_);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string wait_for_first_line(const std::string& path, double seconds) {
  std::string line;
  for (int i = 0; i < static_cast<int>(seconds * 100) && line.empty(); ++i) {
    std::ifstream in(path);
    std::getline(in, line);
    if (line.empty()) pause_briefly();
  }
  return line;
}

bool wait_for_loopback_listener(int port, double seconds) {
  char wanted[32];
  std::snprintf(wanted, sizeof wanted, "0100007F:%04X", port);
  for (int i = 0; i < static_cast<int>(seconds * 100); ++i) {
    std::ifstream in("/proc/net/tcp");
    std::string line;
    while (std::getline(in, line)) {
      // "sl local_address rem_address st ...": state 0A is LISTEN.
      const auto at = line.find(wanted);
      if (at != std::string::npos && line.find(" 0A ", at) != std::string::npos) return true;
    }
    pause_briefly();
  }
  return false;
}

std::vector<std::string> RegsimProcess::command(const std::string& dir, const std::vector<std::string>& options) {
  std::vector<std::string> args = {bin_path("regsim"), "--listen",          "127.0.0.1:0",
                                   "--port-file",      dir + "regsim.port", "--once"};
  args.insert(args.end(), options.begin(), options.end());
  return args;
}

RegsimProcess::RegsimProcess(const std::string& dir, const std::vector<std::string>& options)
    : child_(command(dir, options), dir + "regsim.log") {
  if (child_.started()) port_ = wait_for_first_line(dir + "regsim.port", 5);
}

}  // namespace kv::testing
