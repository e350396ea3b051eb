/*
 * Turns a program name into the path of an executable regular file. program_path checks the name,
 * tries the exact spelling and only then scans the directory; program_path_waiting repeats that
 * lookup with growing pauses while the program is missing.
 */
#include "platform/process/program_path.h"

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "base/run_error.h"
#include "platform/clock/monotonic.h"
#include "platform/files/path_match.h"

namespace kv::platform {
namespace {

// ".." is refused anywhere, so "a..b" fails too; a NUL would cut the C string short and make the
// system calls see another name.
bool bad_program_name(const std::string& name) {
  return name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
         name.find("..") != std::string::npos || name.find('\0') != std::string::npos;
}

bool is_program(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::optional<std::string> find_program(const std::string& dir, const std::string& name) {
  if (is_program(dir + name)) return dir + name;
  std::vector<std::string> candidates;
  for (auto& entry : list_directory(dir))
    if (same_name_ignoring_case(entry, name) && is_program(dir + entry)) candidates.push_back(entry);
  if (auto chosen = choose_name(candidates, name)) return dir + *chosen;
  return std::nullopt;
}

}  // namespace

std::string program_path(const std::string& program_dir, const std::string& name) {
  if (bad_program_name(name)) throw RunError(kBadFileName, "program name \"" + name + "\"");
  // execv and posix_spawn do not search PATH, but "./" makes that plain.
  const std::string dir = program_dir.empty() ? "./" : program_dir;
  auto path = find_program(dir, name);
  if (!path) throw RunError(kFileNotFound, program_dir + name);
  return *path;
}

void pause_before_retry(int attempt) {
  // The pause doubles: 0.1 s after attempt 1, 1.6 s after attempt 5, 3.1 s over all five.
  timespec span = timespec_of(0.1 * static_cast<double>(1 << (attempt - 1)));
  // nanosleep stores the time left in span, so an interrupted sleep resumes instead of starting
  // over.
  while (::nanosleep(&span, &span) != 0 && errno == EINTR) {
  }
}

std::string program_path_waiting(const std::string& program_dir, const std::string& name) {
  for (int attempt = 1;; ++attempt) {
    try {
      return program_path(program_dir, name);
    } catch (const RunError& e) {
      // Waiting cannot mend a bad name, so that error passes on at once.
      if (e.number() != kFileNotFound || attempt == kStartAttempts) throw;
    }
    pause_before_retry(attempt);
  }
}

}  // namespace kv::platform
