/*
 * Joins scanner, converter and evaluator: compile files the operands in the caller's slot table,
 * so run needs that same table, and a failure of either compile step comes back from each run as
 * "0".
 */
#include "formula/formula.h"

#include "base/numeric.h"
#include "formula/converter.h"
#include "formula/scanner.h"

namespace kv::formula {

Formula compile(std::string_view text, SlotTable& slots) {
  Scanned converted = convert(scan(text, slots));
  return Formula{std::move(converted.items), converted.failure};
}

Outcome run(const Formula& formula, const SlotTable& slots) {
  if (formula.failed()) return Outcome{Value{"0", false}, formula.failure};
  return evaluate(formula.postfix, slots);
}

double number(const Formula& formula, const SlotTable& slots) { return val(run(formula, slots).value.text); }

}  // namespace kv::formula
