// The days a demo or test store booked before its first night: figures
// written into the financial calendar's days before a given day, so that
// the day report has a last week and a week, period and year to sum.
#pragma once

#include <string>
#include <vector>

#include "platform/files/files.h"

namespace kv::tools {

// A financial field and the figure of an ordinary Thursday; other days
// vary with the day of the week (busier at the weekend) and a little from
// day to day, rounded to the decimals the figure is given with ("180" is
// a count, "2208.89" money).
struct DayFigure {
  int field = 0;  // 1-84
  std::string figure;
};

// "5=180" -> {5, "180"}; RunError(2) for anything else.
DayFigure parse_day_figure(const std::string& text);

// Writes the figures into every day of the calendar KVDFIN at `path`
// dated before `until` (YYYYMMDD); the other fields and days stay as they
// are. Returns the days written.
int book_days_before(platform::FileSystem& fs, const std::string& path, const std::string& until,
                     const std::vector<DayFigure>& figures);

}  // namespace kv::tools
