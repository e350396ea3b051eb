// A step's own record of its errors (KV_NIGHT_ERRORS, one file per step):
// what the job's error handler logged for this step alone, so that an error
// another job wrote into the shared KVDELOG meanwhile is never this step's.
// A job that came back through its error path did not do its work: the
// store's night stops there, and the record gives the words for why.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kv::night {

struct StepError {
  std::string program;
  int number = 0;
  int line = 0;
  std::string operation;  // the operation line, when the job keeps one
  std::string cause;      // the job's own words
};

// The entries of a record file's text; an entry cut short (no "end") is
// still taken.
std::vector<StepError> parse_step_errors(const std::string& text);

// "KV0CLOSE error 61 (Disk full) at line 1400: disk full writing KVDFIN.001
// (operation: CLOSE DAY)"; for a poll the log's reason alone.
std::string error_words(const StepError& error);

}  // namespace kv::night
