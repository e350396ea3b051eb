// CSV fields as kvdump writes them.
#pragma once

#include <charconv>
#include <string>
#include <string_view>

namespace kv::tools {

// A number in the shortest decimal form that reads back as the same value.
template <typename T>
std::string csv_number(T value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// A text field: trailing blanks (spaces and the NUL bytes of a field that
// was never written as text) dropped, quoted when CSV needs it.
std::string csv_text(std::string_view bytes);

}  // namespace kv::tools
