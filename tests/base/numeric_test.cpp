// VAL, CINT, the single range, 16-bit arithmetic and the money computations
// of the jobs, the latter against the reference interpreter's results.
#include "base/numeric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/number_style.h"
#include "base/picture.h"
#include "base/run_error.h"
#include "storefiles/mbf.h"
#include "support/error_number.h"
#include "support/tsv.h"
#include "support/vector_values.h"

namespace kv {
namespace {

using test::hex_array;
using test::hex_text;
using test::TsvRow;

using kv::testing::error_number_of;

// ---------------------------------------------------------------- money rounding

// The amount column the results are shown in.
constexpr const char* kAmountPicture = "#######.##";

// The posting routine's nudge: 0.00001 as a single, widened.
double plus_single_nudge(double amount) { return amount + static_cast<double>(0.00001F); }

class MoneyRounding : public ::testing::TestWithParam<TsvRow> {};

TEST_P(MoneyRounding, ResultBytesTextAndColumn) {
  const TsvRow& row = GetParam();
  const auto input = hex_array<8>(row.at("s_hex"));
  const double amount = mbf::to_double(input.data());
  // The interpreter keeps 56 mantissa bits where a double has 53.
  const bool amount_fits = (input[0] & 7) == 0;
  if (amount_fits) {
    EXPECT_EQ(str_double(amount), row.at("s_str"));
  }

  double result = 0;
  if (row.at("expr") == "INT(S*100+0.4999999888241291#)/100") {
    result = round_to_cents(amount);
  } else {
    ASSERT_EQ(row.at("expr"), "A+CDBL(0.00001!)");
    result = plus_single_nudge(amount);
  }
  EXPECT_EQ(format_picture(kAmountPicture, {result}), row.at("result_using"));

  // The interpreter's result is compared as the double nearest to it.
  const auto result_bytes = hex_array<8>(row.at("result_hex"));
  const double expected = mbf::to_double(result_bytes.data());
  if (!amount_fits) {
    // The amount has bits a double cannot hold: the results agree to a
    // double's precision only.
    EXPECT_LE(std::fabs(result - expected), (std::fabs(amount) + 1e-5) * 0x1p-50);
    return;
  }
  EXPECT_EQ(result, expected);
  const std::string& text = row.at("result_str");
  if (str_double(val(text)) == text) {
    EXPECT_EQ(str_double(result), text);
  } else {
    // No double shows this text in 16 digits (99999.99: the double nearest
    // to it lies 0.52 units of the 16th digit away); ours is that nearest one.
    EXPECT_EQ(result, val(text));
  }
}

INSTANTIATE_TEST_SUITE_P(Reference, MoneyRounding, ::testing::ValuesIn(test::vector_rows("rounding.tsv")));

TEST(MoneyRounding, HalfCentsGoDownAndNegativesTowardsMinusInfinity) {
  EXPECT_EQ(round_to_cents(0.125), 0.12);
  EXPECT_EQ(round_to_cents(0.25 * 0.5), 0.12);
  EXPECT_EQ(round_to_cents(-0.125), -0.13);
  EXPECT_EQ(round_to_cents(-0.124), -0.12);
  EXPECT_EQ(round_to_cents(0.126), 0.13);
  EXPECT_EQ(round_to_cents(0.0), 0.0);
}

// ---------------------------------------------------------------- VAL

struct ValCase {
  const char* text;
  double value;
};

class Val : public ::testing::TestWithParam<ValCase> {};

TEST_P(Val, LongestLeadingNumber) { EXPECT_EQ(val(GetParam().text), GetParam().value) << GetParam().text; }

INSTANTIATE_TEST_SUITE_P(Texts, Val,
                         ::testing::Values(ValCase{"", 0}, ValCase{"ABC", 0}, ValCase{"   ", 0}, ValCase{".", 0},
                                           ValCase{"-", 0}, ValCase{"12", 12}, ValCase{"  12.5", 12.5},
                                           ValCase{"-12.5", -12.5}, ValCase{"+.5", 0.5}, ValCase{"12ABC", 12},
                                           ValCase{"1 2 3", 123}, ValCase{"- 4", -4}, ValCase{"\t7", 7},
                                           ValCase{"3E2", 300}, ValCase{"3e2", 300}, ValCase{"3D2", 300},
                                           ValCase{"1.5D-3", 0.0015}, ValCase{"2E+1X", 20}, ValCase{"2E", 2},
                                           ValCase{"2E-", 2}, ValCase{"1.2.3", 1.2}, ValCase{"--1", 0},
                                           ValCase{"00012346", 12346}, ValCase{" 1D+16", 1e16}, ValCase{"12,345", 12},
                                           ValCase{"0.4999999888241291", 0.4999999888241291}));

TEST(Val, BeyondTheDoubleRangeIsOverflow) {
  EXPECT_EQ(error_number_of([] { (void)val("1E999"); }), kOverflow);
  EXPECT_EQ(val("1E-999"), 0.0);
}

// ---------------------------------------------------------------- CINT

struct IntegerCase {
  double value;
  int expected;  // 0 with error 6 expected when `overflow`
  bool overflow = false;
};

class ToInteger : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(ToInteger, HalvesToEvenWithinSixteenBits) {
  const auto& c = GetParam();
  if (c.overflow) {
    EXPECT_EQ(error_number_of([&] { (void)to_integer(c.value); }), kOverflow) << c.value;
  } else {
    EXPECT_EQ(to_integer(c.value), c.expected) << c.value;
  }
}

INSTANTIATE_TEST_SUITE_P(Values, ToInteger,
                         ::testing::Values(IntegerCase{0.5, 0}, IntegerCase{1.5, 2}, IntegerCase{2.5, 2},
                                           IntegerCase{-0.5, 0}, IntegerCase{-1.5, -2}, IntegerCase{-2.5, -2},
                                           IntegerCase{2.4999, 2}, IntegerCase{2.5001, 3}, IntegerCase{1234.5, 1234},
                                           IntegerCase{1235.5, 1236}, IntegerCase{32767.0, 32767},
                                           IntegerCase{32767.4, 32767}, IntegerCase{32767.5, 0, true},
                                           IntegerCase{-32768.0, -32768}, IntegerCase{-32768.5, -32768},
                                           IntegerCase{-32768.6, 0, true}, IntegerCase{1e10, 0, true},
                                           IntegerCase{std::numeric_limits<double>::quiet_NaN(), 0, true}));

// ---------------------------------------------------------------- single range

TEST(ToSingle, RoundsToNearestWithHalvesToEven) {
  EXPECT_EQ(to_single(16777217.0), 16777216.0F);
  EXPECT_EQ(to_single(16777219.0), 16777220.0F);
  EXPECT_EQ(to_single(0.1), 0.1F);
  EXPECT_EQ(to_single(-0.1), -0.1F);
}

TEST(ToSingle, RangeOfTheFourByteReal) {
  // The largest 4-byte real is 2^127 - 2^103; halfway above it rounds up
  // to 2^127 and out of range.
  EXPECT_EQ(to_single(1.70141175e38), 0x1p127F - 0x1p103F);
  EXPECT_EQ(to_single(0x1p127 - 0x1p102 - 0x1p80), 0x1p127F - 0x1p103F);
  for (double value : {0x1p127 - 0x1p102, 1.7014118e38, 0x1p127, -1e39, std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(error_number_of([&] { (void)to_single(value); }), kOverflow) << value;
  }
  EXPECT_EQ(to_single(0x1p-128), 0x1p-128F);
  EXPECT_EQ(to_single(0x1p-129), 0.0F);
  EXPECT_EQ(to_single(-1e-45), 0.0F);
  // Just below 2^-128 but rounding up to it is kept.
  EXPECT_EQ(to_single(0x1p-128 * (1 - 0x1p-26)), 0x1p-128F);
}

// ---------------------------------------------------------------- 16-bit arithmetic

TEST(Integer16, ResultsInRange) {
  EXPECT_EQ(add16(32766, 1), 32767);
  EXPECT_EQ(add16(-32767, -1), -32768);
  EXPECT_EQ(sub16(-32767, 1), -32768);
  EXPECT_EQ(sub16(0, 32767), -32767);
  EXPECT_EQ(mul16(-256, 128), -32768);
  EXPECT_EQ(mul16(181, 181), 32761);
}

TEST(Integer16, OverflowIsErrorSix) {
  EXPECT_EQ(error_number_of([] { (void)add16(32767, 1); }), kOverflow);
  EXPECT_EQ(error_number_of([] { (void)add16(-32768, -1); }), kOverflow);
  EXPECT_EQ(error_number_of([] { (void)sub16(-32768, 1); }), kOverflow);
  EXPECT_EQ(error_number_of([] { (void)sub16(0, -32768); }), kOverflow);
  EXPECT_EQ(error_number_of([] { (void)mul16(256, 128); }), kOverflow);
  EXPECT_EQ(error_number_of([] { (void)mul16(-32768, -1); }), kOverflow);
}

}  // namespace
}  // namespace kv
