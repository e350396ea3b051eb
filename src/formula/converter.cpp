/*
 * Turns infix items into postfix with one operator stack: operands go straight to the output, and
 * an operator waits until one that binds no tighter, a closing parenthesis or the end releases it.
 * For A+B*C the "*" (5) arrives above the waiting "+" (4), so the end releases "*" first and gives
 * A B C * +.
 */
#include "formula/converter.h"

#include <vector>

#include "formula/operators.h"

namespace kv::formula {

Scanned convert(const Scanned& scanned) {
  Scanned out;
  if (scanned.failure != Failure::None) {
    out.failure = scanned.failure;
    out.failure_at = scanned.failure_at;
    return out;
  }
  auto fail = [&out](std::size_t at) {
    // Partial output is dropped, so a form failed here carries no items that could be run.
    out.items.clear();
    out.at.clear();
    out.failure = Failure::Malformed;
    out.failure_at = at;
    return out;
  };
  // Each item keeps where it came from, whatever its place in the output.
  const auto at_of = [&scanned](std::size_t i) { return i < scanned.at.size() ? scanned.at[i] : 0; };
  struct Waiting {
    std::uint8_t op;
    std::size_t at;
  };
  // The stack's bottom mark is the empty vector itself.
  std::vector<Waiting> stack;
  auto pop_to_output = [&] {
    out.items.push_back(Item::operation(stack.back().op));
    out.at.push_back(stack.back().at);
    stack.pop_back();
  };
  for (std::size_t i = 0; i < scanned.items.size(); ++i) {
    const Item& item = scanned.items[i];
    if (item.is_slot()) {
      out.items.push_back(item);
      out.at.push_back(at_of(i));
      continue;
    }
    const std::uint8_t c = item.op;
    if (c == op::kClose) {
      while (!stack.empty() && stack.back().op != op::kOpen) pop_to_output();
      if (stack.empty()) return fail(at_of(i));
      stack.pop_back();
      continue;
    }
    if (c != op::kOpen) {
      // Equal precedence releases the waiting operator, so A/B*C divides first.
      const int arriving = arriving_precedence(c);
      while (!stack.empty() && stack_precedence(stack.back().op) >= arriving) pop_to_output();
    }
    if (stack.size() == kOperatorStackCapacity) return fail(at_of(i));
    stack.push_back({c, at_of(i)});
  }
  while (!stack.empty()) {
    if (stack.back().op == op::kOpen) return fail(stack.back().at);
    pop_to_output();
  }
  return out;
}

}  // namespace kv::formula
