// The exact decimal expansion of a binary number and its rounding to a given
// digit, halves away from zero. The number style and the picture format both
// work on these digits, so that a value is rounded once, on what it really
// holds, and never through an intermediate text.
#pragma once

#include <string>

namespace kv {

// value = (negative ? -1 : 1) * 0.d1 d2 d3 ... * 10^point
struct DecimalDigits {
  bool negative = false;
  std::string digits;  // no leading or trailing zeros; empty for zero
  int point = 0;       // the weight of the first digit is 10^(point - 1)

  bool is_zero() const { return digits.empty(); }
  // The digit of weight 10^weight, '0' where the expansion has none.
  char digit_at(int weight) const;
};

// Every digit of a finite value (a single widened to double is exact too).
DecimalDigits exact_digits(double value);

// Keeps the digits of weight 10^last_weight and above, rounding the rest half
// away from zero; a carry may add a digit in front.
void round_at(DecimalDigits& number, int last_weight);

// The exact value correctly rounded to `significant` digits.
DecimalDigits significant_digits(double value, int significant);

// The exact value rounded at the digit of weight 10^last_weight, or at its
// `significant`-th digit where that comes first (1-17 digits).
DecimalDigits rounded_digits(double value, int last_weight, int significant);

}  // namespace kv
