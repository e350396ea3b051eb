// Texts of decimal digits and the dates written with them. Every date text
// the suite reads (the system date, the calendar's YYYYMMDD, MM/DD/YYYY, the
// poll date and its year text, two-digit years, the night's settings, the
// tools' dates) is cut into its parts and read here, so that all of them
// take and refuse the same texts.
#pragma once

#include <optional>
#include <string_view>

namespace kv {

// One or more decimal digits and nothing else: "", " 1", "+1" and "1." are
// not.
bool all_digits(std::string_view text);

// The value of such a text; nullopt for any other text and for one whose
// value does not fit an int.
std::optional<int> digits_value(std::string_view text);

struct Date {
  int year = 0;
  int month = 0;
  int day = 0;
  friend bool operator==(const Date&, const Date&) = default;
};

// The date of those parts; nullopt when a part is missing or reads as 0, or
// for a month above 12 or a day above 31, which no day number can stand
// for. A day its month does not have (31 April) is the calendar's to find.
std::optional<Date> date_of(std::optional<int> year, std::optional<int> month, std::optional<int> day);

}  // namespace kv
