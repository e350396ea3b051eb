// The evaluator: computes a postfix formula against the current slot
// values. Formula errors are silent: the result is then "0". An arithmetic
// overflow that the exponent test does not foresee is a RunError(6) for
// the job's trap, as are 0 raised to a negative power (11) and a negative
// number raised to a fraction (5).
#pragma once

#include "formula/failure.h"
#include "formula/items.h"
#include "formula/slot_table.h"
#include "formula/value.h"

namespace kv::formula {

constexpr std::size_t kValueStackCapacity = 100;

struct Outcome {
  Value value;  // "0" when the formula failed
  Failure failure = Failure::None;
  std::size_t failed_item = 0;  // the postfix item at which it failed
  bool failed() const { return failure != Failure::None; }
};

Outcome evaluate(const Items& postfix, const SlotTable& slots);

}  // namespace kv::formula
