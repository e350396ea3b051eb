// `rebuild year`: the financial calendar made over for the coming year when
// the business day is the last day of the year. The last period, with its
// figures, moves to the front as period 1; a provisional period 2 of 100
// days follows with zero figures; every record after it up to 450 is an
// empty slot. Dates, periods, weeks, day names, marks and day status are
// rewritten through the 43-byte calendar view, which leaves the financial
// fields of every day record as they are.
#pragma once

#include <functional>
#include <memory>

#include "calendar/postdate.h"
#include "platform/console/screen.h"
#include "platform/files/files.h"

namespace kv::close {

// `days` is the financial totals file with 430-byte records; `open_view`
// opens the same bytes as the 43-byte calendar view once the day records are
// moved. Prints the rebuild's three progress lines.
void rebuild_year(platform::RecordFile& days, const std::function<std::unique_ptr<platform::RecordFile>()>& open_view,
                  const calendar::PostingDates& dates, platform::Screen& screen);

constexpr int kProvisionalPeriodDays = 100;

}  // namespace kv::close
