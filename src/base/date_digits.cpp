/*
 * Digit texts become ints and ints become a Date; a nullopt from digits_value can go straight into
 * date_of, which passes it on.
 */
#include "base/date_digits.h"

#include <limits>

namespace kv {

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

std::optional<int> digits_value(std::string_view text) {
  if (!all_digits(text)) return std::nullopt;
  constexpr int kMost = std::numeric_limits<int>::max();
  int value = 0;
  for (char c : text) {
    const int digit = c - '0';
    // Tested before multiplying, since signed overflow is undefined: with a 32-bit int, 214748364
    // still takes a 7 but refuses an 8.
    if (value > (kMost - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::optional<Date> date_of(std::optional<int> year, std::optional<int> month, std::optional<int> day) {
  if (!year || !month || !day) return std::nullopt;
  if (*year < 1 || *month < 1 || *month > 12 || *day < 1 || *day > 31) return std::nullopt;
  return Date{*year, *month, *day};
}

}  // namespace kv
