/*
 * Runs through the postfix items with a stack of values: a slot item pushes a reference to its
 * slot, an operator takes the top two entries and leaves its result in their place. The right
 * operand B decides whether an operator works on text or on numbers, whatever A is. Formula errors
 * come back as a Failure with the index of the item, while arithmetic without a finite result
 * leaves as a RunError exception.
 */
#include "formula/evaluator.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "base/numeric.h"
#include "base/run_error.h"
#include "formula/operators.h"

namespace kv::formula {
namespace {

constexpr int kExponentLimit = 38;

// A value on the stack: a slot's value borrowed, or a result of its own.
// The number read from it is kept once known.
struct Entry {
  // Points into the slot table, so the table must outlive the entry and stay unchanged while a
  // formula runs; null means the entry holds its own value.
  const Value* borrowed = nullptr;
  const SlotTable* table = nullptr;
  std::uint16_t slot = 0;
  Value own;
  mutable bool number_known = false;
  mutable double number = 0;

  const Value& value() const { return borrowed != nullptr ? *borrowed : own; }
  const std::string& text() const { return value().text; }
  bool is_text() const { return value().is_text; }
  double read() const {
    if (!number_known) {
      // A slot's number comes from the table, which keeps it for later formulas as well; only an
      // own value is read from its text here.
      number = borrowed != nullptr ? table->number(slot) : val(text());
      number_known = true;
    }
    return number;
  }
};

Entry result_number(double value) {
  // For example, 1E38^10 passes the exponent test, as 38 is not above the limit, but its result is
  // infinite and stops here.
  if (!std::isfinite(value)) throw RunError(kOverflow, "formula arithmetic");
  Entry e;
  e.own = Value{number_text(value), false};
  e.number_known = true;
  e.number = value;
  return e;
}

Entry result_value(Value value) {
  Entry e;
  e.own = std::move(value);
  return e;
}

// The number written after the first `mark` of the text is above 38 in
// magnitude (a number too large to read at all is too).
bool exponent_too_large(const std::string& text, char mark) {
  const std::size_t at = text.find(mark);
  if (at == std::string::npos) return false;
  try {
    // 1E38 passes and 1E39 is too large; the sign is ignored, so 1E-39 is too large as well.
    return std::fabs(val(std::string_view(text).substr(at + 1))) > kExponentLimit;
  } catch (const RunError&) {
    return true;
  }
}

bool has_large_exponent(const std::string& text) {
  return exponent_too_large(text, 'D') || exponent_too_large(text, 'E');
}

// Byte by byte as unsigned bytes; a prefix is the smaller.
int compare_texts(const std::string& a, const std::string& b) {
  const std::size_t n = std::min(a.size(), b.size());
  const int order = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
  if (order != 0) return order;
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool holds(std::uint8_t c, int order) {
  switch (c) {
    case op::kEqual:
      return order == 0;
    case op::kNotEqual:
      return order != 0;
    case op::kLess:
      return order < 0;
    case op::kGreater:
      return order > 0;
    case op::kAtMost:
      return order <= 0;
    default:  // at least
      return order >= 0;
  }
}

double power(double a, double b) {
  // pow would give infinity here and NaN in the next case, and result_number would report both as
  // an overflow; these tests give each its own error code.
  if (a == 0 && b < 0) throw RunError(kDivisionByZero, "formula power");
  if (a < 0 && b != std::trunc(b)) throw RunError(kIllegalFunctionCall, "formula power");
  return std::pow(a, b);
}

// One operator applied to A and B; Failure::None with the result in `out`.
Failure apply(std::uint8_t c, const Entry& a, const Entry& b, Entry& out) {
  // With a number as B both texts are tested, even for a comparison; with a text B neither is.
  if (!b.is_text() && (has_large_exponent(a.text()) || has_large_exponent(b.text()))) return Failure::Exponent;
  switch (c) {
    case op::kPower:
    case op::kTimes:
    case op::kAnd:
    case op::kOr: {
      if (b.is_text()) return Failure::TextOperand;
      if (c == op::kPower) {
        out = result_number(power(a.read(), b.read()));
      } else if (c == op::kTimes) {
        out = result_number(a.read() * b.read());
      } else {
        const int x = to_integer(a.read());
        const int y = to_integer(b.read());
        out = result_number(static_cast<std::int16_t>(c == op::kAnd ? (x & y) : (x | y)));
      }
      return Failure::None;
    }
    case op::kDivide:
      if (b.is_text() || b.read() == 0) return Failure::BadDivisor;
      out = result_number(a.read() / b.read());
      return Failure::None;
    case op::kPlus:
      if (b.is_text()) {
        // The result takes its kind from A: the number 12 and the text AB give "12AB", not marked
        // as text.
        out = result_value(Value{a.text() + b.text(), a.is_text()});
      } else {
        out = result_number(a.read() + b.read());
      }
      return Failure::None;
    case op::kContains:
      // Looks for A inside B, so an empty A is found in any text B.
      out = result_value(b.is_text() ? truth(b.text().find(a.text()) != std::string::npos) : Value{"0", false});
      return Failure::None;
    case op::kEqual:
    case op::kNotEqual:
    case op::kLess:
    case op::kGreater:
    case op::kAtMost:
    case op::kAtLeast: {
      int order = 0;
      if (b.is_text()) {
        order = compare_texts(a.text(), b.text());
      } else {
        const double x = a.read(), y = b.read();
        order = x < y ? -1 : (x > y ? 1 : 0);
      }
      out = result_value(truth(holds(c, order)));
      return Failure::None;
    }
    default:  // "(" or ")" cannot reach here after conversion
      return Failure::Malformed;
  }
}

}  // namespace

Outcome evaluate(const Items& postfix, const SlotTable& slots) {
  std::vector<Entry> stack;
  stack.reserve(16);
  std::size_t index = 0;
  auto fail = [&index](Failure failure) { return Outcome{Value{"0", false}, failure, index}; };
  for (; index < postfix.size(); ++index) {
    const Item& item = postfix[index];
    if (item.is_slot()) {
      if (stack.size() == kValueStackCapacity) return fail(Failure::Malformed);
      if (item.slot > slots.size()) return fail(Failure::Malformed);
      Entry e;
      e.borrowed = &slots[item.slot];
      e.table = &slots;
      e.slot = item.slot;
      stack.push_back(std::move(e));
      continue;
    }
    if (stack.size() < 2) return fail(Failure::Malformed);
    Entry result;
    // The result is formed apart from the stack because A and B are references into it; only
    // afterwards is B removed and A overwritten.
    const Failure failure = apply(item.op, stack[stack.size() - 2], stack.back(), result);
    if (failure != Failure::None) return fail(failure);
    stack.pop_back();
    stack.back() = std::move(result);
  }
  if (stack.empty()) return Outcome{};
  return Outcome{stack.back().value(), Failure::None};
}

}  // namespace kv::formula
