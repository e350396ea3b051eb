/*
 * Finds the on-disk spelling of a path whose last component may differ in letter case. Resolving
 * checks that component, tries the path as given, then lists its directory for a match, and falls
 * back to upper case. The directory part is never case-matched.
 */
#include "platform/files/path_match.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "base/run_error.h"

namespace kv::platform {
namespace {

// Plain ASCII ranges keep the result free of the locale; other bytes pass unchanged.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

SplitPath split_path(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  // "a/b/" gives the name "", which the bad-name check then refuses.
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

bool is_bad_file_name(std::string_view name) {
  return name.empty() || name == "." || name.find('\\') != std::string_view::npos ||
         name.find("..") != std::string_view::npos || name.find('\0') != std::string_view::npos;
}

void check_file_name(const std::string& path) {
  if (is_bad_file_name(split_path(path).name)) throw RunError(kBadFileName, path);
}

bool same_name_ignoring_case(std::string_view a, std::string_view b) {
  // Equal sizes must be established first, as std::equal takes its length from `a` alone.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

std::string upper_case(std::string_view name) {
  std::string out(name);
  std::transform(out.begin(), out.end(), out.begin(), upper);
  return out;
}

std::optional<std::string> choose_name(const std::vector<std::string>& names, const std::string& wanted) {
  std::optional<std::string> best;
  for (const auto& n : names) {
    if (n == wanted) return n;
    // Keeping the smallest makes the choice independent of listing order: for "DATA", "Data" beats
    // "data" because 'D' sorts before 'd'.
    if (same_name_ignoring_case(n, wanted) && (!best || n < *best)) best = n;
  }
  return best;
}

std::vector<std::string> list_directory(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return names;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(std::move(n));
  }
  closedir(d);
  return names;
}

std::string resolve_suite_path(const std::string& path) {
  SplitPath parts = split_path(path);
  if (is_bad_file_name(parts.name)) throw RunError(kBadFileName, path);
  struct stat st;
  // lstat does not follow links, so a symbolic link with a missing target still counts as present.
  if (::lstat(path.c_str(), &st) == 0) return path;
  if (auto found = choose_name(list_directory(parts.dir), parts.name)) return parts.dir + *found;
  return parts.dir + upper_case(parts.name);
}

}  // namespace kv::platform
