// kvcalendar: writes a store's financial calendar, the 450 day records of
// KVDFIN, for one financial year.
//
//   kvcalendar --start DATE [--orientation D|W|A] [--periods LIST [--repeat N]]
//              [--business-day DATE] [--replace] FILE
//
// The year starts on DATE (YYYYMMDD, YYYY-MM-DD or MM/DD/YYYY). LIST gives
// the periods' lengths joined by "-": weeks ("4-4-5") or days with a "d"
// ("30d"); --repeat repeats the list (the common 4-4-5 year is
// "--periods 4-4-5 --repeat 4", which is also the default). Weeks are counted
// in seven-day steps from the year start. The business day (the last reached
// day) is the year start unless --business-day names a later day of the
// year. Records after the last period are empty slots. An existing file is
// only written over with --replace.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "close/daynum.h"
#include "platform/files.h"

namespace kv::tools {

struct CalendarSpec {
  days::Date start;
  char orientation = 'D';
  std::vector<int> period_days;          // length of each period in days
  std::optional<days::Date> business_day;  // default: the year start
};

struct CalendarSummary {
  int days = 0;             // days in the defined periods (year end record)
  int periods = 0;
  int business_record = 0;
};

// "4-4-5" with repeat 4 gives twelve periods of 28, 28, 35, ... days.
// Throws std::invalid_argument for a malformed list.
std::vector<int> parse_period_list(const std::string& list, int repeat);

// A date in one of the accepted forms; nullopt when it is none or names no
// real day.
std::optional<days::Date> parse_tool_date(const std::string& text);

// The 450 records (430 bytes each) of the calendar. Throws
// std::invalid_argument when the periods do not fit the calendar (1 to 20
// periods, at most 450 days) or the business day lies outside them.
std::string build_calendar(const CalendarSpec& spec, CalendarSummary* summary = nullptr);

// The program with its arguments (without the program name).
int run_kvcalendar(platform::FileSystem& fs, const std::vector<std::string>& args, std::ostream& out,
                   std::ostream& err);

}  // namespace kv::tools
