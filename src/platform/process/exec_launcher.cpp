// The hand-off: this process becomes the next program (execv), found in the
// program directory without regard to the letter case of its name.
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "base/run_error.h"
#include "platform/clock/monotonic.h"
#include "platform/console/terminal_mode.h"
#include "platform/process/launcher.h"
#include "platform/process/program_path.h"

namespace kv::platform {
namespace {

class ExecLauncher : public Launcher {
 public:
  void exec(const std::string& program_dir, const std::string& name, const HandOffSettings& settings) override {
    const std::string path = program_path(program_dir, name);

    if (settings.kv_now) ::setenv("KV_NOW", settings.kv_now->c_str(), 1);
    if (settings.kv_keys) ::setenv("KV_KEYS", settings.kv_keys->c_str(), 1);
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    restore_terminal();

    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    // A program file being rewritten (a build, an install) cannot be run
    // until it is closed, and a loaded machine may lack memory for a
    // moment: the hand-off tries again a few times (about three seconds).
    double pause = 0.1;
    int err = 0;
    for (int attempt = 1;; ++attempt) {
      ::execv(path.c_str(), argv);
      err = errno;
      if ((err != ETXTBSY && err != ENOMEM && err != EAGAIN) || attempt == 6) break;
      timespec span = timespec_of(pause);
      while (::nanosleep(&span, &span) != 0 && errno == EINTR) {
      }
      pause *= 2;
    }
    resume_raw_mode();
    throw RunError(kFileNotFound, path + ": " + std::strerror(err));
  }
};

}  // namespace

std::unique_ptr<Launcher> make_exec_launcher() { return std::make_unique<ExecLauncher>(); }

}  // namespace kv::platform
