/*
 * Trims a text field, then quotes it if needed, doubling the quotes inside: a"b becomes "a""b".
 */
#include "tools/csv.h"

#include "base/fixed_text.h"

namespace kv::tools {

std::string csv_text(std::string_view bytes) {
  const std::string_view text = trimmed_field(bytes);
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace kv::tools
