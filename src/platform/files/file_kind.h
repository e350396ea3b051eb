// What a name given in a setting is, before a program relies on it being a
// file: a device or a directory where a file belongs is a setting to refuse,
// not something to read.
#pragma once

#include <string>
#include <vector>

namespace kv::platform {

enum class FileKind { Missing, Regular, Directory, Other };

// Follows symbolic links, as opening the name would.
FileKind file_kind(const std::string& path);

// The directory relative names are taken from, ending in "/".
std::string current_directory();

// The names in a directory (without "." and ".."), sorted; empty when it
// cannot be read.
std::vector<std::string> directory_names(const std::string& dir);

}  // namespace kv::platform
