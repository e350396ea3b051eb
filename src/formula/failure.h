// Why a formula failed. A failed formula is silent: the caller takes "0" as
// its result. The numbered failures are the formula errors; Malformed covers
// what the language leaves undefined (unbalanced parentheses, the byte FEh,
// an operator without two operands), which fails the formula the same way.
#pragma once

#include <cstdint>

namespace kv::formula {

enum class Failure : std::uint8_t {
  None = 0,
  Malformed = 1,
  TooManySlots = 2,  // scanner: more than 500 slots for one store file
  TextOperand = 3,   // "^", "*", "∩", "Θ" with a text right operand
  BadDivisor = 4,    // "/" with a zero or text right operand
  Exponent = 5,      // an exponent above 38 in magnitude, right operand not text
};

}  // namespace kv::formula
