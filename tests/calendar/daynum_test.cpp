/*
 * Checks the arithmetic that turns dates into day numbers and back, and the texts made from and
 * read into dates. Expected values come from the rows of daynum.tsv, from a table of edge days and
 * from a walk over 120 years in which each day is compared with the one before. A day number is a
 * whole number held in a float; year and day of year come straight from it, the month needs both
 * of these, and the day of the month needs all three, so the steps back must run in that order.
 * The parsers at the end return an empty optional for text they refuse, while bad arguments to the
 * arithmetic raise run errors.
 */
#include "calendar/daynum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "base/run_error.h"
#include "support/error_number.h"
#include "support/tsv.h"

namespace kv::days {
namespace {

using kv::testing::error_number_of;

// Every fourth year is a leap year here, without the exception for centuries, which matches the
// day numbers under test. Between 1980 and 2099 this agrees with the Gregorian calendar, because
// 2000 is a leap year in both.
bool is_leap_year(int year) { return year % 4 == 0; }

// The month must be 1 to 12, since it indexes the table without a check. The one caller loops over
// exactly that range.
int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

class DayNumberVectors : public ::testing::TestWithParam<test::TsvRow> {};

TEST_P(DayNumberVectors, MatchTheReferenceInterpreter) {
  const test::TsvRow& row = GetParam();
  // The year is read as a float because day_number takes it as one, while month and day are
  // integers.
  const float year = std::stof(row.at("y"));
  const int month = std::stoi(row.at("m"));
  const int day = std::stoi(row.at("d"));
  const float x = day_number(year, month, day);
  // Exact comparison of floats is sound here: a single holds every whole number up to 16777216,
  // and day numbers of these centuries lie around 700000.
  EXPECT_EQ(x, std::stof(row.at("daynum")));
  EXPECT_EQ(weekday(x), std::stof(row.at("weekday")));
  const float y = year_of(x);
  EXPECT_EQ(y, std::stof(row.at("yr_back")));
  const float d = day_of_year(x);
  EXPECT_EQ(d, std::stof(row.at("doy_back")));
  // The month is worked out from the day of the year and the year, since the year decides whether
  // day 60 is 29 February or 1 March. The result is then needed for the day of the month.
  const int m = month_of(d, y);
  EXPECT_EQ(m, month);
  EXPECT_EQ(day_of_month(y, m, d), static_cast<float>(day));
}

INSTANTIATE_TEST_SUITE_P(Reference, DayNumberVectors, ::testing::ValuesIn(test::vector_rows("daynum.tsv")));

// One day with everything derived from it. The weekday_index counts from 1 for Friday to 7 for
// Thursday, so it is not the value weekday returns, which starts at 0.
struct KnownDay {
  int year, month, day;
  float daynum;
  int weekday_index;
  const char* name;
  float day_of_year;
  const char* date_text;
  const char* calendar_text;
};

class KnownDays : public ::testing::TestWithParam<KnownDay> {};

TEST_P(KnownDays, DayNumberWeekdayAndTexts) {
  const KnownDay& k = GetParam();
  // The number is computed once and all later checks start from it, so a wrong day number makes
  // the other expectations of the row fail as well.
  const float x = day_number(static_cast<float>(k.year), k.month, k.day);
  EXPECT_EQ(x, k.daynum);
  EXPECT_EQ(weekday_index(x), k.weekday_index);
  // The name is looked up by the index counted from 1. Passing the result of weekday instead would
  // be one day off.
  EXPECT_EQ(weekday_name(weekday_index(x)), k.name);
  EXPECT_EQ(day_of_year(x), k.day_of_year);
  EXPECT_EQ(date_text(x), k.date_text);
  EXPECT_EQ(calendar_date_text(x), k.calendar_text);
}

// In these rows the index is the remainder of the day number by 7, plus 1: 726117 divides evenly
// and gives 1, FRI, while 723195 leaves 4 and gives 5, TUE. The day of the year counts 1 January
// as 1, so 29 February 1988 is 726176 - 726117 + 1 = 60.
INSTANTIATE_TEST_SUITE_P(Edges, KnownDays,
                         ::testing::Values(KnownDay{1980, 1, 1, 723195, 5, "TUE", 1, "01/01/1980", "19800101"},
                                           KnownDay{1988, 1, 1, 726117, 1, "FRI", 1, "01/01/1988", "19880101"},
                                           KnownDay{1988, 2, 29, 726176, 4, "MON", 60, "02/29/1988", "19880229"},
                                           KnownDay{1988, 3, 1, 726177, 5, "TUE", 61, "03/01/1988", "19880301"},
                                           KnownDay{1988, 12, 31, 726482, 2, "SAT", 366, "12/31/1988", "19881231"},
                                           KnownDay{1988, 5, 7, 726244, 2, "SAT", 128, "05/07/1988", "19880507"},
                                           // No century rule: 1900 and 2100 have a 29 February.
                                           KnownDay{1900, 3, 1, 694035, 7, "THU", 61, "03/01/1900", "19000301"},
                                           KnownDay{2100, 12, 31, 767390, 2, "SAT", 366, "12/31/2100", "21001231"}));

// Every day from 1 January 1980 to 31 December 2099: the day numbers run on
// one by one, the weekday goes round every 7 days, and every step back to
// the date (done in single precision) gives the same date and date texts.
TEST(DayNumberRoundTrip, EveryDayFrom1980To2099) {
  // The walk starts from the last day before the range, so that 1 January 1980 is also checked for
  // following on by exactly one.
  float previous = day_number(1979.0f, 12, 31);
  float previous_weekday = weekday(previous);
  int failures = 0;
  // The limit on failures is tested only between years. A year once begun is walked to its end, so
  // more than ten failures can be reported before the loop stops.
  for (int year = 1980; year <= 2099 && failures < 10; ++year) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= days_in_month(year, month); ++day) {
        const float x = day_number(static_cast<float>(year), month, day);
        const float y = year_of(x);
        const float d = day_of_year(x);
        const int m = month_of(d, y);
        const float dd = day_of_month(y, m, d);
        // Both buffers have room for three integers of any size with their separators, so snprintf
        // cannot cut the expected text short.
        char text[48];
        char calendar[48];
        std::snprintf(text, sizeof text, "%02d/%02d/%04d", month, day, year);
        std::snprintf(calendar, sizeof calendar, "%04d%02d%02d", year, month, day);
        const float w = weekday(x);
        // The weekday must be the previous one plus 1, taken modulo 7, so 6 is followed by 0. The
        // step of exactly 1 also catches a gap or a repeated number at the turn of a month or
        // year.
        const bool ok = x - previous == 1.0f && w == std::fmod(previous_weekday + 1.0f, 7.0f) &&
                        weekday(x + 7.0f) == w && y == static_cast<float>(year) && m == month &&
                        dd == static_cast<float>(day) && date_text(x) == text && calendar_date_text(x) == calendar;
        // A failing day is reported once with its date and number, whichever of the conditions was
        // broken.
        if (!ok) {
          ADD_FAILURE() << "round trip fails for " << text << " (day number " << x << ")";
          ++failures;
        }
        // Both values move on even after a failure, so each day is compared with its direct
        // predecessor.
        previous = x;
        previous_weekday = w;
      }
    }
  }
  // This confirms that the walk reached the last day. It also fails if the loop stopped early
  // because of too many failures.
  EXPECT_EQ(previous, day_number(2099.0f, 12, 31));
}

