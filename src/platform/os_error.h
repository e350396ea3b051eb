// Operating system failures as the suite's run-time errors.
#pragma once

#include <string>

namespace kv::platform {

// The classic error number for an errno value (ENOENT is file not found, 53;
// ENOSPC disk full, 61; ...).
int error_number_for_errno(int err);
// Throws RunError with the number for `err`, naming `what` in the detail.
[[noreturn]] void throw_os_error(int err, const std::string& what);

}  // namespace kv::platform
