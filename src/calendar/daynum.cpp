/*
 * Turns dates into running day numbers and back in single precision, and converts between dates
 * and their text forms. day_number builds the count from year, month and day; year_of,
 * day_of_year, month_of and day_of_month undo it in that order, each needing earlier results, as
 * parts_of shows. Both directions rest on the same leap rule and month lengths, so a change on one
 * side must be matched on the other.
 */
#include "calendar/daynum.h"

#include <array>
#include <cmath>

#include "base/date_digits.h"
#include "base/number_style.h"
#include "base/run_error.h"

namespace kv::days {
namespace {

// Days before month m in a common year minus 28 * (m - 1), as twelve
// two-digit numbers.
constexpr std::string_view kMonthOffsets = "000303060811131619212426";

// Last day of the year for January to November; December needs no entry, because month_of starts
// at 1 and adds one for each threshold passed.
constexpr std::array<float, 11> kCommonThresholds = {31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr std::array<float, 11> kLeapThresholds = {31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335};

// The list starts at Friday because a day number divisible by 7 is a Friday: 723195, 1 January
// 1980, leaves 4, which is index 5, "TUE".
constexpr std::array<std::string_view, 7> kWeekdayNames = {"FRI", "SAT", "SUN", "MON", "TUE", "WED", "THU"};

float month_offset(int month) {
  // The check keeps the position inside the offset text. March reads "03", and 28 * 2 + 3 gives
  // the 59 days before it.
  if (month < 1 || month > 12) throw RunError(kIllegalFunctionCall, "month " + std::to_string(month));
  const auto at = static_cast<std::size_t>(2 * (month - 1));
  return static_cast<float>((kMonthOffsets[at] - '0') * 10 + (kMonthOffsets[at + 1] - '0'));
}

// The leap test takes the year as a 16-bit integer (rounded, halves to
// even) and looks at its two low bits.
bool is_leap(float year) {
  const float whole = std::nearbyint(year);
  // The negated range also refuses a NaN, for which both comparisons are false, before the cast to
  // int.
  if (!(whole >= -32768.0f && whole <= 32767.0f)) throw RunError(kOverflow, "year");
  return (static_cast<int>(whole) & 3) == 0;
}

// INT of BASIC: the floor, in single precision.
float int_part(float v) { return std::floor(v); }

// MM?DD?YYYY with the separator sep at characters 3 and 6.
std::optional<Date> parse_month_day_year(std::string_view text, char sep) {
  if (text.size() != 10 || text[2] != sep || text[5] != sep) return std::nullopt;
  return date_of(digits_value(text.substr(6, 4)), digits_value(text.substr(0, 2)), digits_value(text.substr(3, 2)));
}

}  // namespace

// The INT term counts the leap days of earlier years; the year's own is added from March on. For 4
// March 1988: 725620 + 496 + 56 + 3 + 4 + 1 = 726180. The day is not checked here.
float day_number(float year, int month, int day) {
  const float offset = month_offset(month);
  const bool leap = is_leap(year);
  float x = 365.0f * year;
  x += int_part(0.25f * year - 0.25f);
  x += 28.0f * static_cast<float>(month - 1);
  x += offset;
  x += static_cast<float>(day);
  if (month > 2 && leap) x += 1.0f;
  return x;
}

float day_number(const Date& date) { return day_number(static_cast<float>(date.year), date.month, date.day); }

float weekday(float x) { return x - int_part(x / 7.0f) * 7.0f; }

int weekday_index(float x) {
  const float w = weekday(x);
  // Beyond the whole numbers a float can hold, the remainder can fall outside 0 to 6, so it is
  // tested before it becomes an index.
  if (!(w >= 0.0f && w < 7.0f)) throw RunError(kIllegalFunctionCall, "weekday");
  return static_cast<int>(w) + 1;
}

std::string_view weekday_name(int index) {
  if (index < 1 || index > 7) throw RunError(kSubscriptOutOfRange, "weekday " + std::to_string(index));
  return kWeekdayNames[static_cast<std::size_t>(index - 1)];
}

// Takes out one day in every 1461, the length of four years, then divides by 365. Day 723195 loses
// 495 and 722700 / 365 gives 1980, while the day before still gives 1979.
float year_of(float x) {
  const float leap_days = x / 1461.0f;
  const float days = x - leap_days;
  return int_part(days / 365.0f);
}

float day_of_year(float x) {
  const float y = year_of(x);
  // Subtracts the same leap day term that day_number added, so the two cancel: 723195 - 494 -
  // 722700 is day 1.
  float d = x - int_part(y * 0.25f - 0.25f);
  d -= 365.0f * y;
  return d;
}

int month_of(float day_of_year, float year) {
  const auto& thresholds = is_leap(year) ? kLeapThresholds : kCommonThresholds;
  int month = 1;
  for (float t : thresholds) {
    // A day equal to the threshold still belongs to the earlier month: day 60 is 29 February in a
    // leap year and 1 March in a common one.
    if (day_of_year > t) ++month;
  }
  return month;
}

float day_of_month(float year, int month, float day_of_year) {
  const float offset = month_offset(month);
  float d = day_of_year - 28.0f * static_cast<float>(month - 1);
  d -= offset;
  // Takes back the leap day that day_number adds from March on: day 61 of a leap year gives 61 -
  // 56 - 3 - 1 = 1 March.
  if (month > 2 && is_leap(year)) d -= 1.0f;
  return d;
}

std::string digits(int width, double value) {
  if (width < 0) throw RunError(kIllegalFunctionCall, "digits width");
  // The large addend supplies the leading zeros: 5 becomes 10000000005, whose last two characters
  // are "05". A width beyond the text returns the whole text, addend included.
  std::string text = str_double(value + 10'000'000'000.0);
  if (!text.empty() && (text[0] == ' ' || text[0] == '-')) text.erase(0, 1);
  const auto w = static_cast<std::size_t>(width);
  return w >= text.size() ? text : text.substr(text.size() - w);
}

namespace {

// Year, month and day of a day number, by the inverse functions.
struct Parts {
  float year;
  int month;
  float day;
};

Parts parts_of(float x) {
  const float y = year_of(x);
  const float d = day_of_year(x);
  const int m = month_of(d, y);
  return {y, m, day_of_month(y, m, d)};
}

}  // namespace

std::string date_text(float x) {
  const Parts p = parts_of(x);
  return digits(2, p.month) + "/" + digits(2, p.day) + "/" + digits(4, p.year);
}

std::string calendar_date_text(float x) {
  const Parts p = parts_of(x);
  return digits(4, p.year) + digits(2, p.month) + digits(2, p.day);
}

std::optional<Date> parse_system_date(std::string_view text) { return parse_month_day_year(text, '-'); }

std::optional<Date> parse_date_text(std::string_view text) { return parse_month_day_year(text, '/'); }

std::optional<Date> parse_calendar_date(std::string_view text) {
  if (text.size() != 8) return std::nullopt;
  return date_of(digits_value(text.substr(0, 4)), digits_value(text.substr(4, 2)), digits_value(text.substr(6, 2)));
}

std::optional<Date> parse_invoice_date(std::string_view text) {
  if (text.size() != 6) return std::nullopt;
  const auto yy = digits_value(text.substr(4, 2));
  // Zero must be stopped here, since 1900 + 0 would no longer look like a part that reads as 0.
  if (!yy || *yy == 0) return std::nullopt;
  return date_of(1900 + *yy, digits_value(text.substr(0, 2)), digits_value(text.substr(2, 2)));
}

std::optional<Date> parse_poll_date(std::string_view mmdd, std::string_view year_text) {
  if (mmdd.size() != 4 || year_text.size() < 2) return std::nullopt;
  // Only the last two characters count, so "1988" and "88" give the same year. Unlike the invoice
  // date, "00" is taken here, as 1900.
  const auto yy = digits_value(year_text.substr(year_text.size() - 2));
  if (!yy) return std::nullopt;
  return date_of(1900 + *yy, digits_value(mmdd.substr(0, 2)), digits_value(mmdd.substr(2, 2)));
}

}  // namespace kv::days
