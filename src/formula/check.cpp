#include "formula/check.h"

#include <vector>

#include "base/run_error.h"
#include "formula/converter.h"
#include "formula/evaluator.h"
#include "formula/operators.h"
#include "formula/scanner.h"

namespace kv::formula {
namespace {

// Every field of its kind with a value different for each field and each
// sample, so that only a fault of the formula itself fails both samples.
// The texts hold neither D nor E, which could read as an exponent.
class SampleRecord : public RecordFields {
 public:
  SampleRecord(int sample, const FieldKinds& kinds) : sample_(sample), kinds_(kinds) {}
  Field field(int number) const override {
    Field f;
    f.kind = kinds_ ? kinds_(number) : FieldKind::Double;
    f.number = sample_ == 0 ? 1.25 + 0.37 * number : 2.75 + 0.61 * number;
    if (f.kind == FieldKind::Integer) f.number = sample_ == 0 ? 3 + number : 11 + 2 * number;
    if (f.kind == FieldKind::Text) f.bytes = sample_ == 0 ? "sample" : "other";
    if (f.kind == FieldKind::NumberText) f.bytes = sample_ == 0 ? "17.5" : "4.25";
    return f;
  }

 private:
  int sample_;
  const FieldKinds& kinds_;
};

Fault fault_at(Failure failure, std::size_t at, std::string reason) {
  return Fault{failure, at + 1, std::move(reason)};
}

std::string malformed_reason(std::string_view text, std::size_t at) {
  if (at >= text.size()) return describe(Failure::Malformed);
  const auto c = static_cast<std::uint8_t>(text[at]);
  if (c == op::kBlock) return "the byte FEh is not allowed";
  if (c == op::kClose) return "a ) without its (";
  if (c == op::kOpen) return "a ( without its )";
  return describe(Failure::Malformed);
}

}  // namespace

std::string describe(Failure failure) {
  switch (failure) {
    case Failure::None:
      return "no fault";
    case Failure::Malformed:
      return "malformed (unbalanced parentheses, the byte FEh or an operator without two operands)";
    case Failure::TooManySlots:
      return "more than 500 operands on one store file";
    case Failure::TextOperand:
      return "multiplies, raises, ands or ors by a text";
    case Failure::BadDivisor:
      return "divides by zero or by a text";
    case Failure::Exponent:
      return "an exponent above 38";
  }
  return "unknown fault";
}

std::optional<Fault> check(std::string_view text, SlotTable& slots, const FieldKinds& kinds) {
  const Scanned scanned = scan(text, slots);
  if (scanned.failure == Failure::TooManySlots) {
    return fault_at(scanned.failure, scanned.failure_at, describe(scanned.failure));
  }
  const Scanned converted = convert(scanned);
  if (converted.failure != Failure::None) {
    return fault_at(converted.failure, converted.failure_at, malformed_reason(text, converted.failure_at));
  }
  // The operands every operator needs, counted as the evaluator takes them.
  std::size_t depth = 0;
  for (std::size_t i = 0; i < converted.items.size(); ++i) {
    if (converted.items[i].is_slot()) {
      if (++depth > kValueStackCapacity) return fault_at(Failure::Malformed, converted.at[i], "too many operands");
    } else if (depth < 2) {
      return fault_at(Failure::Malformed, converted.at[i], "an operator without two operands");
    } else {
      --depth;
    }
  }
  // The rest fails only on values: a fault is the formula's own when two
  // unlike records meet it at the same place.
  std::optional<Outcome> first;
  const Variables variables = Variables::find(slots);
  for (int sample = 0; sample < 2; ++sample) {
    variables.refill(slots, SampleRecord(sample, kinds), 3 + 4 * sample);
    Outcome outcome;
    try {
      outcome = evaluate(converted.items, slots);
    } catch (const RunError&) {
      return std::nullopt;  // an overflow of these values: the records decide
    }
    if (!outcome.failed()) return std::nullopt;
    if (first && (first->failure != outcome.failure || first->failed_item != outcome.failed_item)) return std::nullopt;
    first = outcome;
  }
  return fault_at(first->failure, converted.at[first->failed_item], describe(first->failure));
}

}  // namespace kv::formula
