/*
 * Tells where the business day in a store's KVDFIN file lies against the trading day. Both are
 * compared as day numbers, and the business day becomes a date again by its distance from the
 * trading day. Each early return hands back the check untouched, its stand Unknown.
 */
#include "night/store_calendar.h"

#include "calendar/daynum.h"
#include "calendar/postdate.h"
#include "storefiles/store_path.h"

namespace kv::night {

using std::chrono::year_month_day;

namespace {

float day_number_of(year_month_day day) {
  return days::day_number(static_cast<float>(static_cast<int>(day.year())), static_cast<int>(unsigned(day.month())),
                          static_cast<int>(unsigned(day.day())));
}

}  // namespace

CalendarCheck check_store_calendar(platform::FileSystem& fs, const std::string& data_dir, const std::string& ext,
                                   year_month_day trading_day) {
  CalendarCheck out;
  const std::string path = storefiles::store_file_path(data_dir, "KVDFIN", ext);
  if (!fs.exists(path)) return out;
  storefiles::FinFile fin(fs, path);
  const double trading = day_number_of(trading_day);
  // Today far enough on that no business day is after it: only where the
  // calendar stands is asked here.
  const calendar::CalendarLoad load = calendar::read_calendar(fin, trading + 1000);
  if (load.fault != calendar::CalendarFault::None || load.dates.business_date <= 0) return out;
  const double business = load.dates.business_date;
  out.business_day =
      year_month_day{std::chrono::sys_days{trading_day} + std::chrono::days{static_cast<int>(business - trading)}};
  // Under weekly orientation the week's days all post into its last day.
  const double first = load.dates.orientation == 'W' ? load.dates.week_start : business;
  // With a week start of 100 and a business day of 106, a weekly calendar is OnDay for trading
  // days 100 to 106, Ahead at 99 and Behind at 107.
  if (trading < first) {
    out.stand = CalendarStand::Ahead;
  } else if (trading > business) {
    out.stand = CalendarStand::Behind;
    // The list runs from the open business day up to, not including, the trading day: the 3rd
    // against the 6th gives the 3rd, 4th and 5th. Under weekly orientation it stays empty.
    if (load.dates.orientation != 'W')
      for (auto day = out.business_day; day != trading_day;
           day = year_month_day{std::chrono::sys_days{day} + std::chrono::days{1}})
        out.skipped.push_back(day);
  } else {
    out.stand = CalendarStand::OnDay;
  }
  return out;
}

}  // namespace kv::night
