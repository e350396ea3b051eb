/*
 * Works out a night's trading day and poll date, either from the clock or from a poll date set by
 * hand, and writes days as digit texts. Where there is a trading day, the poll date is the day
 * after it.
 */
#include "night/trading_day.h"

#include <cstdio>

#include "base/date_digits.h"

namespace kv::night {

using std::chrono::year_month_day;

namespace {

std::string digits(unsigned value, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*u", width, value);
  return text;
}

}  // namespace

// Going through sys_days carries month ends, year ends and leap days.
year_month_day next_day(year_month_day day) {
  return year_month_day{std::chrono::sys_days{day} + std::chrono::days{1}};
}

year_month_day previous_day(year_month_day day) {
  return year_month_day{std::chrono::sys_days{day} - std::chrono::days{1}};
}

std::string mmdd(year_month_day day) {
  return digits(static_cast<unsigned>(day.month()), 2) + digits(static_cast<unsigned>(day.day()), 2);
}

std::string yyyy(year_month_day day) { return digits(static_cast<unsigned>(static_cast<int>(day.year())), 4); }

std::string shown_date(year_month_day day) {
  return digits(static_cast<unsigned>(day.month()), 2) + "-" + digits(static_cast<unsigned>(day.day()), 2) + "-" +
         yyyy(day);
}

NightDay night_day_at(const platform::LocalTime& start, int day_ends_minutes) {
  year_month_day day{std::chrono::year{start.year}, std::chrono::month{static_cast<unsigned>(start.month)},
                     std::chrono::day{static_cast<unsigned>(start.day)}};
  // With day_ends at 720, a start at 01:00 on 03-01-2024 is minute 60, so the night books
  // 02-29-2024 and polls as 0301. A start at 12:00 sharp books its own date.
  if (start.hour * 60 + start.minute < day_ends_minutes) day = previous_day(day);
  // The year text goes with the poll date, not the trading day: 12-31-2024 is polled as 0101 of
  // 2025.
  const year_month_day poll = next_day(day);
  return NightDay{day, mmdd(poll), yyyy(poll)};
}

NightDay night_day_of_poll_date(const std::string& poll_date, const std::string& year_text) {
  NightDay out{std::nullopt, poll_date, year_text};
  // The texts are handed back as given even when they make no date; only the trading day is then
  // missing.
  if (poll_date.size() != 4 || year_text.size() != 4) return out;
  const auto date = date_of(digits_value(year_text), digits_value(std::string_view(poll_date).substr(0, 2)),
                            digits_value(std::string_view(poll_date).substr(2, 2)));
  if (!date) return out;
  const year_month_day poll{std::chrono::year{date->year}, std::chrono::month{static_cast<unsigned>(date->month)},
                            std::chrono::day{static_cast<unsigned>(date->day)}};
  if (poll.ok()) out.trading = previous_day(poll);
  return out;
}

std::optional<int> parse_clock_time(const std::string& text) {
  // Two digits are needed on each side, so "9:30" is refused; "24:00" fails the range below;
  // "23:30" gives 1410.
  if (text.size() != 5 || text[2] != ':') return std::nullopt;
  const auto hour = digits_value(std::string_view(text).substr(0, 2));
  const auto minute = digits_value(std::string_view(text).substr(3, 2));
  if (!hour || !minute || *hour > 23 || *minute > 59) return std::nullopt;
  return *hour * 60 + *minute;
}

}  // namespace kv::night
