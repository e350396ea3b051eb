/*
 * Both writers build the text byte by byte between a pair of quotes, adding what a reader needs to
 * find its end.
 */
#include "base/data_text.h"

#include <cstdio>

namespace kv {

std::string json_string(const std::string& text) {
  std::string out = "\"";
  // Read as unsigned, so that bytes from 0x80 up do not compare below 0x20 and get escaped.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string csv_cell(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace kv
