// A part of a file name that comes from set-up or the job state block (a
// store extension, a file stem) and must name a file inside its directory.
#pragma once

#include <string_view>

namespace kv::platform {

// True for a part holding "/", "\", ".." or a NUL byte: it could leave the
// directory or be cut short by the operating system.
bool unsafe_name_part(std::string_view part);

}  // namespace kv::platform
