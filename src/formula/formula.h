// The formula engine of the internal totals: a formula text is compiled
// once per store file (scanned into the shared slot table, then converted
// to postfix order) and evaluated once per record.
//
//   SlotTable slots;                       // one per store file
//   Formula value = compile("D4*2", slots);
//   Formula condition = compile("D1='X'", slots);
//   Variables vars = Variables::find(slots);
//   for each record: vars.refill(slots, record, n);
//                    if (holds(condition, slots)) total += number(value, slots);
#pragma once

#include <string_view>

#include "formula/evaluator.h"
#include "formula/failure.h"
#include "formula/items.h"
#include "formula/slot_table.h"
#include "formula/variables.h"

namespace kv::formula {

struct Formula {
  Items postfix;
  Failure failure = Failure::None;  // a failed formula gives "0" every time
  bool failed() const { return failure != Failure::None; }
};

Formula compile(std::string_view text, SlotTable& slots);

// The result of a compiled formula for the current slot values.
Outcome run(const Formula& formula, const SlotTable& slots);
// The number read from the result (0 for a failed formula); a condition
// holds when it is not 0.
double number(const Formula& formula, const SlotTable& slots);
inline bool holds(const Formula& formula, const SlotTable& slots) { return number(formula, slots) != 0; }

}  // namespace kv::formula
