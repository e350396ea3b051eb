/*
 * Starts a program in a process group of its own and remembers how it ended, so that a test can
 * wait for it or kill the whole group. The constructor sets either a pid or, when the start fails,
 * the status 127. Later calls look at both before they touch the process. RegsimServer builds on
 * this and learns its port from a file.
 */
#include "support/background_process.h"

#include <signal.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "support/child_setup.h"
#include "support/run_process.h"

namespace kv::testing {

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& argv, const std::string& cwd,
                                     const std::map<std::string, std::string>& env, const std::string& output_path) {
  const ChildSetup setup{
      .argv = argv, .cwd = cwd, .env = env, .out_path = output_path, .append = true, .own_process_group = true};
  if (const auto pid = start_child(setup))
    pid_ = *pid;
  else
    status_ = 127;  // as a shell says of a program it cannot start
}

BackgroundProcess::~BackgroundProcess() {
  if (pid_ > 0 && !status_) kill_group();
}

// A timeout leaves the status unset, so the caller may wait again. Once the child is reaped its
// status is kept, because a second waitpid for that pid would find nothing.
std::optional<int> BackgroundProcess::wait(double timeout) {
  if (status_ || pid_ <= 0) return status_;
  status_ = wait_child(pid_, timeout);
  return status_;
}

void BackgroundProcess::kill_group() {
  // A reaped pid may be given to another process, so no signal goes out once the status is known.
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
  // Port 0 lets the kernel choose, so the real port is known only from the file. 500 rounds of 10
  // ms give about 5 seconds, after which the port stays empty.
  for (int i = 0; i < 500 && port_.empty(); ++i) {
    std::ifstream in(dir + name + ".port");
    std::getline(in, port_);
    if (port_.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace kv::testing
