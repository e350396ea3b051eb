// Children started with posix_spawn, reaped with waitpid; the wait sleeps in
// sigtimedwait on SIGCHLD, which stays blocked while the object lives.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include "base/run_error.h"
#include "platform/clock/monotonic.h"
#include "platform/process/processes.h"
#include "platform/process/program_path.h"

extern char** environ;

namespace kv::platform {
namespace {

// environ with the request's changes, as "KEY=VALUE" strings.
std::vector<std::string> child_environment(const std::map<std::string, std::string>& changes) {
  std::vector<std::string> out;
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    const auto key = entry.substr(0, entry.find('='));
    if (!changes.count(key)) out.push_back(std::move(entry));
  }
  for (const auto& [key, value] : changes)
    if (value != "\x01unset") out.push_back(key + "=" + value);
  return out;
}

bool passing(int err) { return err == EAGAIN || err == ENOMEM || err == ETXTBSY || err == EINTR; }

// The error a start that failed is reported as: a program that is not
// there (53), no memory or process left for it (7), any other refusal (70).
int start_error_number(int err) {
  if (err == ENOENT || err == ENOTDIR) return kFileNotFound;
  if (err == EAGAIN || err == ENOMEM) return kOutOfMemory;
  return kPermissionDenied;
}

class PosixProcesses : public Processes {
 public:
  PosixProcesses() {
    sigemptyset(&chld_);
    sigaddset(&chld_, SIGCHLD);
    pthread_sigmask(SIG_BLOCK, &chld_, &old_mask_);
  }
  ~PosixProcesses() override { pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr); }

  int spawn(const SpawnRequest& request) override {
    std::string path = program_path_waiting(request.program_dir, request.name);

    auto env_strings = child_environment(request.env);
    std::vector<char*> envp;
    for (auto& e : env_strings) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<char*> argv = {path.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (!request.output_path.empty()) {
      posix_spawn_file_actions_addopen(&actions, 1, request.output_path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // The child starts with the mask and dispositions a program expects.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    int err = 0;
    // A start refused for a moment is tried again (program_path.h), so that
    // a store's night does not end on a passing shortage.
    for (int attempt = 1;; ++attempt) {
      err = posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), envp.data());
      if (err == 0 || !passing(err) || attempt == kStartAttempts) break;
      pause_before_retry(attempt);
    }
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) throw RunError(start_error_number(err), path + ": " + std::strerror(err));
    ++children_;
    return pid;
  }

  std::optional<ChildExit> wait_any(double timeout) override {
    if (children_ == 0) return std::nullopt;
    const double deadline = monotonic_seconds() + (timeout > 0 ? timeout : 0);
    for (;;) {
      int status = 0;
      const pid_t pid = ::waitpid(-1, &status, WNOHANG);
      if (pid > 0) {
        --children_;
        ChildExit exit{pid, WIFSIGNALED(status), WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status)};
        return exit;
      }
      if (pid < 0 && errno != EINTR) {
        children_ = 0;
        return std::nullopt;
      }
      const double left = deadline - monotonic_seconds();
      if (left < 0) return std::nullopt;
      // A SIGCHLD that came before this wait is still pending: no end is missed.
      const timespec span = timespec_of(left);
      ::sigtimedwait(&chld_, nullptr, &span);
    }
  }

  void kill(int pid) override { ::kill(pid, SIGKILL); }

  std::string find_program(const std::string& program_dir, const std::string& name) override {
    return program_path(program_dir, name);
  }

 private:
  sigset_t chld_;
  sigset_t old_mask_;
  int children_ = 0;
};

}  // namespace

std::unique_ptr<Processes> make_posix_processes() { return std::make_unique<PosixProcesses>(); }

}  // namespace kv::platform
