#include "calendar/year_pivot.h"

namespace kv::days {
namespace {

std::optional<int> all_digits(std::string_view text) {
  if (text.empty()) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::optional<Date> checked(std::optional<int> year, std::optional<int> month, std::optional<int> day) {
  if (!year || !month || !day) return std::nullopt;
  if (*month < 1 || *month > 12 || *day < 1 || *day > 31) return std::nullopt;
  return Date{*year, *month, *day};
}

}  // namespace

std::optional<int> resolve_two_digit_year(int yy) {
  if (yy < 0 || yy > 99) return std::nullopt;
  return yy >= kPivotYear ? 1900 + yy : 2000 + yy;
}

std::optional<int> parse_year_text(std::string_view text) {
  const auto value = all_digits(text);
  if (!value) return std::nullopt;
  if (text.size() == 2) return resolve_two_digit_year(*value);
  if (text.size() == 4 && *value >= kFirstYear && *value <= kLastYear) return value;
  return std::nullopt;
}

std::optional<Date> parse_mmddyy(std::string_view text) {
  if (text.size() != 6) return std::nullopt;
  const auto yy = all_digits(text.substr(4, 2));
  if (!yy) return std::nullopt;
  return checked(resolve_two_digit_year(*yy), all_digits(text.substr(0, 2)), all_digits(text.substr(2, 2)));
}

std::optional<Date> parse_poll_day(std::string_view mmdd, std::string_view year_text) {
  if (mmdd.size() != 4) return std::nullopt;
  return checked(parse_year_text(year_text), all_digits(mmdd.substr(0, 2)), all_digits(mmdd.substr(2, 2)));
}

}  // namespace kv::days
