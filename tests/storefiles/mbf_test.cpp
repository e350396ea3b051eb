// The 4-byte and 8-byte reals and 2-byte integers of the store files,
// checked against the reference interpreter's bytes, texts and errors.
#include "storefiles/mbf.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>

#include "base/number_style.h"
#include "base/numeric.h"
#include "base/run_error.h"
#include "support/error_number.h"
#include "support/tsv.h"
#include "support/vector_values.h"

namespace kv {
namespace {

using test::hex_array;
using test::hex_text;
using test::TsvRow;

using kv::testing::error_number_of;

// The value an 8-byte real denotes, with all 56 mantissa bits: the x86 long
// double has 64, so this is exact and independent of the conversion tested.
long double exact_double_value(const mbf::Bytes8& b) {
  // An exponent byte of 0 denotes zero whatever the other bytes hold. Without this return the bit
  // set below would make all-zero bytes come out as 2^-129.
  if (b[7] == 0) return 0.0L;
  // The leading mantissa bit is always 1 and is not stored; its place, bit 7 of byte 6, holds the
  // sign. So the sign is masked off and bit 55 is put back by hand.
  unsigned long long mantissa = 1ULL << 55 | static_cast<unsigned long long>(b[6] & 0x7F) << 48;
  for (int i = 0; i < 6; ++i) mantissa |= static_cast<unsigned long long>(b[i]) << (8 * i);
  // The mantissa is a fraction below 1 held here as a 56-bit integer, hence the extra -56 beside
  // the exponent bias of 128. For 100 the top bytes are 48 87: the mantissa is 0xC8 (200) times
  // 2^48, the exponent 135 - 184 = -49, and 200 / 2 = 100.
  const long double magnitude = std::ldexp(static_cast<long double>(mantissa), b[7] - 128 - 56);
  return (b[6] & 0x80) != 0 ? -magnitude : magnitude;
}

// An 8-byte real a double holds exactly: its 3 lowest mantissa bits are 0.
bool fits_a_double(const mbf::Bytes8& b) { return b[7] == 0 || (b[0] & 7) == 0; }

// The expressions of the vectors, computed as the suite computes them.
const std::map<std::string, std::function<float()>> kSingleExpressions = {
    {"2/3", [] { return 2.0F / 3.0F; }},
    {"12.34+.00001", [] { return 12.34F + 0.00001F; }},
    {"CSNG(.1#)", [] { return to_single(0.1); }},
    {"16777215!+1!", [] { return 16777215.0F + 1.0F; }},
    {"16777216!+1!", [] { return 16777216.0F + 1.0F; }},
};

struct DoubleExpression {
  std::function<double()> compute;
  // The interpreter computes with 56 mantissa bits; where a result differs in
  // a double's 53 the bytes cannot agree.
  bool needs_56_bits = false;
};
// The keys must equal the source column of the expr rows letter for letter. Entries that leave out
// the flag get needs_56_bits = false and are compared exactly.
const std::map<std::string, DoubleExpression> kDoubleExpressions = {
    {"CDBL(12.34!)", {[] { return static_cast<double>(12.34F); }}},
    {"CDBL(.00001!)", {[] { return static_cast<double>(0.00001F); }}},
    {"1#/10#", {[] { return 1.0 / 10.0; }}},
    {".1#*3#", {[] { return 0.1 * 3.0; }, true}},
    {"1#-1D-16", {[] { return 1.0 - 1e-16; }}},
    {"2#^55", {[] { return std::pow(2.0, 55); }}},
};

// ---------------------------------------------------------------- 4 bytes

class SingleVectors : public ::testing::TestWithParam<TsvRow> {};

// The row's bytes are decoded once and that value is checked against the written bytes and both
// texts. Then the how column picks a second route to the same bytes: parsing a literal, computing
// an expression, or none for cvs rows.
TEST_P(SingleVectors, BytesValueAndTexts) {
  const TsvRow& row = GetParam();
  const std::string& how = row.at("how");
  const std::string& source = row.at("source");

  // An error row gives only a literal that must fail, so it returns before any byte or text column
  // is read.
  if (row.has("err")) {
    ASSERT_EQ(how, "lit");
    EXPECT_EQ(error_number_of([&] { (void)to_single(val(source)); }), test::error_number(row.at("err")));
    return;
  }

  const auto bytes = hex_array<4>(row.at("mks_hex"));
  const float value = mbf::to_single(bytes.data());
  // Written bytes are compared with plus0_hex, not with the bytes read, because the two can
  // differ: 00 00 80 00 reads as zero, and zero is written as four 0 bytes.
  EXPECT_EQ(hex_text(mbf::from_single(value)), row.at("plus0_hex"));
  EXPECT_EQ(str_single(value), row.at("str"));
  // The float widens to double exactly on the way in, so this is the text of the single's own
  // binary value at double precision.
  EXPECT_EQ(str_double(value), row.at("cdbl_str"));

  if (how == "lit") {
    EXPECT_EQ(hex_text(mbf::from_single(to_single(val(source)))), row.at("mks_hex"));
  } else if (how == "expr") {
    // The assertion stops the test with the missing source named; without it at() would throw a
    // bare out_of_range.
    ASSERT_EQ(kSingleExpressions.count(source), 1U) << "no computation for " << source;
    EXPECT_EQ(hex_text(mbf::from_single(kSingleExpressions.at(source)())), row.at("mks_hex"));
  } else {
    // A cvs row starts from bytes, so there is nothing to recompute. Any other word in the how
    // column fails here instead of passing unchecked.
    ASSERT_EQ(how, "cvs");
  }
}

INSTANTIATE_TEST_SUITE_P(Reference, SingleVectors, ::testing::ValuesIn(test::vector_rows("mbf_single.tsv")));

// ---------------------------------------------------------------- 8 bytes

class DoubleVectors : public ::testing::TestWithParam<TsvRow> {};

// Follows the same plan as the single test, but a file real carries 56 mantissa bits and a double
// 53. Byte equality is therefore asked only where the three lowest bits are 0, and closeness or a
// stable second trip elsewhere.
TEST_P(DoubleVectors, BytesValueAndTexts) {
  const TsvRow& row = GetParam();
  const std::string& how = row.at("how");
  const std::string& source = row.at("source");

  if (row.has("err")) {
    ASSERT_EQ(how, "lit");
    EXPECT_EQ(error_number_of([&] { (void)mbf::from_double(test::literal_value(source)); }),
              test::error_number(row.at("err")));
    return;
  }

  const auto bytes = hex_array<8>(row.at("mkd_hex"));
  const double value = mbf::to_double(bytes.data());
  EXPECT_EQ(str_double(value), row.at("str"));

  // Bytes to value and back: unchanged where a double holds all the bits,
  // otherwise the nearest double (within half a unit of the 53rd bit).
  const auto plus0 = hex_array<8>(row.at("plus0_hex"));
  const auto written = mbf::from_double(value);
  if (fits_a_double(plus0)) {
    EXPECT_EQ(hex_text(written), row.at("plus0_hex"));
  } else {
    const long double exact = exact_double_value(plus0);
    // The subtraction is done in long double so that it adds no rounding of its own at double
    // precision. The limit is relative: half a unit of the 53rd bit when exact is a power of two,
    // growing towards one unit just below the next power.
    EXPECT_LE(std::fabs(static_cast<long double>(value) - exact), std::fabs(exact) * 0x1p-53L);
    // The bytes may have lost their last three bits, but a value already rounded to a double must
    // survive writing and reading unchanged.
    EXPECT_EQ(mbf::to_double(written.data()), value);
  }

  // The csng_hex column holds either the narrowed value's bytes or, where narrowing fails, the
  // name of the error starting with ERR.
  const std::string& narrowed = row.at("csng_hex");
  if (narrowed.starts_with("ERR")) {
    EXPECT_EQ(error_number_of([&] { (void)to_single(value); }), test::error_number(narrowed));
  } else {
    const float single = to_single(value);
    EXPECT_EQ(hex_text(mbf::from_single(single)), narrowed);
    EXPECT_EQ(str_single(single), row.at("csng_str"));
  }

  double expected = 0;
  if (how == "lit") {
    expected = test::literal_value(source);
  } else if (how == "expr") {
    ASSERT_EQ(kDoubleExpressions.count(source), 1U) << "no computation for " << source;
    const auto& expression = kDoubleExpressions.at(source);
    if (expression.needs_56_bits) {
      // The text agrees; the double result is one unit of its last bit off.
      const double result = expression.compute();
      EXPECT_EQ(str_double(result), row.at("str"));
      EXPECT_NE(result, value);
      // The right side is the gap from value to its neighbour on result's side, so equality means
      // result is that neighbour. The check for inequality before it is needed: with equal values
      // both sides would be 0 and this would pass.
      EXPECT_EQ(std::fabs(result - value), std::fabs(std::nextafter(value, result) - value));
      // Leaves before the exact comparison at the end, which cannot hold for such a row.
      return;
    }
    expected = expression.compute();
  } else {
    ASSERT_EQ(how, "cvd");
    return;
  }
  EXPECT_EQ(value, expected);
  // A real whose low three bits are in use cannot be produced from a double. One tenth rounded to
  // 56 bits ends in byte 0xCD, and 0xCD & 7 is 5, so for it only the values are compared.
  if (fits_a_double(bytes)) {
    EXPECT_EQ(hex_text(mbf::from_double(expected)), row.at("mkd_hex"));
  }
}

INSTANTIATE_TEST_SUITE_P(Reference, DoubleVectors, ::testing::ValuesIn(test::vector_rows("mbf_double.tsv")));

// ---------------------------------------------------------------- layout examples

struct SingleExample {
  float value;
  mbf::Bytes4 bytes;
};

class SingleExamples : public ::testing::TestWithParam<SingleExample> {};

TEST_P(SingleExamples, BothWays) {
  const auto& [value, bytes] = GetParam();
  EXPECT_EQ(mbf::from_single(value), bytes);
  EXPECT_EQ(mbf::to_single(bytes.data()), value);
}

// In 430 the last bytes 57 89 give the mantissa 0xD7 / 256 = 215 / 256 and the exponent 0x89 -
// 0x80 = 9, so 215 / 256 * 512 = 430. The pair 1 and -1 differs only in the 0x80 bit of byte 2,
// the sign.
INSTANTIATE_TEST_SUITE_P(
    RecordLayout, SingleExamples,
    ::testing::Values(SingleExample{1.0F, {0x00, 0x00, 0x00, 0x81}}, SingleExample{-1.0F, {0x00, 0x00, 0x80, 0x81}},
                      SingleExample{0.5F, {0x00, 0x00, 0x00, 0x80}}, SingleExample{100.0F, {0x00, 0x00, 0x48, 0x87}},
                      SingleExample{430.0F, {0x00, 0x00, 0x57, 0x89}}, SingleExample{0.0F, {0x00, 0x00, 0x00, 0x00}}));

// The two top bytes are those of the 4-byte 100; the longer form only adds four low mantissa bytes
// in front.
TEST(DoubleExample, HundredBothWays) {
  const mbf::Bytes8 bytes{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x48, 0x87};
  EXPECT_EQ(mbf::from_double(100.0), bytes);
  EXPECT_EQ(mbf::to_double(bytes.data()), 100.0);
}

// ---------------------------------------------------------------- edges

TEST(SingleEdges, ExponentZeroIsZeroWhateverTheMantissa) {
  const mbf::Bytes4 negative_garbage{0xFF, 0xFF, 0xFF, 0x00};
  EXPECT_EQ(mbf::to_single(negative_garbage.data()), 0.0F);
  // Needed beside the comparison above, because -0.0F == 0.0F is true and would hide a sign taken
  // from the garbage.
  EXPECT_FALSE(std::signbit(mbf::to_single(negative_garbage.data())));
}

TEST(SingleEdges, NegativeZeroIsWrittenAsZero) { EXPECT_EQ(mbf::from_single(-0.0F), (mbf::Bytes4{0, 0, 0, 0})); }

TEST(SingleEdges, TooLargeForTheFieldIsOverflow) {
  // Floats go higher than the 4-byte real, whose largest is just under 2^127.
  for (float value : {0x1p127F, -0x1p127F, std::numeric_limits<float>::max(), std::numeric_limits<float>::infinity()}) {
    EXPECT_EQ(error_number_of([&] { (void)mbf::from_single(value); }), kOverflow) << value;
  }
  // The largest float below 2^127 has all 24 mantissa bits set. The hidden one leaves 7F in byte
  // 2, with the sign bit clear, and the exponent byte is at its maximum, FF.
  EXPECT_EQ(hex_text(mbf::from_single(std::nextafter(0x1p127F, 0.0F))), "FFFF7FFF");
}

TEST(SingleEdges, BelowTheSmallestIsZero) {
  // 2^-128 is 0.5 * 2^-127, which gives exponent byte 1, the lowest that does not mean zero. The
  // next float down has no exponent left and becomes zero without an error.
  EXPECT_EQ(hex_text(mbf::from_single(0x1p-128F)), "00000001");
  EXPECT_EQ(hex_text(mbf::from_single(std::nextafter(0x1p-128F, 0.0F))), "00000000");
  EXPECT_EQ(hex_text(mbf::from_single(std::numeric_limits<float>::denorm_min())), "00000000");
}

TEST(DoubleEdges, ExponentZeroIsZeroWhateverTheMantissa) {
  const mbf::Bytes8 garbage{0x12, 0x34, 0x56, 0x78, 0x90, 0xAB, 0xCD, 0x00};
  EXPECT_EQ(mbf::to_double(garbage.data()), 0.0);
}

TEST(DoubleEdges, OutOfRangeIsOverflowAndTinyIsZero) {
  // The 8-byte real has the same one-byte exponent as the 4-byte one, so its range also ends just
  // under 2^127, about 1.7e38, far below a double's limit.
  for (double value : {0x1p127, -1e39, 1e300, std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(error_number_of([&] { (void)mbf::from_double(value); }), kOverflow) << value;
  }
  EXPECT_EQ(hex_text(mbf::from_double(0x1p-128)), "0000000000000001");
  EXPECT_EQ(hex_text(mbf::from_double(0x1p-129)), "0000000000000000");
  EXPECT_EQ(hex_text(mbf::from_double(-1e-300)), "0000000000000000");
}

// 56 mantissa bits to 53: the three bits dropped decide, halves to even.
struct Narrowing {
  std::uint8_t low_byte;  // byte 0 of 1 + low bits, exponent 0x81
  double expected;
};

class DoubleNarrowing : public ::testing::TestWithParam<Narrowing> {};

TEST_P(DoubleNarrowing, HalvesGoToEven) {
  const mbf::Bytes8 bytes{GetParam().low_byte, 0, 0, 0, 0, 0, 0, 0x81};
  EXPECT_EQ(mbf::to_double(bytes.data()), GetParam().expected);
}

// One step of byte 0 is 2^-55 here, and a double's last bit next to 1.0 is 2^-52, or 8 steps. So
// 0x04 is exactly half a unit and falls to the even 1.0, while 0x0C is one and a half units and
// rises to two, 2^-51.
INSTANTIATE_TEST_SUITE_P(LowBits, DoubleNarrowing,
                         ::testing::Values(Narrowing{0x03, 1.0},              // below half
                                           Narrowing{0x04, 1.0},              // half, even stays
                                           Narrowing{0x05, 1.0 + 0x1p-52},    // above half
                                           Narrowing{0x0C, 1.0 + 0x1p-51},    // half, odd goes up
                                           Narrowing{0x08, 1.0 + 0x1p-52}));  // exact

TEST(DoubleEdges, LargestRealsStayWritable) {
  // Rounding all-ones up would give 2^127, beyond any field; a value read
  // from a file must be writable back.
  for (const char* hex : {"FFFFFFFFFFFF7FFF", "FFFFFFFFFFFFFFFF"}) {
    const auto bytes = hex_array<8>(hex);
    const double value = mbf::to_double(bytes.data());
    EXPECT_LT(std::fabs(value), 0x1p127);
    // The second pattern has the sign bit set as well, so both ends of the range are tried; 0
    // stands for no error raised.
    EXPECT_EQ(error_number_of([&] { (void)mbf::from_double(value); }), 0) << hex;
  }
}

// ---------------------------------------------------------------- 2 bytes

struct IntegerExample {
  std::int16_t value;
  mbf::Bytes2 bytes;
};

class IntegerExamples : public ::testing::TestWithParam<IntegerExample> {};

TEST_P(IntegerExamples, LowByteFirstBothWays) {
  const auto& [value, bytes] = GetParam();
  EXPECT_EQ(mbf::from_integer(value), bytes);
  EXPECT_EQ(mbf::to_integer(bytes.data()), value);
}

// 258 is 0x0102, so its two different bytes show the order, which 0 and -1 cannot. The last two
// are the ends of the 16-bit range.
INSTANTIATE_TEST_SUITE_P(TwosComplement, IntegerExamples,
                         ::testing::Values(IntegerExample{0, {0x00, 0x00}}, IntegerExample{1, {0x01, 0x00}},
                                           IntegerExample{258, {0x02, 0x01}}, IntegerExample{-1, {0xFF, 0xFF}},
                                           IntegerExample{32767, {0xFF, 0x7F}}, IntegerExample{-32768, {0x00, 0x80}}));

}  // namespace
}  // namespace kv
