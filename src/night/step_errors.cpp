/*
 * Turns a step's error record, lines of a key, a space and a value, into entries, and an entry
 * into one line of words for people to read.
 */
#include "night/step_errors.h"

#include <sstream>

#include "frame/failure_report.h"

namespace kv::night {

std::vector<StepError> parse_step_errors(const std::string& text) {
  std::vector<StepError> out;
  std::istringstream in(text);
  bool open = false;
  for (std::string line; std::getline(in, line);) {
    const auto space = line.find(' ');
    const std::string key = line.substr(0, space);
    const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
    if (key == "end") {
      open = false;
      continue;
    }
    // A "program" line starts a new entry even when the one before has no "end". Another key with
    // no entry open starts one too, so out.back() below has something to refer to.
    if (key == "program" || !open) {
      out.emplace_back();
      open = true;
    }
    StepError& e = out.back();
    try {
      if (key == "program") e.program = value;
      if (key == "error") e.number = std::stoi(value);
      if (key == "line") e.line = std::stoi(value);
    } catch (const std::logic_error&) {
      // A number cut by a power failure: the entry stands without it.
    }
    if (key == "operation") e.operation = value;
    if (key == "cause") e.cause = value;
  }
  return out;
}

std::string error_words(const StepError& e) {
  std::string out = e.program;
  // Number 0 means none was recorded. With no program, number or line either, the cause stands
  // alone, without a leading colon.
  if (e.number != 0) {
    out += (out.empty() ? "" : " ") + std::string("error ") + std::to_string(e.number);
    const std::string text = error_text(e.number);
    if (!text.empty()) out += " (" + text + ")";
  }
  if (e.line > 0) out += " at line " + std::to_string(e.line);
  if (!e.cause.empty()) out += (out.empty() ? "" : ": ") + e.cause;
  if (!e.operation.empty()) out += " (operation: " + e.operation + ")";
  return out;
}

}  // namespace kv::night
