#include "night/trading_day.h"

#include <cstdio>

namespace kv::night {

using std::chrono::year_month_day;

namespace {

std::string digits(unsigned value, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*u", width, value);
  return text;
}

bool all_digits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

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
  if (start.hour * 60 + start.minute < day_ends_minutes) day = previous_day(day);
  const year_month_day poll = next_day(day);
  return NightDay{day, mmdd(poll), yyyy(poll)};
}

NightDay night_day_of_poll_date(const std::string& poll_date, const std::string& year_text) {
  NightDay out{std::nullopt, poll_date, year_text};
  if (poll_date.size() != 4 || year_text.size() != 4 || !all_digits(poll_date) || !all_digits(year_text)) return out;
  const year_month_day poll{std::chrono::year{std::stoi(year_text)},
                            std::chrono::month{static_cast<unsigned>(std::stoi(poll_date.substr(0, 2)))},
                            std::chrono::day{static_cast<unsigned>(std::stoi(poll_date.substr(2, 2)))}};
  if (poll.ok()) out.trading = previous_day(poll);
  return out;
}

std::optional<int> parse_clock_time(const std::string& text) {
  if (text.size() != 5 || text[2] != ':' || !all_digits(text.substr(0, 2)) || !all_digits(text.substr(3, 2)))
    return std::nullopt;
  const int hour = std::stoi(text.substr(0, 2));
  const int minute = std::stoi(text.substr(3, 2));
  if (hour > 23 || minute > 59) return std::nullopt;
  return hour * 60 + minute;
}

}  // namespace kv::night
