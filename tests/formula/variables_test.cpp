// Variables R and D<n>: which operands are variables, and what a record puts
// into them by the field's type code.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "formula/formula.h"

namespace kv::formula {
namespace {

// A record of the shape the store files have: field 1 a 10-byte text,
// field 2 a number kept as text, 3 an integer, 5 a single, 6 a double.
class FakeRecord : public RecordFields {
 public:
  Field field(int number) const override {
    const auto found = fields.find(number);
    return found == fields.end() ? Field{} : found->second;
  }
  std::map<int, Field> fields{
      {1, {FieldKind::Text, "SMITH     ", 0}}, {2, {FieldKind::NumberText, " 42.5  ", 0}},
      {3, {FieldKind::Integer, {}, -7}},       {5, {FieldKind::Single, {}, 12}},
      {6, {FieldKind::Double, {}, 0.1}},       {7, {FieldKind::Single, {}, 0.1f}},
  };
};

struct Case {
  const char* formula;
  const char* result;
};

TEST(FormulaVariables, RecordFieldsByTypeCode) {
  const Case cases[] = {
      {"'SMITH'\xF0"
       "D1",
       "-1"},                // containment finds the name in the padded field
      {"D1='SMITH'", " 0"},  // equality compares the whole text, padding included
      {"D1='SMITH     '", "-1"},
      {"D1+'!'", "SMITH     !"},
      {"D5='12'", " 0"},  // a single's text is " 12"
      {"D5=12", "-1"},
      {"D5+' '", " 12 "},
      {"d5", "d5"},  // lower case is no variable
      {"d5+1", " 1"},
      {"D3*2", "-14"},
      {"D2+' '", " 42.5 "},  // a number kept as text is read, then text
      {"D2*2", " 85"},       // text reads as its number on the left
      {"2*D2", "0"},         // but cannot multiply from the right
      {"D6*10", " 1"},
      {"D7+' '", " .1 "},  // a single shows its seven digits
      {"D4", "0"},         // undescribed: type B
      {"D4+1", " 1"},
      {"D05*1", " 12"},
      {"D0+1", " 1"},   // outside 1-99: keeps its name
      {"D100+1", "0"},  // its name reads as an exponent of 100
      {"DX+1", " 1"},
      {"R*2", " 14"},     // record 7
      {"RATE+0", " 7"},   // any name beginning with R
      {"R$+1", " 1"},     // a $ makes it text: no variable
      {"1+'D1'", "1D1"},  // quoted: no variable
      {"X+1", " 1"},
  };
  FakeRecord record;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    SlotTable slots;
    const Formula f = compile(c.formula, slots);
    Variables::find(slots).refill(slots, record, 7);
    EXPECT_EQ(run(f, slots).value.text, c.result);
  }
}

TEST(FormulaVariables, TwoFormulasShareTheSlotsOfOneFileAndSeeEachRecord) {
  FakeRecord record;
  SlotTable slots;
  const Formula value = compile("D5*R", slots);
  const Formula condition = compile("D1\xD8'JONES     '", slots);
  const Variables vars = Variables::find(slots);
  EXPECT_EQ(vars.size(), 3u);
  double total = 0;
  for (int r = 1; r <= 3; ++r) {
    record.fields[5].number = r * 10;
    record.fields[1].bytes = r == 2 ? "JONES     " : "SMITH     ";
    vars.refill(slots, record, r);
    if (holds(condition, slots)) total += number(value, slots);
  }
  EXPECT_EQ(total, 10 * 1 + 30 * 3);
}

TEST(FormulaVariables, EverySlotFollowsTheRecordsWhateverRepeats) {
  // D5 and D1 twice each: every slot must show the record it was refilled
  // from, also when a field keeps its value from one record to the next.
  SlotTable slots;
  const Formula texts = compile("D5+' '+D1+D1", slots);
  const Formula numbers = compile("D5*1000+R", slots);
  const Variables vars = Variables::find(slots);
  struct Step {
    float d5;
    const char* d1;
    const char* texts;
    const char* numbers;
  };
  const Step steps[] = {
      {12, "SMITH", " 12 SMITHSMITH", " 12001"},
      {12, "SMITH", " 12 SMITHSMITH", " 12002"},
      {-7, "SMITH", "-7 SMITHSMITH", "-6997"},
      {-7, "JONES", "-7 JONESJONES", "-6996"},
      {0.1F, "JONES", " .1 JONESJONES", " 105"},
      {9999999, "JONES", " 9999999 JONESJONES", " 9999999006"},
      {1e7F, "JONES", " 1E+07 JONESJONES", " 10000000007"},
      {-2.5F, "", "-2.5 ", "-2492"},
  };
  FakeRecord record;
  int n = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.texts);
    record.fields[5].number = step.d5;
    record.fields[1].bytes = step.d1;
    vars.refill(slots, record, ++n);
    EXPECT_EQ(run(texts, slots).value.text, step.texts);
    EXPECT_EQ(run(numbers, slots).value.text, step.numbers);
  }
}

TEST(FormulaVariables, AnEmptyConditionNeverHolds) {
  SlotTable slots;
  EXPECT_FALSE(holds(compile("", slots), slots));
  EXPECT_FALSE(holds(compile("5/0", slots), slots));
  EXPECT_TRUE(holds(compile("'x'='x'", slots), slots));
}

}  // namespace
}  // namespace kv::formula
