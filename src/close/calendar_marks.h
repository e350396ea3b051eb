// What the close writes into the calendar entries of the financial totals
// file (430-byte day records, fields 86-99): the period marks of a period
// close and the day marker that moves the business date on.
#pragma once

#include <memory>
#include <optional>

#include "calendar/postdate.h"
#include "close/due_closes.h"
#include "platform/console/screen.h"
#include "platform/files/files.h"
#include "storefiles/fin_file.h"

namespace kv::close {

// The closing period becomes the previous one ("P") and the period of the
// day after the business day the current one ("C"); every other day of
// records 1-450 gets " ".
void set_period_marks(storefiles::FinFile& fin, std::int64_t business_record);

// The day the business date moves to: the next day; under weekly orientation
// the last day of the next week (week start + 13) when the week ends, but not
// past the period end unless the period ends too.
double new_business_date(const calendar::PostingDates& dates, const DueCloses& due, bool weekly);

// Marks every day after the business date up to `new_business` as reached:
// reached mark "C", day status " " (the last of them is the business day the
// next load finds). Prints "Marker saved..." for each. Returns false, having
// written nothing, when one of those days lies outside records 1-450 or no
// day lies between (the calendar cannot move on: calendar bad).
bool mark_days(storefiles::FinFile& fin, const calendar::PostingDates& dates, double new_business,
               platform::Screen& screen);

}  // namespace kv::close
