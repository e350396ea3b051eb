/*
 * Turns year and date texts into full years and dates, passing nullopt on instead of throwing. The
 * date parsers cut their text by position and leave the month and day ranges to date_of.
 */
#include "calendar/year_pivot.h"

#include "base/date_digits.h"

namespace kv::days {

std::optional<int> resolve_two_digit_year(int yy) {
  if (yy < 0 || yy > 99) return std::nullopt;
  return yy >= kPivotYear ? 1900 + yy : 2000 + yy;
}

std::optional<int> parse_year_text(std::string_view text) {
  const auto value = digits_value(text);
  if (!value) return std::nullopt;
  // The length picks the rule: "05" becomes 2005 and "2005" stands, while "005" and "1979" give
  // nullopt.
  if (text.size() == 2) return resolve_two_digit_year(*value);
  if (text.size() == 4 && *value >= kFirstYear && *value <= kLastYear) return value;
  return std::nullopt;
}

std::optional<Date> parse_mmddyy(std::string_view text) {
  if (text.size() != 6) return std::nullopt;
  const auto yy = digits_value(text.substr(4, 2));
  if (!yy) return std::nullopt;
  return date_of(resolve_two_digit_year(*yy), digits_value(text.substr(0, 2)), digits_value(text.substr(2, 2)));
}

std::optional<Date> parse_poll_day(std::string_view mmdd, std::string_view year_text) {
  if (mmdd.size() != 4) return std::nullopt;
  return date_of(parse_year_text(year_text), digits_value(mmdd.substr(0, 2)), digits_value(mmdd.substr(2, 2)));
}

}  // namespace kv::days
