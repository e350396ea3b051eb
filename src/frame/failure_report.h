// Why a job failed, in words a person can act on: the store, the error and
// the statement, the file or port and the system's reason as the error
// carries them, and what to do. It goes to the program's diagnostics
// (standard error and the system log) beside the fixed-format error log.
#pragma once

#include <string>

#include "base/run_error.h"
#include "frame/job.h"

namespace kv {

// The error's classic message ("Disk full" for 61); empty for a number
// that has none.
std::string error_text(int error_number);

// What an operator or installer can do about an error of this number.
// `port_name` is how whoever set up the port names it (the night's line);
// empty: the KV_COM1 and KV_COM2 settings.
std::string advice_for(int error_number, const std::string& port_name = "");

// "store 3 (ext 003): error 53 at line 120: <what the error says>. <advice>"
std::string failure_cause(const Block& block, const RunError& error, int line, const std::string& port_name = "");

// Says the cause through the job's diagnostics, when it has any.
void report_failure(Job& job, const RunError& error, int line);

}  // namespace kv