// From 1 January to 1 March 1988 there are 31 + 29 = 60 days, and the leap year as a whole has
// 366. The last line checks that the overload taking a Date gives the same number as the KnownDay
// row for 1 March 1988.
TEST(DayNumber, DifferenceCountsTheDaysBetween) {
  EXPECT_EQ(day_number(1988.0f, 3, 1) - day_number(1988.0f, 1, 1), 60.0f);
  EXPECT_EQ(day_number(1989.0f, 1, 1) - day_number(1988.0f, 1, 1), 366.0f);
  EXPECT_EQ(day_number(1990.0f, 1, 1) - day_number(1989.0f, 1, 1), 365.0f);
  EXPECT_EQ(day_number(Date{1988, 3, 1}), 726177.0f);
}

// The kind of error depends on the argument: a month outside 1 to 12 is an illegal call, a year
// too large is an overflow, and a weekday just outside 1 to 7 is a bad subscript.
TEST(DayNumber, BadArgumentsAreRunErrors) {
  EXPECT_EQ(error_number_of([] { day_number(1988.0f, 0, 1); }), kIllegalFunctionCall);
  EXPECT_EQ(error_number_of([] { day_number(1988.0f, 13, 1); }), kIllegalFunctionCall);
  EXPECT_EQ(error_number_of([] { day_of_month(1988.0f, 0, 10.0f); }), kIllegalFunctionCall);
  EXPECT_EQ(error_number_of([] { day_number(40000.0f, 1, 1); }), kOverflow);
  EXPECT_EQ(error_number_of([] { weekday_name(0); }), kSubscriptOutOfRange);
  EXPECT_EQ(error_number_of([] { weekday_name(8); }), kSubscriptOutOfRange);
  // Neither NaN nor infinity has an integer value, and converting one to an integer is undefined
  // in C++, so they have to be refused before an index is made.
  EXPECT_EQ(error_number_of([] { weekday_index(std::nanf("")); }), kIllegalFunctionCall);
  EXPECT_EQ(error_number_of([] { weekday_index(INFINITY); }), kIllegalFunctionCall);
  EXPECT_EQ(error_number_of([] { digits(-1, 5.0); }), kIllegalFunctionCall);
}

