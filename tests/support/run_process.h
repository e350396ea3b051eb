// Runs a program of the suite as a child process for end-to-end tests.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace kv::testing {

struct ProcessResult {
  int status = -1;  // exit status; 128 + signal when killed
  std::string out, err;
};

// Runs `argv` in `cwd` with the current environment plus `env` (a value of
// "\x01unset" removes the variable), standard input from /dev/null, and
// waits at most `timeout_seconds`.
ProcessResult run_process(const std::vector<std::string>& argv, const std::string& cwd,
                          const std::map<std::string, std::string>& env = {}, double timeout_seconds = 60);

// KV_BIN_DIR + "/" + name.
std::string bin_path(const std::string& name);

}  // namespace kv::testing
