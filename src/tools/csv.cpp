#include "tools/csv.h"

namespace kv::tools {

std::string csv_text(std::string_view bytes) {
  const std::size_t end = bytes.find_last_not_of(std::string_view(" \0", 2));
  const std::string_view text = end == std::string_view::npos ? std::string_view{} : bytes.substr(0, end + 1);
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace kv::tools
