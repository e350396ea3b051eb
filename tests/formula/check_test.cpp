// The check of a formula before it is stored: the faults that fail it on
// every record, where they are, and nothing reported for a formula that
// works (or fails only on some records).
#include "formula/check.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "formula/formula.h"

namespace kv::formula {
namespace {

struct Case {
  const char* formula;
  Failure failure;  // None: no fault
  std::size_t position;
  const char* reason;
};

// "\xFE" is the byte FEh (■).
const Case kCases[] = {
    {"D5+", Failure::Malformed, 3, "operator without two operands"},
    {"+D5", Failure::Malformed, 1, "operator without two operands"},
    {"D5-", Failure::Malformed, 3, "operator without two operands"},
    {"D4**2", Failure::Malformed, 3, "operator without two operands"},
    {"(D5+1", Failure::Malformed, 1, "a ( without its )"},
    {"D5+1)", Failure::Malformed, 5, "a ) without its ("},
    {"D5\xFE"
     "1",
     Failure::Malformed, 3, "byte FEh"},
    {"D5/0", Failure::BadDivisor, 3, "divides by zero"},
    {"D5/(D6-D6)", Failure::BadDivisor, 3, "divides by zero"},
    {"D5*'X'", Failure::TextOperand, 3, "by a text"},
    {"D5+1E39*2", Failure::Exponent, 8, "exponent above 38"},
    {"D5", Failure::None, 0, ""},
    {"-D5*2", Failure::None, 0, ""},
    {"D5/(D6-D7)", Failure::None, 0, ""},  // 0 on some records only
    {"D5/D6", Failure::None, 0, ""},
    {"1/(R-3)", Failure::None, 0, ""},
    {"D1='SMITH'", Failure::None, 0, ""},
    {"(D5)", Failure::None, 0, ""},
    {"", Failure::None, 0, ""},
    {"D5+~anything", Failure::Malformed, 3, "operator without two operands"},
    {"D5~+", Failure::None, 0, ""},
};

TEST(FormulaCheck, FaultsAndWhereTheyAre) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.formula);
    const std::optional<Fault> fault = check(c.formula);
    if (c.failure == Failure::None) {
      EXPECT_FALSE(fault) << fault->reason << " at " << fault->position;
      continue;
    }
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->failure, c.failure);
    EXPECT_EQ(fault->position, c.position);
    EXPECT_NE(fault->reason.find(c.reason), std::string::npos) << fault->reason;
  }
}

// A formula of constants fails in the engine exactly when the check finds a
// fault, and for the same reason.
TEST(FormulaCheck, AgreesWithTheEngineOnFormulasOfConstants) {
  for (const char* text : {"2+", "*2", "(2", "2)",
                           "2\xFE"
                           "3",
                           "5/0", "2*'A'", "1E39*2", "2+3*4", "-2^2", "'A'+2", "2^-1*4", "((1))", "1+(2*3", "4/2",
                           "'AB'\xF0'XABY'", "2\xEF", "()"}) {
    SCOPED_TRACE(text);
    SlotTable slots;
    const Formula compiled = compile(text, slots);
    const Outcome outcome = run(compiled, slots);
    const std::optional<Fault> fault = check(text);
    EXPECT_EQ(fault.has_value(), outcome.failed());
    if (fault) {
      EXPECT_EQ(fault->failure, outcome.failure);
    }
  }
}

// With the store file's field kinds: a text field (A, or a number kept as
// text, N) on the right of a product and an undescribed field (always 0) as
// a divisor fail on every record; a text field compared does not.
TEST(FormulaCheck, FieldKindsOfTheStoreFileCount) {
  const FieldKinds kinds = [](int field) {
    switch (field) {
      case 1:
        return FieldKind::Text;
      case 2:
        return FieldKind::NumberText;
      case 3:
        return FieldKind::Integer;
      case 4:
        return FieldKind::Single;
      default:
        return FieldKind::None;
    }
  };
  const Case cases[] = {
      {"2*D1", Failure::TextOperand, 2, "by a text"},
      {"D4*D2", Failure::TextOperand, 3, "by a text"},
      {"D4/D9", Failure::BadDivisor, 3, "divides by zero"},
      {"D4/D1", Failure::BadDivisor, 3, "divides by zero"},
      {"D1*2", Failure::None, 0, ""},
      {"D1='SMITH'", Failure::None, 0, ""},
      {"'SM'\xF0"
       "D1",
       Failure::None, 0, ""},
      {"D4/D3", Failure::None, 0, ""},
      {"D3\xEF"
       "1",
       Failure::None, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    SlotTable slots;
    const std::optional<Fault> fault = check(c.formula, slots, kinds);
    EXPECT_EQ(fault ? fault->failure : Failure::None, c.failure) << (fault ? fault->reason : "");
    if (fault) {
      EXPECT_EQ(fault->position, c.position);
    }
  }
  EXPECT_FALSE(check("2*D1"));  // without the kinds every field is a number
}

TEST(FormulaCheck, OperandSlotsRunOutAcrossTheFormulasOfOneFile) {
  SlotTable slots;
  const std::string formula = "D1+D2+D3+D4+D5+D6+D7+D8+D9+D10";  // 10 operands
  for (int i = 0; i < 49; ++i) ASSERT_FALSE(check(formula, slots)) << i;
  const std::optional<Fault> fault = check(formula, slots);  // the 500th slot is the table's last
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault->failure, Failure::TooManySlots);
  EXPECT_EQ(fault->position, formula.find("D10") + 1);
}

}  // namespace
}  // namespace kv::formula
