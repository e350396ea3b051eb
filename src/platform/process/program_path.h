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

// What a start or a hand-off refused for a moment is given: a program file
// being replaced (by a build or an install) is missing or not yet a
// program for an instant, and a loaded machine may lack a process slot or
// memory. `attempt` (1, 2, ...) is tried again after pause_before_retry
// while it is below kStartAttempts: about three seconds in all.
inline constexpr int kStartAttempts = 6;
void pause_before_retry(int attempt);

// program_path, looked up again while the program is not there.
std::string program_path_waiting(const std::string& program_dir, const std::string& name);

}  // namespace kv::platform
