// ERRHAND: the shared error handler: the printer-not-ready screen for printer
// trouble, otherwise the KVDELOG line (and, in the extended form, the
// operation marker lines), the error screen, and the way out: to the next
// program when unattended, to KV0000 after ENTER otherwise.
#pragma once

#include <string>
#include <vector>

#include "frame/job.h"

namespace kv {

enum class ErrhandForm { Short, Extended };

// Returns Retry after ENTER on the printer-not-ready screen; otherwise it
// leaves the job and does not return.
TrapAction errhand(Job& job, int error_number, int line, ErrhandForm form);
// The same for a raised error, whose cause also goes to the job's
// diagnostics (standard error and the system log).
TrapAction errhand(Job& job, const RunError& error, int line, ErrhandForm form);

// The step's own record of its error for the night (KV_NIGHT_ERRORS, when
// set): "key value" lines (program, error, line, operation, cause, end), so
// that the night names this job's error and not one another job wrote
// beside it into the shared KVDELOG. Every entry errhand logs goes there
// too; a job that fails another way (a poll) notes its cause itself.
void note_night_error(Job& job, int error_number, int line, const std::string& cause);

// The error log line: "PROG \      \  ERROR  ###  LINE  #####  DATE  \        \  TIME  \      \"
std::string kvdelog_line(const std::string& program_name, int error_number, double line, const std::string& date,
                         const std::string& time);
// The marker lines "       REV = ..." and " OPERATION = ..." when the
// marker's first comma stands at position 3 or later; none otherwise.
std::vector<std::string> marker_lines(const std::string& operation_marker);

// Appends lines (each ended with CR LF) to KVDELOG in the current directory.
void append_error_log(platform::FileSystem& fs, const std::vector<std::string>& lines);

}  // namespace kv
