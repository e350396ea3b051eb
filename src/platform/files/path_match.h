// Suite file names: the last path component is matched without regard to
// letter case (ASCII letters), the exact spelling winning; a name created new
// is in upper case.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::platform {

struct SplitPath {
  std::string dir;   // everything up to and including the last "/"; may be empty
  std::string name;  // the last component
};
SplitPath split_path(const std::string& path);

// A last component that is empty, "." or "..", or holds "\" or "..".
bool is_bad_file_name(std::string_view name);
// Throws RunError(64) for a bad last component.
void check_file_name(const std::string& path);

bool same_name_ignoring_case(std::string_view a, std::string_view b);
std::string upper_case(std::string_view name);

// Of the names in a directory, the one `wanted` names: the exact spelling,
// else the first (in byte order) that differs only in case; nullopt if none.
std::optional<std::string> choose_name(const std::vector<std::string>& names, const std::string& wanted);

// The names in a directory ("" is the current directory); empty when it
// cannot be read.
std::vector<std::string> list_directory(const std::string& dir);

// The on-disk path of a suite path: the existing file (exact spelling first),
// else the path with its last component in upper case. RunError(64) for a
// bad name.
std::string resolve_suite_path(const std::string& path);

}  // namespace kv::platform
