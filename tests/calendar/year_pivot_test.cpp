/*
 * Checks how month, day and year texts become dates, mostly through tables of a text and its
 * expected result. Two-digit years are tested first as plain numbers, where 88 would give 1988 and
 * 26 gives 2026. The same century rule is then expected of year texts, MMDDYY dates and poll days.
 * Text that does not form a date must come back as an empty optional.
 */
#include "calendar/year_pivot.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kv::days {
namespace {

// Typed as optional<Date>, so it can both fill a DateCase and be compared directly with a parser's
// result.
const std::optional<Date> kInvalid = std::nullopt;

TEST(YearPivot, EightyToNinetyNineAreTheNineteenHundredsTheRestTwoThousand) {
  EXPECT_EQ(resolve_two_digit_year(80), 1980);
  EXPECT_EQ(resolve_two_digit_year(99), 1999);
  EXPECT_EQ(resolve_two_digit_year(0), 2000);
  EXPECT_EQ(resolve_two_digit_year(26), 2026);
  EXPECT_EQ(resolve_two_digit_year(79), 2079);
  EXPECT_EQ(resolve_two_digit_year(100), std::nullopt);
  EXPECT_EQ(resolve_two_digit_year(-1), std::nullopt);
}

struct YearTextCase {
  const char* text;
  std::optional<int> year;
};

// Four digits are accepted only within the pivot's own span, 1980 to 2099: "1979" and "2100" fail
// on either side. So "26" gives 2026 while "1926" gives nothing.
TEST(YearPivot, YearTextOfFourDigitsStandsTwoGoThroughThePivot) {
  for (const YearTextCase& c :
       {YearTextCase{"1988", 1988}, YearTextCase{"2026", 2026}, YearTextCase{"88", 1988}, YearTextCase{"26", 2026},
        YearTextCase{"00", 2000}, YearTextCase{"", std::nullopt}, YearTextCase{"8", std::nullopt},
        YearTextCase{"198", std::nullopt}, YearTextCase{"0000", std::nullopt}, YearTextCase{"19x8", std::nullopt},
        YearTextCase{"1926", std::nullopt}, YearTextCase{"2099", 2099}, YearTextCase{"2100", std::nullopt},
        YearTextCase{"1979", std::nullopt}, YearTextCase{" 88", std::nullopt}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_year_text(c.text), c.year);
  }
}

struct DateCase {
  const char* text;
  std::optional<Date> date;
};

// The rejected texts cover month 00 and 13, day 00 and 32, blanks, five characters, and a space
// inside the digits.
TEST(YearPivot, InvoiceAndHistoryDatesOnBothSidesOfTwoThousand) {
  for (const DateCase& c :
       {DateCase{"050788", Date{1988, 5, 7}}, DateCase{"123199", Date{1999, 12, 31}},
        DateCase{"010100", Date{2000, 1, 1}}, DateCase{"063026", Date{2026, 6, 30}}, DateCase{"000788", kInvalid},
        DateCase{"050088", kInvalid}, DateCase{"130788", kInvalid}, DateCase{"053288", kInvalid},
        DateCase{"      ", kInvalid}, DateCase{"05078", kInvalid}, DateCase{"05 788", kInvalid}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_mmddyy(c.text), c.date);
  }
  // The pivot keeps the order of days across the century.
  EXPECT_LT(day_number(*parse_mmddyy("123199")), day_number(*parse_mmddyy("010100")));
}

// Month and day come apart from the year, so either half alone can spoil the date: "0100" fails on
// day 00, and "0105" fails with the three-digit year "988".
TEST(YearPivot, PollDayTakesAFourDigitYearAsItStands) {
  EXPECT_EQ(parse_poll_day("0105", "1988"), (Date{1988, 1, 5}));
  EXPECT_EQ(parse_poll_day("1231", "2000"), (Date{2000, 12, 31}));
  EXPECT_EQ(parse_poll_day("0630", "2026"), (Date{2026, 6, 30}));
  EXPECT_EQ(parse_poll_day("0630", "26"), (Date{2026, 6, 30}));
  EXPECT_EQ(parse_poll_day("0630", "99"), (Date{1999, 6, 30}));
  for (const char* bad : {"", "105", "01055", "0005", "0100", "1305", "01x5"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(parse_poll_day(bad, "1988"), kInvalid);
  }
  EXPECT_EQ(parse_poll_day("0105", ""), kInvalid);
  EXPECT_EQ(parse_poll_day("0105", "988"), kInvalid);
}

}  // namespace
}  // namespace kv::days
