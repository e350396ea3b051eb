// The number style (STR$) of singles and doubles against the reference
// interpreter's texts, and the fixed-width number field.
#include "base/number_style.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

#include "base/numeric.h"
#include "base/run_error.h"
#include "storefiles/mbf.h"
#include "support/tsv.h"
#include "support/vector_values.h"

namespace kv {
namespace {

using test::hex_array;
using test::TsvRow;

// A stored value and the text the interpreter gave it.
struct TextCase {
  std::string hex;
  std::string text;
  std::string where;  // file:line
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.where << " " << c.hex << " [" << c.text << "]"; }

// The cases of one file: the bytes of `hex_column` with the text of
// `text_column`, for the rows that have both.
std::vector<TextCase> text_cases(const std::string& file, const std::string& hex_column,
                                 const std::string& text_column) {
  std::vector<TextCase> cases;
  for (const auto& row : test::vector_rows(file)) {
    const auto& hex = row.at(hex_column);
    if (hex.empty() || hex.starts_with("ERR")) continue;
    cases.push_back({hex, row.at(text_column), file + ":" + std::to_string(row.line)});
  }
  return cases;
}

// ---------------------------------------------------------------- singles

class SingleStyle : public ::testing::TestWithParam<TextCase> {};

TEST_P(SingleStyle, TextOfTheStoredValue) {
  const float value = mbf::to_single(hex_array<4>(GetParam().hex).data());
  EXPECT_EQ(str_single(value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(StrSingle, SingleStyle, ::testing::ValuesIn(text_cases("str_single.tsv", "mks_hex", "str")));
INSTANTIATE_TEST_SUITE_P(MbfSingle, SingleStyle, ::testing::ValuesIn(text_cases("mbf_single.tsv", "mks_hex", "str")));
// The doubles of the 8-byte table narrowed to single.
INSTANTIATE_TEST_SUITE_P(MbfDoubleNarrowed, SingleStyle,
                         ::testing::ValuesIn(text_cases("mbf_double.tsv", "csng_hex", "csng_str")));

// The literal sources of the text table read to the bytes shown.
class SingleLiterals : public ::testing::TestWithParam<TsvRow> {};

TEST_P(SingleLiterals, ReadToTheStoredBytes) {
  const TsvRow& row = GetParam();
  const float value = to_single(val(row.at("source")));
  EXPECT_EQ(test::hex_text(mbf::from_single(value)), row.at("mks_hex"));
}

INSTANTIATE_TEST_SUITE_P(StrSingle, SingleLiterals, ::testing::ValuesIn([] {
                           std::vector<TsvRow> rows;
                           for (auto& row : test::vector_rows("str_single.tsv")) {
                             const auto& source = row.at("source");
                             if (source != row.at("mks_hex") && test::is_number_literal(source)) {
                               rows.push_back(row);
                             }
                           }
                           return rows;
                         }()));

// ---------------------------------------------------------------- doubles

class DoubleStyle : public ::testing::TestWithParam<TextCase> {};

TEST_P(DoubleStyle, TextOfTheStoredValue) {
  const double value = mbf::to_double(hex_array<8>(GetParam().hex).data());
  EXPECT_EQ(str_double(value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(StrDouble, DoubleStyle, ::testing::ValuesIn(text_cases("str_double.tsv", "mkd_hex", "str")));
INSTANTIATE_TEST_SUITE_P(MbfDouble, DoubleStyle, ::testing::ValuesIn(text_cases("mbf_double.tsv", "mkd_hex", "str")));

// The literal sources of the double text table read to the value stored
// (compared as doubles: the interpreter keeps 3 more mantissa bits).
class DoubleLiterals : public ::testing::TestWithParam<TsvRow> {};

TEST_P(DoubleLiterals, ReadToTheStoredValue) {
  const TsvRow& row = GetParam();
  EXPECT_EQ(test::literal_value(row.at("source")), mbf::to_double(hex_array<8>(row.at("mkd_hex")).data()));
}

INSTANTIATE_TEST_SUITE_P(StrDouble, DoubleLiterals, ::testing::ValuesIn([] {
                           std::vector<TsvRow> rows;
                           for (auto& row : test::vector_rows("str_double.tsv")) {
                             const auto& source = row.at("source");
                             if (source != row.at("mkd_hex") && test::is_number_literal(source)) {
                               rows.push_back(row);
                             }
                           }
                           return rows;
                         }()));

// A single widened to double keeps every binary digit, which the 16-digit
// text shows.
class WidenedStyle : public ::testing::TestWithParam<TextCase> {};

TEST_P(WidenedStyle, SingleAsDouble) {
  const float value = mbf::to_single(hex_array<4>(GetParam().hex).data());
  EXPECT_EQ(str_double(static_cast<double>(value)), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(MbfSingle, WidenedStyle,
                         ::testing::ValuesIn(text_cases("mbf_single.tsv", "mks_hex", "cdbl_str")));

// ---------------------------------------------------------------- rules

struct StyleCase {
  double value;
  bool as_double;
  const char* text;
};

class StyleRules : public ::testing::TestWithParam<StyleCase> {};

TEST_P(StyleRules, Text) {
  const auto& c = GetParam();
  EXPECT_EQ(c.as_double ? str_double(c.value) : str_single(static_cast<float>(c.value)), c.text);
}

INSTANTIATE_TEST_SUITE_P(Boundaries, StyleRules,
                         ::testing::Values(
                             // An exact half at the eighth digit goes away from zero.
                             StyleCase{10000025.0, false, " 1.000003E+07"},
                             StyleCase{-10000025.0, false, "-1.000003E+07"}, StyleCase{123456.25, false, " 123456.3"},
                             // Seven places after the point are the most the plain form shows.
                             StyleCase{1.5e-7, false, " 1.5E-07"}, StyleCase{0.0000012, false, " .0000012"},
                             // -0 has no sign; a negative value that is tiny still has one.
                             StyleCase{-0.0, false, " 0"}, StyleCase{-1e-30, false, "-1E-30"},
                             // A double of 16 nines is 10^16, too wide for the plain form.
                             StyleCase{9999999999999999.0, true, " 1D+16"}, StyleCase{-0.5, true, "-.5"},
                             // Doubles beyond the 8-byte range keep a three-digit exponent.
                             StyleCase{1e300, true, " 1D+300"}, StyleCase{2.5e-300, true, " 2.5D-300"}));

TEST(StyleRules, NonFiniteValueIsOverflow) {
  for (double value : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_THROW((void)str_double(value), RunError);
    EXPECT_THROW((void)str_single(static_cast<float>(value)), RunError);
  }
}

// ---------------------------------------------------------------- fixed width

struct FieldCase {
  const char* text;
  int width;
  const char* field;
};

class RightField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(RightField, LastCharactersOfSpacesAndText) {
  const auto& c = GetParam();
  EXPECT_EQ(right_field(c.text, c.width), c.field);
}

INSTANTIATE_TEST_SUITE_P(Widths, RightField,
                         ::testing::Values(FieldCase{" 12.5", 8, "    12.5"}, FieldCase{"-1", 2, "-1"},
                                           FieldCase{" 1", 5, "    1"}, FieldCase{" 726244", 4, "6244"},
                                           FieldCase{" 5", 0, ""}, FieldCase{"", 3, "   "}));

}  // namespace
}  // namespace kv
