// The formula language as a user writes it: results of whole formulas, the
// failures that make a formula contribute 0, and the run-time errors that go
// to the job's trap instead.
#include "formula/formula.h"

#include <gtest/gtest.h>

#include <string>

#include "base/numeric.h"
#include "formula/scanner.h"
#include "support/error_number.h"

namespace kv::formula {
namespace {

Outcome evaluate_text(const std::string& text) {
  SlotTable slots;
  const Formula f = compile(text, slots);
  return run(f, slots);
}

struct Case {
  const char* formula;
  const char* text;  // the result ("0" for a failure)
  bool is_text;
  Failure failure;
};

// "\xEF" is ∩, "\xE9" Θ, "\xF0" ≡, "\xD8" ╪, "\xF3" ≤, "\xF2" ≥, "\xFE" ■.
const Case kCases[] = {
    {"2+3*4", " 14", false, Failure::None},
    {"(2+3)*4", " 20", false, Failure::None},
    {"2^3^2", " 512", false, Failure::None},
    {"10-4-3", " 3", false, Failure::None},
    {"-2^2", "-4", false, Failure::None},
    {"2^-1*4", " 2", false, Failure::None},
    {"5/0", "0", false, Failure::BadDivisor},
    {"'ABC'*2", " 0", false, Failure::None},
    {"2*'ABC'", "0", false, Failure::TextOperand},
    {"'AB'+'CD'", "ABCD", true, Failure::None},
    {"1+'CD'", "1CD", false, Failure::None},
    {"12\xEF"
     "10",
     " 8", false, Failure::None},
    {"12\xE9"
     "3",
     " 15", false, Failure::None},
    {"1E39+1", "0", false, Failure::Exponent},
    {"1+'1E39'", "11E39", false, Failure::None},
    // Beyond the table: the same rules on neighbouring cases.
    {"8/4/2", " 1", false, Failure::None},
    {"2*3^2", " 18", false, Failure::None},
    {"5--3", " 8", false, Failure::None},
    {"(7)-2", " 5", false, Failure::None},
    {" 1 2 + 3 ", " 15", false, Failure::None},
    {"1+2~+100", " 3", false, Failure::None},
    {"5/'A'", "0", false, Failure::BadDivisor},
    {"'A'^2", " 0", false, Failure::None},
    {"2^'A'", "0", false, Failure::TextOperand},
    {"3\xEF'A'", "0", false, Failure::TextOperand},
    {"3\xE9'A'", "0", false, Failure::TextOperand},
    {"1E-39*1", "-38", false, Failure::None},  // a minus is an operator even in a number
    {"'1E-39'*1", "0", false, Failure::Exponent},
    {"1D40+1", "0", false, Failure::Exponent},
    {"1E38*1", " 1D+38", false, Failure::None},
    {"1E20*1E20", " 1D+40", false, Failure::None},
    {"1E20*1E20*1", "0", false, Failure::Exponent},
    {"1E20*1E20+'X'", " 1D+40X", false, Failure::None},
    {".1+.2", " .30000000000000004", false, Failure::None},
    {"1/3", " .3333333333333333", false, Failure::None},
    {"1/8", " .125", false, Failure::None},
    {"10000000000*10000000000", " 1D+20", false, Failure::None},
    {"1/1E20", " 1D-20", false, Failure::None},
    {"12.5*2", " 25", false, Failure::None},
    {"3E2+0", " 300", false, Failure::None},
    {"A$+1", " 1", false, Failure::None},
    {"'x'+A$", "xA$", true, Failure::None},
    // Comparisons and containment give -1 or 0.
    {"2<3", "-1", false, Failure::None},
    {"3\xF3"
     "3",
     "-1", false, Failure::None},
    {"2\xF2"
     "3",
     " 0", false, Failure::None},
    {"2\xD8"
     "3",
     "-1", false, Failure::None},
    {"1+1=2", "-1", false, Failure::None},
    {"'B'\xF0'ABC'", "-1", false, Failure::None},
    {"'D'\xF0'ABC'", " 0", false, Failure::None},
    {"'1'\xF0"
     "1",
     "0", false, Failure::None},
    {"2<3\xEF"
     "1",
     " 1", false, Failure::None},
    {"1\xF0'x'\xE9"
     "0",
     "0", false, Failure::None},  // x Θ 0 first, then a number on the right
    // An empty formula is the empty text; what the language leaves open fails.
    {"", "", false, Failure::None},
    {"   ", "", false, Failure::None},
    {"(1+2", "0", false, Failure::Malformed},
    {"1+2)", "0", false, Failure::Malformed},
    {")(", "0", false, Failure::Malformed},
    {"1\xFE"
     "2",
     "0", false, Failure::Malformed},
    {"+1", "0", false, Failure::Malformed},
    {"*", "0", false, Failure::Malformed},
    {"1+", "0", false, Failure::Malformed},
    {"()", "", false, Failure::None},
};

TEST(Formula, TableOfFormulas) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.formula);
    const Outcome got = evaluate_text(c.formula);
    EXPECT_EQ(got.failure, c.failure);
    EXPECT_EQ(got.value.text, c.text);
    EXPECT_EQ(got.value.is_text, c.is_text);
  }
}

