/*
 * Tells operator bytes from operand bytes for the scanner and ranks the operators for the
 * converter, where a higher number binds tighter.
 */
#include "formula/operators.h"

namespace kv::formula {

bool is_operator_byte(std::uint8_t c) {
  switch (c) {
    case op::kContains:
    case op::kOr:
    case op::kAnd:
    case op::kEqual:
    case op::kNotEqual:
    case op::kLess:
    case op::kGreater:
    case op::kAtMost:
    case op::kAtLeast:
    case op::kPlus:
    case op::kTimes:
    case op::kDivide:
    case op::kPower:
    case op::kMinus:
    case op::kOpen:
    case op::kClose:
    case op::kBlock:
      return true;
    default:
      return false;
  }
}

int stack_precedence(std::uint8_t c) {
  switch (c) {
    case op::kOpen:
      // Lower than any arriving operator, so the release of waiting operators stops at an open
      // parenthesis.
      return -1;
    case op::kContains:
      return 0;
    case op::kOr:
      return 1;
    case op::kAnd:
      return 2;
    case op::kPlus:
      return 4;
    case op::kTimes:
    case op::kDivide:
      return 5;
    case op::kPower:
      return 6;
    default:  // the comparisons
      return 3;
  }
}

// In A^B^C the second "^" arrives with 7 against 6 on the stack, so the first waits and B^C is
// computed first.
int arriving_precedence(std::uint8_t c) { return c == op::kPower ? 7 : stack_precedence(c); }

}  // namespace kv::formula
