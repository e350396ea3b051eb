// A store's financial calendar written new for one year: the 450 day
// records of KVDFIN, one per day from the year start, with date, period,
// week (seven-day steps from the year start), day name, reached mark, day
// status and period mark, the posting orientation in record 1, and empty
// slots after the last period. Financial fields are 0.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "calendar/daynum.h"

namespace kv::calendar {

struct CalendarPlan {
  days::Date start;
  char orientation = 'D';
  std::vector<int> period_days;            // length of each period in days
  std::optional<days::Date> business_day;  // the last reached day; default the year start
};

struct CalendarSummary {
  int days = 0;  // days in the defined periods (the year end record)
  int periods = 0;
  int business_record = 0;
};

// Period lengths joined by "-": weeks ("4-4-5") or days with a "d" ("30d"),
// the whole list taken `repeat` times: "4-4-5" with repeat 4 gives twelve
// periods of 28, 28, 35, ... days. Throws std::invalid_argument for a
// malformed list.
std::vector<int> parse_period_list(const std::string& list, int repeat);

// The 450 records (430 bytes each). Throws std::invalid_argument when the
// orientation is not D, W or A, the periods do not fit (1 to 20 periods, at
// most 450 days) or the business day lies outside them.
std::string build_calendar(const CalendarPlan& plan, CalendarSummary* summary = nullptr);

}  // namespace kv::calendar
