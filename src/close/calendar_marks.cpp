/*
 * Works out how far the business date moves at a close and writes the period and day marks into
 * the calendar records. The dates come from an earlier calendar load, so the day records have to
 * run on from year_start without a gap.
 */
#include "close/calendar_marks.h"

namespace kv::close {

using storefiles::kCalendarRecords;

void set_period_marks(storefiles::FinFile& fin, std::int64_t business_record) {
  const int current = fin.read(business_record).period();
  // No calendar day follows the last record.
  const std::optional<int> next =
      business_record < kCalendarRecords ? std::optional<int>(fin.read(business_record + 1).period()) : std::nullopt;
  for (std::int64_t r = 1; r <= kCalendarRecords; ++r) {
    storefiles::FinRecord record = fin.read(r);
    record.set_period_mark(' ');
    if (record.period() == current) record.set_period_mark('P');
    if (next && record.period() == *next) record.set_period_mark('C');
    fin.write(r, record);
  }
}

double new_business_date(const calendar::PostingDates& dates, const DueCloses& due, bool weekly) {
  double next = dates.business_date + 1;
  if (weekly && due.period) {
    // The period end is no limit here: it is the day being closed, and stopping at it would leave
    // mark_days no day to mark.
    next = dates.week_start + 13;
  } else if (weekly && due.week) {
    // With week start 1000 the target is 1013; a period end of 1010 pulls it back to 1010.
    next = dates.week_start + 13;
    if (dates.period_end != 0 && next > dates.period_end) next = dates.period_end;
  }
  return next;
}

bool mark_days(storefiles::FinFile& fin, const calendar::PostingDates& dates, double new_business,
               platform::Screen& screen) {
  const double first = dates.business_date + 1;
  if (new_business < first) return false;
  // With year start 1000 and business date 1009, the first day to mark is 1010, in record 11.
  const double first_record = first - dates.year_start + 1;
  const double last_record = new_business - dates.year_start + 1;
  if (first_record < 1 || last_record > kCalendarRecords) return false;
  for (auto r = static_cast<std::int64_t>(first_record); r <= static_cast<std::int64_t>(last_record); ++r) {
    storefiles::FinRecord record = fin.read(r);
    record.set_reached('C');
    record.set_status(storefiles::kStatusReached);
    screen.print_line("Marker saved...");
    fin.write(r, record);
  }
  return true;
}

}  // namespace kv::close
