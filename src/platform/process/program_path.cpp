#include "platform/process/program_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <vector>

#include "base/run_error.h"
#include "platform/files/path_match.h"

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

}  // namespace kv::platform
