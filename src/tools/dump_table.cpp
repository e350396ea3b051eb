#include "tools/dump_table.h"

#include <charconv>
#include <cmath>

#include "base/fixed_text.h"
#include "platform/console/screen.h"

namespace kv::tools {
namespace {

template <typename T>
std::string shortest(T value) {
  if (value == 0) value = 0;  // no "-0"
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// Rounded to `places` decimals (half away from zero), then the shortest
// text of that: 15.500009999999747 to the cent is "15.5".
std::string rounded(double value, int places) {
  const double scale = std::pow(10.0, places);
  return shortest(std::round(value * scale) / scale);
}

std::string text_of(const std::string& bytes, Form form) {
  if (form == Form::Mark)
    return bytes.empty() || bytes[0] == '\0' ? std::string() : platform::cp437_text_to_utf8(bytes);
  return platform::cp437_text_to_utf8(trimmed_field(bytes));
}

}  // namespace

ValueText value_text(const Value& value, Form form, Reading reading) {
  if (const auto* bytes = std::get_if<std::string>(&value)) return {text_of(*bytes, form), false};
  if (const auto* whole = std::get_if<std::int64_t>(&value)) return {std::to_string(*whole), true};
  const bool is_single = std::holds_alternative<float>(value);
  if (!is_single && !std::holds_alternative<double>(value)) return {};
  const double number = is_single ? static_cast<double>(std::get<float>(value)) : std::get<double>(value);
  if (!std::isfinite(number)) return {shortest(number), false};
  if (reading == Reading::Person && form == Form::Money) return {rounded(number, 2), true};
  if (reading == Reading::Person && form == Form::ItemNumber) return {rounded(number, 3), true};
  // A single reads as the shortest text of the single, not of its double.
  return {is_single ? shortest(std::get<float>(value)) : shortest(number), true};
}

}  // namespace kv::tools
