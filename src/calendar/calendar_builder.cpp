/*
 * Turns a list of period lengths and a start date into the bytes of a whole financial calendar.
 * parse_period_list gives the lengths in days, which the caller puts into the plan; build_calendar
 * checks the plan, assigns a period to each day and then writes the records in order. Reached days
 * come first, then future days, then empty slots, an order the probe search over day status relies
 * on.
 */
#include "calendar/calendar_builder.h"

#include <stdexcept>

#include "base/date_digits.h"
#include "calendar/postdate.h"
#include "storefiles/fin_file.h"

namespace kv::calendar {

namespace {

using storefiles::FinRecord;
using storefiles::kCalendarRecords;

constexpr int kMaxPeriods = 20;

FinRecord day_record(float day, int period, int week, int current_period, bool reached) {
  FinRecord record = FinRecord::blank();
  record.set_date_text(days::calendar_date_text(day));
  record.set_period(static_cast<std::int16_t>(period));
  record.set_week(static_cast<std::int16_t>(week));
  record.set_day_name(days::weekday_name(days::weekday_index(day)));
  record.set_reached(reached ? 'C' : ' ');
  record.set_status(reached ? storefiles::kStatusReached : storefiles::kStatusFuture);
  if (period == current_period) record.set_period_mark('C');
  // The period before the current one is marked P; while period 1 is current no record gets this
  // mark, as periods count from 1.
  if (period == current_period - 1) record.set_period_mark('P');
  return record;
}

FinRecord empty_slot() {
  FinRecord record = FinRecord::blank();
  record.set_status(storefiles::kStatusEmpty);
  return record;
}

}  // namespace

std::vector<int> parse_period_list(const std::string& list, int repeat) {
  if (repeat < 1) throw std::invalid_argument("--repeat must be 1 or more");
  std::vector<int> once;
  std::size_t pos = 0;
  // The end position itself is still allowed, so an empty list or a trailing dash yields an empty
  // item, which is refused as malformed.
  while (pos <= list.size()) {
    const std::size_t dash = list.find('-', pos);
    std::string item = list.substr(pos, dash == std::string::npos ? std::string::npos : dash - pos);
    const bool in_days = !item.empty() && (item.back() == 'd' || item.back() == 'D');
    if (in_days) item.pop_back();
    // The limit of three digits also keeps std::stoi and the product below within range: the
    // longest item, 999 weeks, is 6993 days.
    if (!all_digits(item) || item.size() > 3) throw std::invalid_argument("bad period length in \"" + list + "\"");
    // A plain number counts weeks and a "d" suffix counts days: "4" gives 28, "30d" gives 30.
    const int length = std::stoi(item) * (in_days ? 1 : 7);
    if (length < 1) throw std::invalid_argument("a period of no days in \"" + list + "\"");
    once.push_back(length);
    if (dash == std::string::npos) break;
    pos = dash + 1;
  }
  std::vector<int> all;
  for (int i = 0; i < repeat; ++i) all.insert(all.end(), once.begin(), once.end());
  return all;
}

std::string build_calendar(const CalendarPlan& plan, CalendarSummary* summary) {
  if (!valid_orientation(plan.orientation)) throw std::invalid_argument("orientation must be D, W or A");
  const int periods = static_cast<int>(plan.period_days.size());
  if (periods < 1 || periods > kMaxPeriods) {
    throw std::invalid_argument("a calendar has 1 to 20 periods, not " + std::to_string(periods));
  }
  int total = 0;
  for (int length : plan.period_days) total += length;
  if (total > kCalendarRecords) {
    throw std::invalid_argument("the periods take " + std::to_string(total) + " days; the calendar holds 450");
  }
  const float start = days::day_number(plan.start);
  const float business = plan.business_day ? days::day_number(*plan.business_day) : start;
  // Record numbers count from 1, so the start date is record 1 and a business day 32 days later is
  // record 33. Without a business day in the plan only record 1 is reached.
  const int business_record = static_cast<int>(business - start) + 1;
  if (business_record < 1 || business_record > total) {
    throw std::invalid_argument("the business day lies outside the defined periods");
  }

  // Period of every day, to know the business day's period first.
  std::vector<int> period_of(static_cast<std::size_t>(total) + 1, 0);
  // r runs on across the periods, which makes period_of indexed by record number with entry 0
  // unused. With 28, 28, 35 days, records 1 to 28 get period 1 and 29 to 56 period 2, so business
  // record 33 makes period 2 current and period 1 the previous one.
  int r = 1;
  for (int p = 1; p <= periods; ++p) {
    for (int i = 0; i < plan.period_days[static_cast<std::size_t>(p - 1)]; ++i)
      period_of[static_cast<std::size_t>(r++)] = p;
  }
  const int current_period = period_of[static_cast<std::size_t>(business_record)];

  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(kCalendarRecords) * storefiles::kFinRecordLength);
  // The file keeps its full number of records whatever the plan's length. Weeks run on from the
  // year start without regard to periods: record 7 is in week 1, record 8 in week 2.
  for (r = 1; r <= kCalendarRecords; ++r) {
    FinRecord record = r <= total
                           ? day_record(start + static_cast<float>(r - 1), period_of[static_cast<std::size_t>(r)],
                                        (r - 1) / 7 + 1, current_period, r <= business_record)
                           : empty_slot();
    if (r == 1) record.set_orientation(plan.orientation);
    bytes.append(record.data(), storefiles::kFinRecordLength);
  }
  // The summary is filled only on success; a refused plan throws earlier and leaves it untouched.
  if (summary) *summary = CalendarSummary{total, periods, business_record};
  return bytes;
}

}  // namespace kv::calendar
