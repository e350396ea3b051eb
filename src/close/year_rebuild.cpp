/*
 * Turns the financial calendar over to a new year in two passes on the same bytes. The first works
 * on whole day records: it copies the last period to the front and blanks the rest. The second
 * goes through the calendar view, day by day from the first moved date, and writes date, period,
 * week and marks. The day record pass must be finished before the view is opened. Throughout, a
 * record's number follows from its distance in days to the first day.
 */
#include "close/year_rebuild.h"

#include <array>
#include <optional>
#include <string>

#include "base/run_error.h"
#include "calendar/daynum.h"
#include "storefiles/fin_file.h"
#include "storefiles/fin_view.h"

namespace kv::close {
namespace {

using storefiles::FinRecord;
using storefiles::FinViewRecord;
using storefiles::kCalendarRecords;

constexpr int kPeriodEndEntries = 20;
constexpr const char* kUndefined = "undefined";

// Records count from 1: with a first day of 1000, day 1000 is record 1 and day 1007 is record 8.
std::int64_t record_of(double day, double first_day) { return static_cast<std::int64_t>(day - first_day) + 1; }

FinRecord read_day(platform::RecordFile& file, std::int64_t r) {
  FinRecord::Bytes bytes;
  file.read(r, bytes.data());
  return FinRecord(bytes);
}

// Steps 1-2: the last period's day records to the front as period 1, record
// 1's field 90 (the posting orientation) kept. Gives the number moved; the
// first moved day's date text goes to first_date.
std::int64_t move_last_period(platform::RecordFile& file, const calendar::PostingDates& d, std::string& first_date) {
  const std::int64_t first = record_of(d.period_start, d.year_start);
  const std::int64_t last = record_of(d.period_end, d.year_start);
  // Checked before the first write, so that bad dates leave the file untouched.
  if (d.period_start == 0 || d.period_end == 0 || first < 1 || last > kCalendarRecords || last < first) {
    throw RunError(kBadRecordNumber, "last period of the year");
  }
  // Read ahead of the loop, whose first write replaces record 1.
  const std::string field90 = read_day(file, 1).field90();
  std::int64_t moved = 0;
  // With the last period in records 337 to 364, these become records 1 to 28 and 28 is returned.
  for (std::int64_t r = first; r <= last; ++r) {
    FinRecord record = read_day(file, r);
    if (r == first) first_date = record.date_text();
    ++moved;  // never past r: no record is overwritten before it is copied
    record.set_period(1);
    if (r == first) record.set_field90(field90);
    file.write(moved, record.data());
  }
  return moved;
}

// Step 3: the period ends of the new year: the old period end, a provisional
// period of 100 days, then "undefined".
std::array<std::string, kPeriodEndEntries> period_end_list(const calendar::PostingDates& d) {
  std::array<std::string, kPeriodEndEntries> list;
  list.fill(kUndefined);
  list[0] = days::date_text(static_cast<float>(d.period_end));
  // Period 2 runs from the day after the old period end to this one, both included, which makes
  // 100 days.
  list[1] = days::date_text(static_cast<float>(d.period_end + kProvisionalPeriodDays));
  return list;
}

// Gives nullopt for a text that is no date; the loops over the period ends stop there.
std::optional<double> day_of(const std::string& date_text) {
  const auto date = days::parse_date_text(date_text);
  if (!date) return std::nullopt;
  return days::day_number(*date);
}

// Reaches calendar entries by day number. Its first day is that of the rebuilt calendar, not the
// start of the old year. Callers read a record, change it and write it back, so that fields they
// do not set keep their values.
class View {
 public:
  View(platform::RecordFile& file, double first_day) : file_(file), first_day_(first_day) {}
  // The view record of day X, or nullopt past record 450.
  std::optional<std::int64_t> record_of_day(double x) const {
    const std::int64_t r = record_of(x, first_day_);
    if (r < 1 || r > kCalendarRecords) return std::nullopt;
    return storefiles::fin_view_record(r);
  }
  FinViewRecord read(std::int64_t v) {
    FinViewRecord record;
    file_.read(v, record.data());
    return record;
  }
  void write(std::int64_t v, const FinViewRecord& record) { file_.write(v, record.data()); }

