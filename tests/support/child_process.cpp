/*
 * Runs a program as a child with its output in a log file, and polls for signs that it is ready: a
 * first line in a file, or a listening socket. RegsimProcess joins these: it starts the simulator,
 * then waits for the port file. Stopping reaps the child and clears the pid, which makes a later
 * stop, such as the destructor's, do nothing.
 */
#include "support/child_process.h"

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

#include "support/child_setup.h"
#include "support/run_process.h"

namespace kv::testing {
namespace {

void pause_briefly() { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& args, const std::string& log_file) : log_file_(log_file) {
  if (const auto pid = start_child({.argv = args, .out_path = log_file_})) pid_ = *pid;
}

void ChildProcess::stop(double grace) {
  if (pid_ == 0) return;
  if (!wait_child(pid_, grace)) {
    kill(pid_, SIGTERM);
    reap_child(pid_);
  }
  pid_ = 0;
}

std::string ChildProcess::log() const {
  std::ifstream in(log_file_);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string wait_for_first_line(const std::string& path, double seconds) {
  std::string line;
  // Each round sleeps 10 ms, so 5 seconds make 500 rounds. The file is opened anew each time
  // because it may not exist at first.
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

// Static, since it runs while child_ is being initialised and must not use the members.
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
