// The picture format (PRINT USING) against the reference interpreter's
// lines, and the rules the vectors do not show.
#include "base/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <stdexcept>

#include "base/compiled_picture.h"
#include "base/run_error.h"
#include "storefiles/mbf.h"
#include "support/error_number.h"
#include "support/tsv.h"
#include "support/vector_values.h"

namespace kv {
namespace {

using test::hex_array;
using test::TsvRow;

// "S:00000081;$:"A";D:0000000038B49695": each value as its type and stored
// bytes, texts in double quotes.
std::vector<PictureArg> parse_args(const std::string& list) {
  // The index i moves through the list value by value. An empty list skips the loop and gives no
  // arguments, which is what a row without values needs.
  std::vector<PictureArg> args;
  std::size_t i = 0;
  while (i < list.size()) {
    // A lone type letter at the end of the list is refused here, as is a letter without its colon,
    // so a badly written row throws instead of being read as a shorter list.
    if (i + 2 > list.size() || list[i + 1] != ':') throw std::invalid_argument("bad args: " + list);
    const char type = list[i];
    i += 2;
    if (type == '$') {
      // The search starts after the opening quote and runs to the next one, so a text may hold
      // semicolons and colons but not a double quote.
      const auto end = list.find('"', i + 1);
      // If the list ends straight after the colon, list[i] reads the terminating null of the
      // string. That is not a quote, so the row is refused.
      if (list[i] != '"' || end == std::string::npos) throw std::invalid_argument("bad text: " + list);
      args.emplace_back(list.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      // The hex digits run to the next semicolon. For the last value find returns npos, which min
      // brings down to the end of the list.
      const auto end = std::min(list.find(';', i), list.size());
      const std::string hex = list.substr(i, end - i);
      if (type == 'S') {
        // The type letter fixes the number of stored bytes, 4 for a single and 8 for a double. The
        // value goes in as float or double accordingly, and that matters because the two are shown
        // with different numbers of significant digits.
        args.emplace_back(mbf::to_single(hex_array<4>(hex).data()));
      } else if (type == 'D') {
        args.emplace_back(mbf::to_double(hex_array<8>(hex).data()));
      } else {
        throw std::invalid_argument("bad type: " + list);
      }
      i = end;
    }
    // The separator is skipped if it is there but not demanded, so a semicolon after the last
    // value does no harm.
    if (i < list.size() && list[i] == ';') ++i;
  }
  return args;
}

using kv::testing::error_number_of;

// Each row of using.tsv runs through both tests below, once with format_picture and once with a
// CompiledPicture, so the two ways of formatting are held to the same expected lines.
class PictureVectors : public ::testing::TestWithParam<TsvRow> {};

TEST_P(PictureVectors, Output) {
  const TsvRow& row = GetParam();
  const auto args = parse_args(row.at("args_hex"));
  // The pattern column has one character for each value. A mismatch means the row was split
  // wrongly, and the assertion stops before a misleading comparison of the output.
  ASSERT_EQ(args.size(), row.at("pattern").size());
  const int error = test::error_number(row.at("err"));
  if (error != 0) {
    EXPECT_EQ(error_number_of([&] { (void)format_picture(row.at("picture"), args); }), error);
    return;
  }
  EXPECT_EQ(format_picture(row.at("picture"), args), row.at("output"));
}

TEST_P(PictureVectors, CompiledPictureGivesTheSame) {
  const TsvRow& row = GetParam();
  const auto args = parse_args(row.at("args_hex"));
  // The picture is compiled outside error_number_of. A row that expects an error must therefore
  // get it from format; an exception from the constructor would fail the test.
  const CompiledPicture picture(row.at("picture"));
  const int error = test::error_number(row.at("err"));
  if (error != 0) {
    EXPECT_EQ(error_number_of([&] { (void)picture.format(args); }), error);
    return;
  }
  EXPECT_EQ(picture.format(args), row.at("output"));
  // The second call on the same object shows that formatting leaves nothing behind in the compiled
  // picture that would change a later result.
  EXPECT_EQ(picture.format(args), row.at("output")) << "used a second time";
}

INSTANTIATE_TEST_SUITE_P(Reference, PictureVectors, ::testing::ValuesIn(test::vector_rows("using.tsv")));

// The why text takes no part in the comparison. It only tells the reader of a failure which rule
// the row stands for.
struct PictureCase {
  const char* picture;
  std::vector<PictureArg> args;
  const char* output;
  const char* why;
};

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// PictureCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const PictureCase& c, std::ostream* os) { *os << "[" << c.picture << "] " << c.why; }

class PictureRules : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PictureRules, Output) { EXPECT_EQ(format_picture(GetParam().picture, GetParam().args), GetParam().output); }

TEST_P(PictureRules, CompiledOutput) {
  EXPECT_EQ(CompiledPicture(GetParam().picture).format(GetParam().args), GetParam().output);
}

// A result wider than its field is shown whole behind a percent sign: -0.125 in "#.##" becomes
// -0.13, five characters for four positions, hence "%-0.13". In "##.##^^^^" one of the two
// positions before the point goes to the sign, so -0.000123 gives "-1.23E-04" and zero gets a
// blank there.
INSTANTIATE_TEST_SUITE_P(Rules, PictureRules,
                         ::testing::Values(
                             // Rounding is to the digits shown, halves away from zero, on the
                             // value itself: a single holding 2.67499995 is not a half cent.
                             PictureCase{"#.##", {0.125F}, "0.13", "exact half goes up"},
                             PictureCase{"#.##", {-0.125}, "%-0.13", "exact half of a negative goes down"},
                             PictureCase{"##.##", {2.675F}, " 2.67", "single below the half"},
                             PictureCase{"##.##", {2.675}, " 2.67", "double below the half"},
                             PictureCase{"#", {9.5F}, "%10", "carry into a new digit"},
                             PictureCase{"###", {-0.5F}, " -1", "negative half"},
                             // A single has 7 significant digits, a double 16: digits beyond are 0.
                             PictureCase{"##########", {123456789.0F}, " 123456800", "single digits"},
                             PictureCase{"##########", {123456789.0}, " 123456789", "double digits"},
                             PictureCase{"####.####", {1234.5678F}, "1234.5680", "single places"},
                             // Values left over restart the picture; a line ends before the first
                             // field with no value.
                             PictureCase{"A## B##", {1.0F}, "A 1 B", "stops at the next field"},
                             PictureCase{"[##]", {1.0F, 2.0F}, "[ 1][ 2]", "picture reused"},
                             PictureCase{"no fields", {}, "no fields", "plain text"},
                             // Text fields.
                             PictureCase{"\\\\|", {std::string("XYZ")}, "XY|", "two-character text field"},
                             PictureCase{"!", {std::string()}, " ", "first character of an empty text"},
                             PictureCase{"\\   \\", {std::string("AB")}, "AB   ", "padded"},
                             PictureCase{"\\ x", {}, "\\ x", "a lone backslash is text"},
                             PictureCase{"_#x", {}, "#x", "an underscore makes the next character text"},
                             // Signs and fills the vectors show one case of.
                             PictureCase{"+##.#", {5.0F}, " +5.0", "leading plus on a positive value"},
                             PictureCase{"##.#+", {5.0F}, " 5.0+", "trailing plus"},
                             PictureCase{"**#.#", {-1.5F}, "*-1.5", "star fill with a negative value"},
                             PictureCase{"**$##.##", {12.5F}, "**$12.50", "star fill and dollar"},
                             PictureCase{"#,###,###", {1234567.0}, "1,234,567", "two separators"},
                             PictureCase{"##.##^^^^", {-0.000123F}, "-1.23E-04", "negative exponent form"},
                             PictureCase{"##.##^^^^", {0.0F}, " 0.00E+00", "zero in exponent form"},
                             PictureCase{".##", {0.5F}, ".50", "no whole positions: no leading zero"},
                             PictureCase{"##.", {5.0F}, " 5.", "point with no places"}));

// A picture is started again while values are left over, but one without fields would not use up
// any of them, so it is an error. The same kind of picture with no values is plain text, as the
// "no fields" row above shows.
TEST(PictureErrors, ValuesWithoutAnyFieldAreIllegal) {
  EXPECT_EQ(error_number_of([] { (void)format_picture("TOTAL", {1.0F}); }), kIllegalFunctionCall);
}

TEST(PictureErrors, TypeMismatchBothWays) {
  // The first pair gives a text to a numeric field, the other three give numbers to each kind of
  // text field.
  const std::vector<std::pair<const char*, PictureArg>> cases = {
      {"###", std::string("1")}, {"&", 1.0F}, {"!", 1.0}, {"\\ \\", 2.0F}};
  for (const auto& [picture, arg] : cases) {
    EXPECT_EQ(error_number_of([&] { (void)format_picture(picture, {arg}); }), kTypeMismatch) << picture;
  }
}

// One compiled picture formats value after value as format_picture does each
// time: rounding, carries, overflow behind "%", signs, fills and separators.
TEST(CompiledPicture, ReusedOverManyValuesGivesWhatFormatPictureGives) {
  const char* pictures[] = {" Beginning ####.##", "#.##",  "**##.#", "#,###.##", "+###", "##.#-", "$$#.##",
                            "##.##^^^^",          "[##]_#"};
  // The values are chosen to cross the edges of the pictures: 1e10 is too wide for the fixed
  // fields, -3e-7 rounds to zero at two places, and 9999.99 becomes 10000 where no places are
  // shown.
  const float values[] = {0.0F,    0.005F,   -0.005F, 0.125F,  2.675F, -1.5F,  9.995F,
                          99.995F, 9999.99F, 1234.5F, -999.0F, 1e10F,  -3e-7F, 123456.7F};
  for (const char* text : pictures) {
    // The picture is compiled once per text and kept for all the values, so anything an earlier
    // value left in it would show up as a difference in a later one.
    const CompiledPicture picture(text);
    for (const float value : values) {
      EXPECT_EQ(picture.format(value), format_picture(text, {value})) << text << " " << value;
      // Two values in one call make a picture with one field start again. The second is the same
      // number as a double, so the digit limit has to follow the type of each value.
      EXPECT_EQ(picture.format({value, static_cast<double>(value)}), format_picture(text, {value, double{value}}))
          << text << " " << value;
    }
  }
}

TEST(CompiledPicture, ErrorsAsFormatPicture) {
  EXPECT_EQ(error_number_of([] { (void)CompiledPicture("TOTAL").format(1.0F); }), kIllegalFunctionCall);
  // The number meets the text field first, so the mismatch is reported although a numeric field
  // follows.
  EXPECT_EQ(error_number_of([] { (void)CompiledPicture("& ##").format(1.0F); }), kTypeMismatch);
  EXPECT_EQ(error_number_of([] { (void)CompiledPicture("##").format({std::string("1")}); }), kTypeMismatch);
}

}  // namespace
}  // namespace kv
