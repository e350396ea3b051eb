#include "formula/converter.h"

#include <vector>

#include "formula/operators.h"

namespace kv::formula {

Scanned convert(const Scanned& scanned) {
  Scanned out;
  if (scanned.failure != Failure::None) {
    out.failure = scanned.failure;
    return out;
  }
  auto fail = [&out] {
    out.items.clear();
    out.failure = Failure::Malformed;
    return out;
  };
  // The stack's bottom mark is the empty vector itself.
  std::vector<std::uint8_t> stack;
  for (const Item& item : scanned.items) {
    if (item.is_slot()) {
      out.items.push_back(item);
      continue;
    }
    const std::uint8_t c = item.op;
    if (c == op::kClose) {
      while (!stack.empty() && stack.back() != op::kOpen) {
        out.items.push_back(Item::operation(stack.back()));
        stack.pop_back();
      }
      if (stack.empty()) return fail();
      stack.pop_back();
      continue;
    }
    if (c != op::kOpen) {
      const int arriving = arriving_precedence(c);
      while (!stack.empty() && stack_precedence(stack.back()) >= arriving) {
        out.items.push_back(Item::operation(stack.back()));
        stack.pop_back();
      }
    }
    if (stack.size() == kOperatorStackCapacity) return fail();
    stack.push_back(c);
  }
  while (!stack.empty()) {
    if (stack.back() == op::kOpen) return fail();
    out.items.push_back(Item::operation(stack.back()));
    stack.pop_back();
  }
  return out;
}

}  // namespace kv::formula
