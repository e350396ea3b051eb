// The rounding of a value to a number of significant digits or at a decimal
// place: the short way (a few guard digits) gives what rounding the exact
// expansion gives.
#include "base/decimal_digits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

namespace kv {
namespace {

DecimalDigits rounded_from_the_exact_expansion(double value, int last_weight, int significant) {
  DecimalDigits number = exact_digits(value);
  if (!number.is_zero()) round_at(number, std::max(last_weight, number.point - significant));
  return number;
}

void expect_same(const DecimalDigits& shortcut, const DecimalDigits& exact, double value, int significant) {
  EXPECT_EQ(shortcut.digits, exact.digits) << value << " to " << significant;
  EXPECT_EQ(shortcut.point, exact.point) << value << " to " << significant;
  EXPECT_EQ(shortcut.negative, exact.negative) << value << " to " << significant;
}

void expect_same(double value, int significant) {
  expect_same(significant_digits(value, significant), rounded_from_the_exact_expansion(value, -100000, significant),
              value, significant);
  // At a decimal place, as a picture's field rounds.
  for (int last_weight : {-3, -2, 0, 3}) {
    SCOPED_TRACE("at 10^" + std::to_string(last_weight));
    expect_same(rounded_digits(value, last_weight, significant),
                rounded_from_the_exact_expansion(value, last_weight, significant), value, significant);
  }
}

TEST(SignificantDigits, HalvesGoAwayFromZeroAndNearHalvesTheirOwnWay) {
  struct Case {
    double value;
    int significant;
    const char* digits;
    int point;
  };
  const Case cases[] = {
      {2.5, 1, "3", 1},
      {-2.5, 1, "3", 1},
      {0.125, 2, "13", 0},
      {1.0 / 3, 7, "3333333", 0},
      {999.95, 4, "1", 4},
      {0.15, 1, "1", 0},  // 0.15 is 0.1499999...
      {1234567.5, 7, "1234568", 7},
      {static_cast<float>(0.1), 7, "1", 0},
  };
  for (const auto& c : cases) {
    const DecimalDigits d = significant_digits(c.value, c.significant);
    EXPECT_EQ(d.digits, c.digits) << c.value;
    EXPECT_EQ(d.point, c.point) << c.value;
  }
}

TEST(SignificantDigits, AgreeWithTheExactExpansionForSinglesAndDoubles) {
  std::mt19937_64 random(20261231);
  for (int i = 0; i < 20000; ++i) {
    const std::uint32_t bits = static_cast<std::uint32_t>(random());
    float single = 0;
    std::memcpy(&single, &bits, sizeof single);
    if (!std::isfinite(single)) continue;
    // Money and counts as the files hold them, and any bit pattern at all.
    const double cents = static_cast<double>(static_cast<std::int64_t>(random() % 2000000000) - 1000000000) / 100;
    // Exact halves at the rounding place and on either side of it.
    const double half = static_cast<double>(static_cast<std::int64_t>(random() % 200000)) / 1000 + 0.0005;
    for (int significant : {1, 2, 6, 7, 9, 15, 16}) {
      expect_same(single, significant);
      expect_same(static_cast<float>(cents), significant);
      expect_same(cents, significant);
      expect_same(half, significant);
      expect_same(static_cast<double>(random() % 100000000000ULL) * (i % 2 ? 1 : -1), significant);
      expect_same(std::nextafter(half, 0.0), significant);
    }
  }
}

}  // namespace
}  // namespace kv
