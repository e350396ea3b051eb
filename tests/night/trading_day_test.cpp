// The trading day a night books and the dates its jobs get for it.
#include "night/trading_day.h"

#include <gtest/gtest.h>

#include "night/night_config.h"

namespace kv::night {
namespace {

struct StartCase {
  platform::LocalTime start;
  int day_ends;
  const char* trading;  // MM-DD-YYYY
  const char* poll_date;
  const char* year_text;
};

TEST(TradingDay, ANightBooksTheDayThatHasJustEnded) {
  const StartCase cases[] = {
      {{2026, 12, 29, 23, 30, 0}, 12 * 60, "12-29-2026", "1230", "2026"},  // the shipped 23:30
      {{2026, 12, 30, 1, 0, 0}, 12 * 60, "12-29-2026", "1230", "2026"},    // after midnight: the same day
      {{2026, 12, 30, 11, 59, 0}, 12 * 60, "12-29-2026", "1230", "2026"},  // a late morning re-run
      {{2026, 12, 30, 12, 0, 0}, 12 * 60, "12-30-2026", "1231", "2026"},   // from the hour on: its own date
      {{2026, 12, 31, 23, 30, 0}, 12 * 60, "12-31-2026", "0101", "2027"},  // the poll date runs into the new year
      {{2027, 1, 1, 0, 30, 0}, 12 * 60, "12-31-2026", "0101", "2027"},
      {{2028, 3, 1, 2, 0, 0}, 12 * 60, "02-29-2028", "0301", "2028"},   // a leap day
      {{2026, 12, 30, 3, 0, 0}, 4 * 60, "12-29-2026", "1230", "2026"},  // a store trading till 04:00
      {{2026, 12, 30, 5, 0, 0}, 4 * 60, "12-30-2026", "1231", "2026"},
      {{2026, 12, 30, 0, 0, 0}, 0, "12-30-2026", "1231", "2026"},  // 00:00: always the date itself
  };
  for (const auto& c : cases) {
    const NightDay day = night_day_at(c.start, c.day_ends);
    ASSERT_TRUE(day.trading.has_value());
    EXPECT_EQ(shown_date(*day.trading), c.trading) << c.start.day << " " << c.start.hour;
    EXPECT_EQ(day.poll_date, c.poll_date) << c.start.day << " " << c.start.hour;
    EXPECT_EQ(day.year_text, c.year_text) << c.start.day << " " << c.start.hour;
  }
}

TEST(TradingDay, APollDateSetByHandIsTheDayAfterTheTradingDay) {
  auto day = night_day_of_poll_date("0101", "2027");
  ASSERT_TRUE(day.trading.has_value());
  EXPECT_EQ(shown_date(*day.trading), "12-31-2026");
  EXPECT_EQ(day.poll_date, "0101");
  for (const auto& [mmdd, year] : {std::pair{"1399", "1988"}, {"0230", "1988"}, {"1331", "1988"}, {"01", "1988"}}) {
    day = night_day_of_poll_date(mmdd, year);
    EXPECT_FALSE(day.trading.has_value()) << mmdd;
    EXPECT_EQ(day.poll_date, mmdd);  // handed on as set: the jobs refuse it in their own words
  }
}

TEST(TradingDay, TheSettingIsAClockTime) {
  EXPECT_EQ(parse_night_config("day_ends = 04:30\n").day_ends, 4 * 60 + 30);
  EXPECT_EQ(parse_night_config("").day_ends, 12 * 60);
  for (const char* bad : {"day_ends = 24:00\n", "day_ends = 4\n", "day_ends = 04:60\n", "day_ends = noon\n"})
    EXPECT_THROW(parse_night_config(bad), ConfigError) << bad;
}

}  // namespace
}  // namespace kv::night
