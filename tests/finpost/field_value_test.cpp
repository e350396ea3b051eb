// The value of a financial field: cents rounding, percentage, signs and
// selector, and the single-precision cash over/short sum.
#include "finpost/field_value.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "base/run_error.h"
#include "storefiles/mbf.h"
#include "support/tsv.h"
#include "support/vector_values.h"

namespace kv::finpost {
namespace {

// Checks the arithmetic that turns a POS total into a posted financial value. Recorded vectors,
// stored as MBF doubles in hex, drive the cents rounding; hand-made cases cover percentage
// scaling, the sign and selector of an instruction, its record range and the over/short sum. The
// cases sit on the edges where single and double precision, or rounding up and down, give
// different results.
class CentsRoundingVectors : public ::testing::TestWithParam<test::TsvRow> {};

TEST_P(CentsRoundingVectors, MatchesTheInterpreter) {
  const test::TsvRow& row = GetParam();
  const double source = mbf::to_double(test::hex_array<8>(row.at("s_hex")).data());
  const double expected = mbf::to_double(test::hex_array<8>(row.at("result_hex")).data());
  // The interpreter keeps 55 mantissa bits, so the last bits of the quotient
  // may differ; the cents may not.
  EXPECT_NEAR(round_to_cents(source), expected, 1e-9 * std::max(1.0, std::abs(expected))) << row.at("source");
}

std::vector<test::TsvRow> rounding_rows() {
  std::vector<test::TsvRow> rows;
  for (const auto& row : test::vector_rows("rounding.tsv")) {
    // rfind with position 0 matches only at the start, so rows for other expressions in the same
    // table are left out.
    if (row.at("expr").rfind("INT(S*100+0.4999999888241291#)/100", 0) == 0) rows.push_back(row);
  }
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Rounding, CentsRoundingVectors, ::testing::ValuesIn(rounding_rows()));

TEST(FieldValue, HalfCentsRoundDownPositiveAndTowardsMinusInfinityNegative) {
  struct Case {
    double sum;
    float percentage;
    double expected;
  };
  // By the expression INT(S*100+0.4999...)/100, 0.125 gives INT(12.9999...) = 12 and so 0.12,
  // while -0.125 gives INT(-12.0000...1) = -13 and so -0.13, as INT rounds towards minus infinity.
  const Case cases[] = {
      {0.125, 100, 0.12}, {0.25, 50, 0.12}, {-0.125, 100, -0.13}, {-0.124, 100, -0.12},
      {10, 33.3f, 3.33},  {200, 150, 300},  {0, 100, 0},          {-12.345, 100, -12.35},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(scale_and_round(c.sum, c.percentage), c.expected) << c.sum << " at " << c.percentage << "%";
  }
}

TEST(FieldValue, PercentageQuotientIsFormedInSinglePrecision) {
  // 33.3 / 100 in single precision is 0.3330000042915344, not the double
  // 0.333: ten million posts 3330000.04, not 3330000.
  EXPECT_DOUBLE_EQ(scale_and_round(1e7, 33.3f), 3330000.04);
}

TEST(FieldValue, PercentagesNotAboveOneThousandthNeedRepair) {
  // The limit itself, 0.001, still needs repair, as do zero and negative percentages.
  for (float p : {0.0f, 0.001f, -5.0f, 0.0009f}) EXPECT_TRUE(percentage_needs_repair(p)) << p;
  for (float p : {0.0011f, 1.0f, 100.0f}) EXPECT_FALSE(percentage_needs_repair(p)) << p;
}

TEST(FieldValue, SignAndSelectorChooseTheValue) {
  const storefiles::PosTotal total{"NET SALES 3", 17, 1234.56};
  struct Case {
    char sign, selector;
    double expected;
  };
  // Only '-' negates here and only 'C' picks the count; a blank or unknown sign counts as plus,
  // and other selectors, lower-case 'a' included, give the amount.
  const Case cases[] = {{'+', 'A', 1234.56}, {'-', 'A', -1234.56}, {'+', 'C', 17},
                        {'-', 'C', -17},     {' ', 'a', 1234.56},  {'x', 'X', 1234.56}};
  for (const auto& c : cases) {
    storefiles::Instruction i;
    i.sign = c.sign;
    i.selector = c.selector;
    EXPECT_EQ(signed_pos_value(i, total), c.expected) << c.sign << c.selector;
  }
}

TEST(FieldValue, InstructionAppliesOnlyWithinThePosFile) {
  storefiles::Instruction i;
  // Record numbers start at 1 and the last record is included: with 5 records, 5 applies and 6
  // does not.
  for (int r : {0, -1, 6}) {
    i.pos_record = static_cast<std::int16_t>(r);
    EXPECT_FALSE(instruction_applies(i, 5)) << r;
  }
  for (int r : {1, 5}) {
    i.pos_record = static_cast<std::int16_t>(r);
    EXPECT_TRUE(instruction_applies(i, 5)) << r;
  }
}

TEST(FieldValue, OverShortSumIsNarrowedAfterEveryAddition) {
  storefiles::FieldDefinition d;
  EXPECT_EQ(over_short_sign(d), 1);
  d.over_short_sign = 'D';
  EXPECT_EQ(over_short_sign(d), -1);
  // 16777216 + 1 is not a single: the sum stays at 16777216.
  float acc = add_over_short(0, 1, 16777216);
  // A sum kept in double would reach 16777217 here and fail the check below.
  acc = add_over_short(acc, 1, 1);
  EXPECT_EQ(acc, 16777216.0f);
  // These values are exact in binary, so plain equality holds.
  EXPECT_EQ(add_over_short(10.5f, -1, 0.25), 10.25f);
  try {
    // 1e39 fits a double but not a single, so narrowing the sum must raise the overflow error.
    add_over_short(0, 1, 1e39);
    FAIL() << "no overflow";
  } catch (const RunError& e) {
    EXPECT_EQ(e.number(), kOverflow);
  }
}

}  // namespace
}  // namespace kv::finpost
