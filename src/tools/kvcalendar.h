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
// only written over with --replace. The calendar itself is made by
// calendar::build_calendar.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "calendar/daynum.h"
#include "platform/files/files.h"

namespace kv::tools {

// A date in one of the accepted forms; nullopt when it is none or names no
// real day.
std::optional<days::Date> parse_tool_date(const std::string& text);

// The program with its arguments (without the program name).
int run_kvcalendar(platform::FileSystem& fs, const std::vector<std::string>& args, std::ostream& out,
                   std::ostream& err);

}  // namespace kv::tools
