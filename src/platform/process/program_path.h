// The program file a hand-off or a child runs: looked up in the program
// directory without regard to the letter case of its name.
#pragma once

#include <string>

namespace kv::platform {

// The path of program `name` in `program_dir` ("" is the current directory):
// the exact spelling first, else a name differing only in case that is a
// program. RunError(kBadFileName) for a name that could leave the directory,
// RunError(kFileNotFound) when there is no such program.
std::string program_path(const std::string& program_dir, const std::string& name);

}  // namespace kv::platform
