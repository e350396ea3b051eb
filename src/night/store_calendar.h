// Where a store's financial calendar stands against the trading day a night
// books: the posting posts into the calendar's open business day, so that
// day must be the trading day. A calendar left behind by a missed night is
// first closed up to the trading day (the close's catch-up, nothing posted
// into the days between); a calendar already past it means an earlier
// night closed that day, and posting would put the figures into another.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/files.h"

namespace kv::night {

enum class CalendarStand {
  Unknown,  // no calendar, or one the jobs will refuse on their own
  OnDay,    // the business day is the trading day
  Behind,   // the business day is before it: close the days between first
  Ahead,    // the trading day is closed already
};

struct CalendarCheck {
  CalendarStand stand = CalendarStand::Unknown;
  std::chrono::year_month_day business_day{};
  std::vector<std::chrono::year_month_day> skipped;  // Behind: the days to close with nothing posted
};

CalendarCheck check_store_calendar(platform::FileSystem& fs, const std::string& data_dir, const std::string& ext,
                                   std::chrono::year_month_day trading_day);

}  // namespace kv::night
