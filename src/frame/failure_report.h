// Why a job failed, in words a person can act on: the store, the error and
// the statement, the file or port and the system's reason as the error
// carries them, and what to do. It goes to the program's diagnostics
// (standard error and the system log) beside the fixed-format error log.
#pragma once

#include <string>

#include "base/run_error.h"
#include "frame/job.h"

namespace kv {

// What an operator or installer can do about an error of this number.
std::string advice_for(int error_number);

// "store 3 (ext 003): error 53 at line 120: <what the error says>. <advice>"
std::string failure_cause(const Block& block, const RunError& error, int line);

// Says the cause through the job's diagnostics, when it has any.
void report_failure(Job& job, const RunError& error, int line);

}  // namespace kv