TEST(Formula, QuotesKeepSpacesAndOperatorsAsText) {
  const Outcome got = evaluate_text("'A - B'+' (x)'");
  EXPECT_EQ(got.value, (Value{"A - B (x)", true}));
}

TEST(Formula, TextComparisonIsByUnsignedBytesWithThePrefixSmaller) {
  struct Compare {
    const char* formula;
    const char* result;
  };
  const Compare cases[] = {
      {"'AB'<'ABC'", "-1"}, {"'ABC'<'AB'", " 0"},
      {"'AB'='AB '", " 0"}, {"'\x80'>'z'", "-1"},  // a byte above 7Fh sorts after every ASCII letter
      {"'10'<'9'", "-1"},                          // texts, not numbers
      {"'10'<9", " 0"},                            // a number on the right compares numbers
      {"'a'>'B'", "-1"},
  };
  for (const Compare& c : cases) {
    SCOPED_TRACE(c.formula);
    EXPECT_EQ(evaluate_text(c.formula).value.text, c.result);
  }
}

TEST(Formula, NumericResultsReadBackAsTheSameDouble) {
  for (const double v : {0.1, 1.0 / 3, 2.0 / 3 * 1e15, 123456789012345678.0, 5e-324, 1.7976931348623157e308, -0.000123,
                         9007199254740993.0, 1e16, 1e-5}) {
    SCOPED_TRACE(v);
    const std::string text = number_text(v);
    EXPECT_EQ(val(text), v);
    EXPECT_EQ(text[0] == '-', v < 0);
  }
  EXPECT_EQ(number_text(0), " 0");
  EXPECT_EQ(number_text(-2.5), "-2.5");
  EXPECT_EQ(number_text(1e16), " 1D+16");
  EXPECT_EQ(number_text(1234567890123456.0), " 1234567890123456");
}

TEST(Formula, OverflowBeyondTheExponentTestIsARunTimeError) {
  struct Trap {
    const char* formula;
    int error;
  };
  const Trap cases[] = {
      {"1E38^9", kOverflow},
      {"40000\xEF"
       "1",
       kOverflow},  // not a 16-bit integer
      {"0^-1", kDivisionByZero},
      {"(0-8)^.5", kIllegalFunctionCall},
  };
  for (const Trap& c : cases) {
    SCOPED_TRACE(c.formula);
    EXPECT_EQ(testing::error_number_of([&] { evaluate_text(c.formula); }), c.error);
  }
}

TEST(Formula, MinusBecomesAMultiplicationByTheConstantOfSlotOne) {
  SlotTable slots;
  // 10 + (-1) * 4 + (-1) * 3, slots 2, 3 and 4 for the operands.
  EXPECT_EQ(render(scan("10-4-3", slots).items), "2\xE4+1\xE4*3\xE4+1\xE4*4\xE4");
  EXPECT_EQ(slots.size(), 4u);
  EXPECT_EQ(slots[1], (Value{"-1", false}));
  EXPECT_EQ(slots[3], (Value{"4", false}));
  // A leading minus and one after an operator join nothing.
  EXPECT_EQ(render(scan("-5*-6", slots).items), "1\xE4*5\xE4*1\xE4*6\xE4");
}

TEST(Formula, EveryOperandOfAFileHasASlotUpTo500) {
  SlotTable slots;
  // 499 operands fill slots 2 to 500 across formulas.
  std::string formula = "1";
  for (int i = 1; i < 25; ++i) formula += "+1";  // 25 operands
  for (int i = 0; i < 19; ++i) EXPECT_FALSE(compile(formula, slots).failed());
  std::string rest = "1";
  for (int i = 1; i < 24; ++i) rest += "+1";  // 24 more: 2 + 19 * 25 + 24 - 1 = 500
  EXPECT_FALSE(compile(rest, slots).failed());
  EXPECT_TRUE(slots.full());
  // A minus needs no slot of its own; any further operand is one too many.
  EXPECT_FALSE(compile("-()", slots).failed());
  const Formula over = compile("2", slots);
  EXPECT_EQ(over.failure, Failure::TooManySlots);
  EXPECT_EQ(run(over, slots).value.text, "0");
  slots.clear();
  EXPECT_EQ(slots.size(), 1u);
  EXPECT_FALSE(compile("2", slots).failed());
}

}  // namespace
}  // namespace kv::formula
