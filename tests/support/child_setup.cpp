/*
 * Starts a child with posix_spawn and collects its exit status. start_child turns a ChildSetup
 * into argument and environment arrays, file actions and attributes, and hands back the pid. The
 * caller then passes that pid to wait_child, which polls up to a deadline, or to reap_child, which
 * blocks. Both reap the child, so a pid gives its status once.
 */
#include "support/child_setup.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/clock/monotonic.h"

extern char** environ;

namespace kv::testing {
namespace {

constexpr char kUnset[] = "\x01unset";

// Inherited entries whose name is in the changes are dropped first, then the new values are added,
// so a changed variable does not appear twice. An unset one is dropped and not added back.
std::vector<std::string> child_environment(const std::map<std::string, std::string>& changes) {
  std::vector<std::string> out;
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    if (!changes.count(entry.substr(0, entry.find('=')))) out.push_back(std::move(entry));
  }
  for (const auto& [key, value] : changes)
    if (value != kUnset) out.push_back(key + "=" + value);
  return out;
}

// The pointers borrow from the strings, which must outlive the result and stay unmodified. The
// null at the end is how exec finds the end of the array.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (auto& t : texts) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

// An exit with 3 gives 3; an end by SIGKILL (9) gives 137.
int exit_status(int wait_status) {
  return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
}

}  // namespace

std::optional<pid_t> start_child(const ChildSetup& setup) {
  if (setup.argv.empty()) return std::nullopt;
  std::vector<std::string> args = setup.argv;
  std::vector<std::string> env = child_environment(setup.env);
  const std::vector<char*> argv = pointers(args), envp = pointers(env);
  const int flags = O_WRONLY | O_CREAT | (setup.append ? O_APPEND : O_TRUNC);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // File actions run in the order they are added, so a relative output path is taken from the new
  // directory.
  if (!setup.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, setup.cwd.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, setup.out_path.c_str(), flags, 0644);
  // Duplicating descriptor 1 makes both streams share one file offset, so neither overwrites the
  // other. It has to follow the opening of 1.
  if (setup.err_path.empty())
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  else
    posix_spawn_file_actions_addopen(&actions, 2, setup.err_path.c_str(), flags, 0644);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  if (setup.own_process_group) {
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group whose id is the child's pid, which lets kill(-pid) reach it.
    posix_spawnattr_setpgroup(&attr, 0);
  }
  pid_t pid = 0;
  const int err = posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), envp.data());
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) return std::nullopt;
  return pid;
}

std::optional<int> wait_child(pid_t pid, double seconds) {
  const double deadline = platform::monotonic_seconds() + seconds;
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return exit_status(status);
    if (done < 0) return std::nullopt;  // not our child, or reaped already
    // Checked after waitpid, so even a timeout of 0 looks at the child once.
    if (platform::monotonic_seconds() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

int reap_child(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return exit_status(status);
}

}  // namespace kv::testing
