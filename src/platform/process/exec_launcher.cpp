// The hand-off: this process becomes the next program (execv), found in the
// program directory without regard to the letter case of its name.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/run_error.h"
#include "platform/console/terminal_mode.h"
#include "platform/process/launcher.h"
#include "platform/process/program_path.h"

namespace kv::platform {
namespace {

class ExecLauncher : public Launcher {
 public:
  void exec(const std::string& program_dir, const std::string& name, const HandOffSettings& settings) override {
    const std::string path = program_path_waiting(program_dir, name);

    if (settings.kv_now) ::setenv("KV_NOW", settings.kv_now->c_str(), 1);
    if (settings.kv_keys) ::setenv("KV_KEYS", settings.kv_keys->c_str(), 1);
    // What was printed through the standard streams sits in the C library's
    // buffers: one flush of them all puts it out before the exec.
    std::fflush(nullptr);
    restore_terminal();

    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    // A hand-off refused for a moment is tried again (program_path.h).
    int err = 0;
    for (int attempt = 1;; ++attempt) {
      ::execv(path.c_str(), argv);
      err = errno;
      if ((err != ETXTBSY && err != ENOMEM && err != EAGAIN) || attempt == kStartAttempts) break;
      pause_before_retry(attempt);
    }
    resume_raw_mode();
    throw RunError(kFileNotFound, path + ": " + std::strerror(err));
  }
};

}  // namespace

std::unique_ptr<Launcher> make_exec_launcher() { return std::make_unique<ExecLauncher>(); }

}  // namespace kv::platform
