// The one reader of digit texts and dates that every date parser of the
// suite stands on.
#include "base/date_digits.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace kv {
namespace {

TEST(DigitsValue, TakesDigitsOnlyAndRefusesWhatDoesNotFit) {
  struct Case {
    std::string_view text;
    bool digits;
    std::optional<int> value;
  };
  const Case cases[] = {
      {"0", true, 0},
      {"0007", true, 7},
      {"2147483647", true, 2147483647},
      {"2147483648", true, std::nullopt},  // digits, but no int holds them
      {"99999999999999999999", true, std::nullopt},
      {"", false, std::nullopt},
      {" 1", false, std::nullopt},
      {"1 ", false, std::nullopt},
      {"+1", false, std::nullopt},
      {"-1", false, std::nullopt},
      {"1.", false, std::nullopt},
      {"1a", false, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(all_digits(c.text), c.digits) << '"' << c.text << '"';
    EXPECT_EQ(digits_value(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(DateOf, RefusesMissingAndZeroPartsAndMonthsOrDaysNoCalendarHas) {
  EXPECT_EQ(date_of(1988, 2, 31), (Date{1988, 2, 31}));  // the calendar finds the day its month lacks
  EXPECT_EQ(date_of(2099, 12, 1), (Date{2099, 12, 1}));
  const std::optional<Date> refused[] = {
      date_of(std::nullopt, 1, 1),
      date_of(1988, std::nullopt, 1),
      date_of(1988, 1, std::nullopt),
      date_of(0, 1, 1),
      date_of(1988, 0, 1),
      date_of(1988, 1, 0),
      date_of(1988, 13, 1),
      date_of(1988, 1, 32),
  };
  for (const auto& date : refused) EXPECT_FALSE(date);
}

}  // namespace
}  // namespace kv
