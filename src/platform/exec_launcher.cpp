// The hand-off: this process becomes the next program (execv), found in the
// program directory without regard to the letter case of its name.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "base/run_error.h"
#include "platform/launcher.h"
#include "platform/path_match.h"
#include "platform/terminal_mode.h"

namespace kv::platform {
namespace {

bool bad_program_name(const std::string& name) {
  return name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
         name.find("..") != std::string::npos || name.find('\0') != std::string::npos;
}

bool is_program(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The program file: the exact spelling first, else a name differing only in
// case that is a program.
std::optional<std::string> find_program(const std::string& dir, const std::string& name) {
  if (is_program(dir + name)) return dir + name;
  std::vector<std::string> candidates;
  for (auto& entry : list_directory(dir))
    if (same_name_ignoring_case(entry, name) && is_program(dir + entry)) candidates.push_back(entry);
  if (auto chosen = choose_name(candidates, name)) return dir + *chosen;
  return std::nullopt;
}

class ExecLauncher : public Launcher {
 public:
  void exec(const std::string& program_dir, const std::string& name, const HandOffSettings& settings) override {
    if (bad_program_name(name)) throw RunError(kBadFileName, "program name \"" + name + "\"");
    // An empty program directory is the current directory; execv does not
    // search PATH, but "./" makes that plain.
    std::string dir = program_dir.empty() ? "./" : program_dir;
    auto path = find_program(dir, name);
    if (!path) throw RunError(kFileNotFound, program_dir + name);

    if (settings.kv_now) ::setenv("KV_NOW", settings.kv_now->c_str(), 1);
    if (settings.kv_keys) ::setenv("KV_KEYS", settings.kv_keys->c_str(), 1);
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    restore_terminal();

    char* argv[] = {const_cast<char*>(path->c_str()), nullptr};
    ::execv(path->c_str(), argv);
    int err = errno;
    resume_raw_mode();
    throw RunError(kFileNotFound, *path + ": " + std::strerror(err));
  }
};

}  // namespace

std::unique_ptr<Launcher> make_exec_launcher() { return std::make_unique<ExecLauncher>(); }

}  // namespace kv::platform