 private:
  platform::RecordFile& file_;
  double first_day_;
};

}  // namespace

void rebuild_year(platform::RecordFile& days_file,
                  const std::function<std::unique_ptr<platform::RecordFile>()>& open_view,
                  const calendar::PostingDates& d, platform::Screen& screen) {
  screen.print_line("Moving last period to first period...");
  std::string first_date;
  const std::int64_t moved = move_last_period(days_file, d, first_date);
  const auto ends = period_end_list(d);

  screen.print_line("Resetting financial file after period 1...");
  const FinRecord blank = FinRecord::blank();
  // These records get zero figures here, before the view gives some of them dates; the old year's
  // figures would otherwise show up under the new ones.
  for (std::int64_t r = moved + 1; r <= kCalendarRecords; ++r) days_file.write(r, blank.data());

  screen.print_line("Writing dates and period information to fin file...");
  const int week_start_weekday = days::weekday_index(static_cast<float>(d.week_start));
  const auto first = days::parse_calendar_date(first_date);
  if (!first) throw RunError(kIllegalFunctionCall, "date " + first_date);
  // Taken from the date text in the first moved record, which is now record 1; a text that cannot
  // be read ends the rebuild here, after the day records were moved.
  const double first_day = days::day_number(*first);

  auto view_file = open_view();
  View view(*view_file, first_day);

  // The first period end on or after the business date decides. If the business date is the old
  // period end, the current period is 1 and the previous one 0, which matches no period, so no day
  // gets a 'P'. The 2 stands when no listed period fits.
  int current_period = 2;
  for (int i = 1; i <= kPeriodEndEntries; ++i) {
    const auto end = day_of(ends[static_cast<std::size_t>(i - 1)]);
    if (!end) break;
    if (first_day <= d.business_date && d.business_date <= *end) {
      current_period = i;
      break;
    }
  }
  const int previous_period = current_period - 1;

  // Runs on through all periods; a new period does not start the count again.
  int week = 1;
  double period_start = first_day;
  for (int i = 1; i <= kPeriodEndEntries; ++i) {
    const auto end = day_of(ends[static_cast<std::size_t>(i - 1)]);
    if (!end) break;
    for (double x = period_start; x <= *end; ++x) {
      const auto v = view.record_of_day(x);
      if (!v) break;  // the calendar ends at record 450
      FinViewRecord record = view.read(*v);
      const int w = days::weekday_index(static_cast<float>(x));
      if (w == week_start_weekday) ++week;
      record.set_date_text(days::calendar_date_text(static_cast<float>(x)));
      record.set_period(static_cast<std::int16_t>(i));
      record.set_week(static_cast<std::int16_t>(week));
      record.set_day_name(days::weekday_name(w));
      record.set_period_mark(' ');
      record.set_status(storefiles::kStatusReached);
      // Days before the business date keep the reached mark they came with; only the business day
      // and later days have theirs set.
      if (x == d.business_date) record.set_reached('C');
      if (x > d.business_date) {
        record.set_reached(' ');
        record.set_status(storefiles::kStatusFuture);
      }
      if (i == current_period) record.set_period_mark('C');
      if (i == previous_period) record.set_period_mark('P');
      view.write(*v, record);
    }
    // After the last known end this is the first day without a period, where the loop below takes
    // over.
    period_start = *end + 1;
  }

  // The upper limit is the day of record 450. With 28 days moved and 100 provisional ones, records
  // 129 to 450 are emptied.
  for (double x = period_start; x <= first_day + (kCalendarRecords - 1); ++x) {
    const auto v = view.record_of_day(x);
    if (!v) break;
    FinViewRecord record = view.read(*v);
    record.set_date_text(storefiles::kEmptyDateText);
    record.set_period(0);
    record.set_week(0);
    record.set_day_name("   ");
    record.set_period_mark(' ');
    record.set_status(storefiles::kStatusEmpty);
    view.write(*v, record);
  }
}

}  // namespace kv::close