TEST(WeekdayName, AllSevenInOrderFromFriday) {
  const char* expected[] = {"FRI", "SAT", "SUN", "MON", "TUE", "WED", "THU"};
  for (int i = 1; i <= 7; ++i) EXPECT_EQ(weekday_name(i), expected[i - 1]);
}

// The value is a double, so negative and fractional numbers can be tried as well as the whole
// numbers a date needs.
struct DigitsCase {
  int width;
  double value;
  const char* text;
};

class Digits : public ::testing::TestWithParam<DigitsCase> {};

// The text is that of the value plus 10000000000, cut to its last width characters. For 5 that is
// 10000000005, so width 2 gives "05"; for -1 it is 9999999999, giving "99"; 123 in width 2 loses
// its first digit and gives "23".
TEST_P(Digits, LastCharactersOfTheOffsetText) {
  EXPECT_EQ(digits(GetParam().width, GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, Digits,
                         ::testing::Values(DigitsCase{2, 5, "05"}, DigitsCase{4, 1988, "1988"}, DigitsCase{2, 0, "00"},
                                           DigitsCase{2, 12, "12"}, DigitsCase{4, 7, "0007"}, DigitsCase{2, 123, "23"},
                                           DigitsCase{2, -1, "99"}, DigitsCase{0, 5, ""},
                                           // Wider than the text: all of it, still without the
                                           // sign position.
                                           DigitsCase{12, 5, "10000000005"}, DigitsCase{3, 5.5, "5.5"}));

// The parser is held as a plain function pointer, so four parsers with the same signature share
// one table and one test. The form is only a label for the failure message.
struct ParseCase {
  const char* form;
  std::optional<Date> (*parse)(std::string_view);
  const char* text;
  std::optional<Date> expected;
};

class ParseDate : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseDate, ReadsTheFormOrRefusesIt) {
  const ParseCase& c = GetParam();
  SCOPED_TRACE(std::string(c.form) + " \"" + c.text + "\"");
  // Comparing the optionals covers both outcomes at once: two empty ones are equal, and two filled
  // ones are equal when their dates are.
  EXPECT_EQ(c.parse(c.text), c.expected);
}

const std::optional<Date> kInvalid = std::nullopt;

// Each form wants its exact length, separators and digits, so "5-7-1988" is refused although its
// meaning is clear. A zero month, day or year is refused too. The invoice form has a two-digit
// year in the 1900s: "123199" is 1999, and "050700" is refused rather than read as 1900.
INSTANTIATE_TEST_SUITE_P(Forms, ParseDate,
                         ::testing::Values(ParseCase{"system", parse_system_date, "05-07-1988", Date{1988, 5, 7}},
                                           ParseCase{"system", parse_system_date, "12-31-2099", Date{2099, 12, 31}},
                                           ParseCase{"system", parse_system_date, "00-07-1988", kInvalid},
                                           ParseCase{"system", parse_system_date, "05-00-1988", kInvalid},
                                           ParseCase{"system", parse_system_date, "05-07-0000", kInvalid},
                                           ParseCase{"system", parse_system_date, "05/07/1988", kInvalid},
                                           ParseCase{"system", parse_system_date, "5-7-1988", kInvalid},
                                           ParseCase{"system", parse_system_date, "13-07-1988", kInvalid},
                                           ParseCase{"system", parse_system_date, "05-32-1988", kInvalid},
                                           ParseCase{"calendar", parse_calendar_date, "19880229", Date{1988, 2, 29}},
                                           ParseCase{"calendar", parse_calendar_date, "19800101", Date{1980, 1, 1}},
                                           ParseCase{"calendar", parse_calendar_date, "00000000", kInvalid},
                                           ParseCase{"calendar", parse_calendar_date, "198801", kInvalid},
                                           ParseCase{"calendar", parse_calendar_date, "1988 101", kInvalid},
                                           ParseCase{"calendar", parse_calendar_date, "", kInvalid},
                                           ParseCase{"date text", parse_date_text, "03/01/1988", Date{1988, 3, 1}},
                                           ParseCase{"date text", parse_date_text, "undefined", kInvalid},
                                           ParseCase{"date text", parse_date_text, "undefined!", kInvalid},
                                           ParseCase{"date text", parse_date_text, "03-01-1988", kInvalid},
                                           ParseCase{"invoice", parse_invoice_date, "050788", Date{1988, 5, 7}},
                                           ParseCase{"invoice", parse_invoice_date, "123199", Date{1999, 12, 31}},
                                           ParseCase{"invoice", parse_invoice_date, "050700", kInvalid},
                                           ParseCase{"invoice", parse_invoice_date, "000788", kInvalid},
                                           ParseCase{"invoice", parse_invoice_date, "050088", kInvalid},
                                           ParseCase{"invoice", parse_invoice_date, "      ", kInvalid},
                                           ParseCase{"invoice", parse_invoice_date, "05078", kInvalid}));

// The month and day come in one text and the year in another, so each can be broken on its own.
struct PollCase {
  const char* mmdd;
  const char* year_text;
  std::optional<Date> expected;
};

class ParsePollDate : public ::testing::TestWithParam<PollCase> {};

// Only the end of the year text counts: "1988" and "88" give the same date, and "2000" gives 1900,
// since a year of 00 is accepted here, unlike in the invoice form. A year with fewer than two
// characters, or with a letter among the last two, gives no date.
TEST_P(ParsePollDate, YearIsNineteenAndTheLastTwoCharacters) {
  const PollCase& c = GetParam();
  SCOPED_TRACE(std::string(c.mmdd) + " / " + c.year_text);
  EXPECT_EQ(parse_poll_date(c.mmdd, c.year_text), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParsePollDate,
                         ::testing::Values(PollCase{"0507", "1988", Date{1988, 5, 7}},
                                           PollCase{"0507", "88", Date{1988, 5, 7}},
                                           PollCase{"1231", "2000", Date{1900, 12, 31}},
                                           PollCase{"0507", "8", kInvalid}, PollCase{"", "1988", kInvalid},
                                           PollCase{"507", "1988", kInvalid}, PollCase{"0007", "1988", kInvalid},
                                           PollCase{"0500", "1988", kInvalid}, PollCase{"0507", "19x8", kInvalid}));

}  // namespace
}  // namespace kv::days
