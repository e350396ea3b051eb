/*
 * Splits batch text into lines and builds the text that closes a visit; both work on strings only,
 * and the caller reads and writes the files.
 */
#include "door/do_batch.h"

namespace kv::door {

bool first_line_marks_used_visit(std::string_view line) { return line.starts_with("rem") || line.starts_with("REM"); }

std::vector<std::string> batch_lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string line(text.substr(0, end));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    // Text ending in a line feed leaves nothing here, so "a\r\nb\r\n" gives two lines and no empty
    // third.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

std::string used_visit_batch(const std::vector<std::string>& after_lines) {
  std::string text = "REM\r\n";
  for (const std::string& line : after_lines) text += line + "\r\n";
  return text;
}

}  // namespace kv::door
