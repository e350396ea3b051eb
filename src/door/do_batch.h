// The batch files of a door visit: "DO.BAT", which holds the operator's
// commands while a visit is pending, and "afterdo.bat", whose lines follow
// the "REM" that closes a visit.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kv::door {

constexpr const char* kDoBatchName = "DO.BAT";
constexpr const char* kAfterBatchName = "afterdo.bat";
// Shorter than this, DO.BAT holds no visit.
constexpr std::size_t kPendingBatchMinBytes = 3;

// A first line beginning with "rem" or "REM" marks a visit already used;
// other mixtures of case ("Rem") pass.
bool first_line_marks_used_visit(std::string_view line);

// The lines of a batch file: CR LF or LF line ends, the line end not part
// of the line, a last line without one counting.
std::vector<std::string> batch_lines(std::string_view text);

// DO.BAT after a return: "REM", then the lines of afterdo.bat, each ending
// in CR LF.
std::string used_visit_batch(const std::vector<std::string>& after_lines);

}  // namespace kv::door
