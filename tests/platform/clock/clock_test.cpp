// Date and time texts, KV_NOW, and the clocks.
#include "platform/clock/clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/clock/monotonic.h"

namespace kv::platform {
namespace {

// Checks how LocalTime values turn into texts and back, how add_seconds carries through the
// calendar, and how real clocks and waiting spans behave. kv_now_text and parse_kv_now are also
// tested as a pair, because one must read what the other writes. The SystemClock tests run in real
// time; the others work on fixed values.
LocalTime at(int y, int mo, int d, int h, int mi, int s, double f = 0) { return {y, mo, d, h, mi, s, f}; }

// The text holds whole milliseconds, so the fraction is compared again to 1e-9. A fraction a hair
// below a millisecond step would fail on the text alone; the add_seconds cases use halves and
// quarters, which are exact in binary.
void expect_same(const LocalTime& a, const LocalTime& b) {
  EXPECT_EQ(kv_now_text(a), kv_now_text(b));
  EXPECT_NEAR(a.fraction, b.fraction, 1e-9);
}

TEST(ClockTexts, DateTimeAndSecondsSinceMidnight) {
  LocalTime t = at(1988, 1, 4, 9, 5, 7, 0.25);
  EXPECT_EQ(date_text(t), "01-04-1988");
  EXPECT_EQ(time_text(t), "09:05:07");
  EXPECT_DOUBLE_EQ(seconds_since_midnight(t), 9 * 3600 + 5 * 60 + 7.25);
  EXPECT_EQ(kv_now_text(t), "1988-01-04 09:05:07.250");
  // Milliseconds are cut, not rounded: rounding 0.9999 would give 1000 ms and have to carry into
  // the year 2001.
  EXPECT_EQ(kv_now_text(at(2000, 12, 31, 23, 59, 59, 0.9999)), "2000-12-31 23:59:59.999");
}

TEST(ParseKvNow, AcceptsTheFormWithAndWithoutFraction) {
  const std::pair<const char*, LocalTime> cases[] = {
      {"1988-01-04 10:00:00", at(1988, 1, 4, 10, 0, 0)},
      {"1992-02-29 23:59:59.5", at(1992, 2, 29, 23, 59, 59, 0.5)},
      {"2000-02-29 00:00:00.250", at(2000, 2, 29, 0, 0, 0, 0.25)},
      {"1999-12-31 12:34:56.999999", at(1999, 12, 31, 12, 34, 56, 0.999999)},
  };
  for (const auto& [text, want] : cases) {
    auto got = parse_kv_now(text);
    ASSERT_TRUE(got) << text;
    expect_same(*got, want);
  }
}

TEST(ParseKvNow, RefusesMalformedValues) {
  // 1900 divides by 100 but not by 400, so it has no 29 February, while 2000 above has one. "+988"
  // has the right length but a sign where a digit belongs.
  for (const char* text : {"", "1988-01-04", "1988-01-04T10:00:00", "1988-1-04 10:00:00", "1988-01-04 10:00:00.",
                           "1988-01-04 10:00:00.2x", "1988-13-01 10:00:00", "1988-02-30 10:00:00",
                           "1900-02-29 10:00:00", "1988-01-04 24:00:00", "1988-01-04 10:60:00", "1988-01-04 10:00:60",
                           "1988-01-04 10:00:00 ", " 1988-01-04 10:00:00", "+988-01-04 10:00:00"})
    EXPECT_FALSE(parse_kv_now(text)) << text;
}

TEST(ParseKvNow, ReadsBackWhatTheHandOffWrites) {
  // 0.125 fits in three decimals, so the text loses nothing; a finer fraction would come back cut.
  LocalTime t = at(1988, 6, 30, 17, 45, 3, 0.125);
  auto back = parse_kv_now(kv_now_text(t));
  ASSERT_TRUE(back);
  expect_same(*back, t);
}

TEST(AddSeconds, CrossesMidnightMonthsYearsAndLeapDays) {
  expect_same(add_seconds(at(1988, 1, 4, 23, 59, 59, 0.5), 0.75), at(1988, 1, 5, 0, 0, 0, 0.25));
  expect_same(add_seconds(at(1988, 2, 28, 12, 0, 0), 86400), at(1988, 2, 29, 12, 0, 0));
  expect_same(add_seconds(at(1989, 2, 28, 12, 0, 0), 86400), at(1989, 3, 1, 12, 0, 0));
  expect_same(add_seconds(at(1988, 12, 31, 23, 0, 0), 3600), at(1989, 1, 1, 0, 0, 0));
  // A negative span borrows: 0.25 - 0.5 leaves -0.25, which becomes 59.75 s of the minute before,
  // here in the previous year.
  expect_same(add_seconds(at(1988, 1, 1, 0, 0, 0, 0.25), -0.5), at(1987, 12, 31, 23, 59, 59, 0.75));
}

TEST(SystemClock, RunsOnFromItsStartInRealTime) {
  // The start lies 0.05 s before midnight, so a sleep of 0.1 s must carry the date as well as the
  // time.
  auto clock = make_system_clock(at(1988, 1, 4, 23, 59, 59, 0.95));
  double m0 = clock->monotonic();
  clock->sleep(0.1);
  double elapsed = clock->monotonic() - m0;
  EXPECT_GE(elapsed, 0.1);
  EXPECT_LT(elapsed, 2.0);
  LocalTime t = clock->now();
  EXPECT_EQ(date_text(t), "01-05-1988");
  EXPECT_EQ(time_text(t), "00:00:00");
}

TEST(SystemClock, WithoutAStartFollowsTheSystemDate) {
  auto clock = make_system_clock(std::nullopt);
  LocalTime t = clock->now();
  EXPECT_GE(t.year, 2020);
  EXPECT_GE(t.fraction, 0.0);
  EXPECT_LT(t.fraction, 1.0);
}

// Every wait of the real devices goes through this conversion: a span that
// is not above 0 must not wait, and one too long for time_t must not overflow.
TEST(TimespecOf, SpansAsTheWaitingCallsTakeThem) {
  struct Case {
    double seconds;
    time_t sec;
    long nsec;
  };
  // NaN compares false with everything, so it has to end up with the spans that do not wait.
  // Overlong spans are capped at 1,000,000,000 s.
  const Case cases[] = {
      {0, 0, 0},
      {-3, 0, 0},
      {std::nan(""), 0, 0},
      {0.25, 0, 250'000'000},
      {2.5, 2, 500'000'000},
      {std::numeric_limits<double>::max(), 1'000'000'000, 0},
      {std::numeric_limits<double>::infinity(), 1'000'000'000, 0},
  };
  for (const Case& c : cases) {
    const timespec ts = timespec_of(c.seconds);
    EXPECT_EQ(ts.tv_sec, c.sec) << c.seconds;
    EXPECT_EQ(ts.tv_nsec, c.nsec) << c.seconds;
  }
}

}  // namespace
}  // namespace kv::platform
