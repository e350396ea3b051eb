// Two-digit years. The suite's day numbers begin in 1980, so a two-digit year
// of 80-99 is 19YY and one of 00-79 is 20YY; every job that reads a year of
// two digits (the poll date's year text, invoice and history dates) resolves
// it here, so that all of them agree after 1999.
#pragma once

#include <optional>
#include <string_view>

#include "calendar/daynum.h"

namespace kv::days {

constexpr int kPivotYear = 80;  // 80-99 -> 1980-1999, 00-79 -> 2000-2079
constexpr int kFirstYear = 1980;
constexpr int kLastYear = 2099;

// The full year of a two-digit year 0-99; nullopt outside 0-99.
std::optional<int> resolve_two_digit_year(int yy);

// A year text of four digits as it stands, of two digits through the pivot;
// nullopt for any other text (empty, other lengths, non-digits) and for a
// four-digit year outside 1980-2099, which the day numbers do not cover.
std::optional<int> parse_year_text(std::string_view text);

// Invoice and history date MMDDYY with the pivot: "010500" is 5 January
// 2000. A month or day of 0, a month above 12, a day above 31 or a non-digit
// gives nullopt.
std::optional<Date> parse_mmddyy(std::string_view text);

// The poll date MMDD with the block's year text (four digits, or two through
// the pivot). nullopt when the poll date is not four digits, its month or day
// is 0 or out of range, or the year text is not a year.
std::optional<Date> parse_poll_day(std::string_view mmdd, std::string_view year_text);

}  // namespace kv::days
