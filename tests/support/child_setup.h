// The one way the tests start a program as a child process: its arguments,
// working directory, environment, output files and process group, set up
// by posix_spawn, so that nothing runs between fork and exec in a test
// process that may have threads of its own.
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kv::testing {

struct ChildSetup {
  std::vector<std::string> argv{};  // argv[0] is the program's path
  std::string cwd{};                // empty: the test's own
  // Changes to the test's environment; a value of "\x01unset" removes the
  // variable.
  std::map<std::string, std::string> env{};
  // Standard output, and standard error (empty: with the output), opened
  // after the change of directory; standard input is /dev/null.
  std::string out_path{};
  std::string err_path{};
  bool append = false;             // add to the files instead of emptying them
  bool own_process_group = false;  // so that one signal stops it and all it starts
};

// The child's pid; nullopt when it could not be started (no program at
// argv[0], a directory that is not there, an output file that cannot be
// opened).
std::optional<pid_t> start_child(const ChildSetup& setup);

// Waits up to `seconds` for the child to end and reaps it; its exit status
// (128 + signal when a signal ended it), or nullopt while it still runs.
std::optional<int> wait_child(pid_t pid, double seconds);

// Waits for the child to end however long it takes (after a signal that ends
// it) and reaps it; its exit status as wait_child gives it.
int reap_child(pid_t pid);

}  // namespace kv::testing
