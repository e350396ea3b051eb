#include "door/do_batch.h"

namespace kv::door {

bool first_line_marks_used_visit(std::string_view line) { return line.starts_with("rem") || line.starts_with("REM"); }

std::string used_visit_batch(const std::vector<std::string>& after_lines) {
  std::string text = "REM\r\n";
  for (const std::string& line : after_lines) text += line + "\r\n";
  return text;
}

}  // namespace kv::door
