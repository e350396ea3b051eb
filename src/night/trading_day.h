// The trading day a night books, and the dates its jobs are given for it.
//
// A store trades into the evening and often past midnight, so the date a
// night starts on is not always the day it books. The rule: a night that
// starts before `day_ends` (default 12:00) books the day before the date it
// starts on; one that starts at or after it books the date it starts on. A
// night at 23:30 and a night at 01:00 both book the day that has just ended.
//
// The jobs get the day after the trading day as their poll date, the date
// of a poll made once the day is over: the close closes day after day until
// the business day reaches the poll day, so it closes the trading day. The
// conversion gets the trading day itself (its weekday picks the record of
// the day-of-week file).
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "platform/clock/clock.h"

namespace kv::night {

struct NightDay {
  std::optional<std::chrono::year_month_day> trading;  // none: the poll date set is no date
  std::string poll_date;                               // MMDD, the day after the trading day
  std::string year_text;                               // YYYY of the poll date
};

// The night's day by the rule, from the time the night starts.
NightDay night_day_at(const platform::LocalTime& start, int day_ends_minutes);
// The night's day from a poll date and year text set by hand.
NightDay night_day_of_poll_date(const std::string& poll_date, const std::string& year_text);

std::chrono::year_month_day next_day(std::chrono::year_month_day day);
std::chrono::year_month_day previous_day(std::chrono::year_month_day day);
// MM-DD-YYYY, as the summary and the pages show a day.
std::string shown_date(std::chrono::year_month_day day);
// MMDD and YYYY, as the block holds them.
std::string mmdd(std::chrono::year_month_day day);
std::string yyyy(std::chrono::year_month_day day);

// "HH:MM" to minutes after midnight; nullopt for anything else.
std::optional<int> parse_clock_time(const std::string& text);

}  // namespace kv::night
