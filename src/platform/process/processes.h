// Child programs for a supervisor: start a program with a changed
// environment, wait for whichever child ends first (with a time-out on the
// monotonic clock, never spinning), and stop one.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace kv::platform {

struct SpawnRequest {
  std::string program_dir;  // prefix, as the block's program directory ("" = current directory)
  std::string name;         // found without regard to letter case
  // Set (or, for the value "\x01unset", removed) over the current environment.
  std::map<std::string, std::string> env;
  std::string output_path;  // standard output and error appended here; "" keeps them
};

struct ChildExit {
  int pid = 0;
  bool signalled = false;
  int code = 0;  // exit status, or the signal number when signalled
};

class Processes {
 public:
  virtual ~Processes() = default;
  // The child's process id. A bad name is RunError(64); a program that cannot
  // be found or started is RunError(53).
  virtual int spawn(const SpawnRequest& request) = 0;
  // The next child that ended, or nullopt when none ended within `timeout`
  // seconds (also when there is no child at all).
  virtual std::optional<ChildExit> wait_any(double timeout) = 0;
  // The program file spawn would start for `name` in `program_dir`, for a
  // check before anything runs; RunError(64) or RunError(53) as spawn.
  virtual std::string find_program(const std::string& program_dir, const std::string& name) = 0;
  // Stops the child at once (SIGKILL); its end still comes through wait_any.
  virtual void kill(int pid) = 0;
};

// posix_spawn and waitpid. Blocks SIGCHLD in the calling thread for its own
// lifetime, to sleep in sigtimedwait until a child ends.
std::unique_ptr<Processes> make_posix_processes();

}  // namespace kv::platform
