#include "calendar/postdate.h"

#include <algorithm>
#include <optional>

#include "calendar/calendar_probe.h"
#include "calendar/daynum.h"
#include "storefiles/store_path.h"

namespace kv::calendar {

namespace {

using storefiles::FinFile;
using storefiles::FinRecord;
using storefiles::kCalendarRecords;

// 1 January 1980: the previous period start while the current period is 1.
const double kPeriodOneBefore = days::day_number(days::Date{1980, 1, 1});

// Thrown inside the load when a date it takes has a zero part.
struct ZeroDate {};

// The day number of a record's calendar date text; a zero part (or a text
// that names no date) stops the load with the calendar error.
double date_of(const FinRecord& record) {
  const auto date = days::parse_calendar_date(record.date_text());
  if (!date) throw ZeroDate{};
  return days::day_number(*date);
}

// First day of the period after the one that the probe for `period` + ".5"
// ends on, when it belongs to `expected`; 0 otherwise.
double first_day_after(FinFile& reader, int period, int expected, std::int64_t year_end_record) {
  const std::int64_t before = probe_search(reader, probe_after_period(period), record_period_key, 1, year_end_record);
  if (before >= kCalendarRecords) return 0;  // no calendar day follows
  const FinRecord next = reader.read(before + 1);
  return next.period() == expected ? date_of(next) : 0;
}

// First day of the business day's week: scanning down from eight days
// after the business day (never past the last calendar record), every
// record of another week moves the candidate to seven days before it; the
// first record of the current week ends the scan. When the scan starts
// inside the current week (a week that runs on past the end of the table),
// the week starts at the first record of that week below it.
double week_start_of(FinFile& reader, const PostingDates& d, const FinRecord& first_record) {
  if (d.current_week == 1) return date_of(first_record);
  const std::int64_t start = std::min<std::int64_t>(d.business_record + 8, kCalendarRecords);
  std::int64_t candidate = 0;
  for (std::int64_t r = start; r >= 1; --r) {
    if (reader.read(r).week() == d.current_week) {
      if (r == start) {
        candidate = r;
        while (candidate > 1 && reader.read(candidate - 1).week() == d.current_week) --candidate;
      }
      break;
    }
    candidate = r - 7;
  }
  candidate = std::max<std::int64_t>(candidate, 1);
  return date_of(reader.read(candidate));
}

std::string close_list_of(const PostingDates& d) {
  std::string list;
  if (!(d.business_date < d.today)) return list;
  list += "/DAY";
  if (d.week_start + 6 == d.business_date) list += "/WEEK";
  if (d.business_date == d.period_end) list += "/PERIOD";
  if (d.business_date == d.year_end) list += "/YEAR";
  return list;
}

CalendarFault load_into(FinFile& reader, PostingDates& d) {
  if (reader.record_count() < 1) return CalendarFault::CalendarError;
  const FinRecord first_record = reader.read(1);
  d.orientation = first_record.orientation();
  if (!valid_orientation(d.orientation)) return CalendarFault::Orientation;
  d.year_start = date_of(first_record);

  d.year_end_record = probe_search(reader, kProbeAfterFuture, status_key, 1, kCalendarRecords);
  d.year_end = date_of(reader.read(d.year_end_record));

  d.business_record = probe_search(reader, kProbeAfterReached, status_key, 1, d.year_end_record);
  const FinRecord business = reader.read(d.business_record);
  d.business_date = date_of(business);
  d.current_period = business.period();
  d.current_week = business.week();
  const int period = business.period();

  d.period_start = period == 1 ? d.year_start : first_day_after(reader, period - 1, period, d.year_end_record);

  if (period == 1) {
    d.previous_period_start = kPeriodOneBefore;
  } else if (period == 2) {
    d.previous_period_start = d.year_start;
  } else {
    d.previous_period_start = first_day_after(reader, period - 2, period - 1, d.year_end_record);
  }

  const std::int64_t last_of_period =
      probe_search(reader, probe_after_period(period), record_period_key, 1, d.year_end_record);
  const FinRecord period_last = reader.read(last_of_period);
  if (d.period_start != 0 && period_last.period() == period) d.period_end = date_of(period_last);

  d.week_start = week_start_of(reader, d, first_record);

  const double check_date = d.orientation == 'W' ? d.week_start : d.business_date;
  if (d.today < check_date) return CalendarFault::DateOrder;

  d.close_list = close_list_of(d);
  return CalendarFault::None;
}

}  // namespace

bool valid_orientation(char orientation) { return orientation == 'A' || orientation == 'D' || orientation == 'W'; }

CalendarLoad read_calendar(FinFile& file, double today) {
  CalendarLoad load;
  load.dates.today = today;
  try {
    load.fault = load_into(file, load.dates);
  } catch (const ZeroDate&) {
    load.fault = CalendarFault::CalendarError;
  }
  return load;
}

CalendarLoad read_calendar(platform::RecordFile& file, double today) {
  FinFile fin(file);
  return read_calendar(fin, today);
}

PostingDates load_calendar(Statements& job, platform::Env& env, const Block& block, const std::string& store_ext) {
  return load_calendar(job, env, block, store_ext, *env.fs);
}

PostingDates load_calendar(Statements& job, platform::Env& env, const Block& block, const std::string& store_ext,
                           platform::FileSystem& files) {
  const std::string date_text = platform::date_text(env.clock->now());
  const auto today_date = days::parse_system_date(date_text);
  if (!today_date) throw RunError(kIllegalFunctionCall, "system date " + date_text);
  const double today = days::day_number(*today_date);
  const std::string path = storefiles::store_file_path(block.data_dir, "KVDFIN", store_ext);

  CalendarLoad load;
  {
    FinFile file(files, path);
    load = read_calendar(file, today);
  }  // the calendar file is closed before the load returns or stops the job
  if (load.fault != CalendarFault::None) stop_on_calendar_fault(job, env, block, load.fault, store_ext);
  return load.dates;
}

}  // namespace kv::calendar
