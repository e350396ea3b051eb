#include "base/picture_number.h"

#include <algorithm>
#include <cmath>

#include "base/decimal_digits.h"
#include "base/run_error.h"

namespace kv {

namespace {

constexpr int kSingleDigits = 7;
constexpr int kDoubleDigits = 16;

// The digits of weights from `high` down to `low`, zeros where there are none.
void append_digit_run(std::string& out, const DecimalDigits& number, int high, int low) {
  for (int weight = high; weight >= low; --weight) out += number.digit_at(weight);
}

// The digits to show: the exact value rounded at `last_weight`, or at the
// last of the digits its type holds where that comes first.
DecimalDigits shown_digits(double value, int last_weight, bool is_double) {
  return rounded_digits(value, last_weight, is_double ? kDoubleDigits : kSingleDigits);
}

void append_fixed_body(std::string& out, const NumberField& field, double value, bool is_double) {
  const DecimalDigits number = shown_digits(value, -field.places, is_double);
  if (!number.is_zero() && number.point > 0) {
    // Whole digits of weights point-1 down to 0, a "," before each group of
    // three but the first.
    for (int weight = number.point - 1; weight >= 0; --weight) {
      if (field.commas && weight < number.point - 1 && (weight + 1) % 3 == 0) out += ',';
      out += number.digit_at(weight);
    }
  } else if (field.whole_positions > 0) {
    out += '0';
  }
  if (field.point) {
    out += '.';
    append_digit_run(out, number, -1, -field.places);
  }
}

void append_exponent_body(std::string& out, const NumberField& field, double value, bool is_double,
                          bool sign_in_front) {
  // Without a "+" or trailing sign one whole position is kept for the sign.
  const int front = std::max(0, field.whole_positions - (sign_in_front ? 0 : 1));
  const int shown = front + field.places;
  const DecimalDigits exact = exact_digits(value);
  const DecimalDigits number = shown_digits(value, exact.point - shown, is_double);
  const int exponent = number.is_zero() ? 0 : number.point - front;

  const int top = exponent + front - 1;  // weight of the first digit shown
  append_digit_run(out, number, top, exponent);
  if (field.point) {
    out += '.';
    append_digit_run(out, number, exponent - 1, exponent - field.places);
  }
  const int magnitude = std::abs(exponent);
  out += exponent < 0 ? "E-" : "E+";
  if (magnitude < 10) out += '0';
  out += std::to_string(magnitude);
}

}  // namespace

void append_number_field(std::string& out, const NumberField& field, double value, bool is_double) {
  if (!std::isfinite(value)) throw RunError(kOverflow, "picture number");
  // The sign follows the value as given, so a small negative value that
  // rounds to nothing still shows its "-".
  const bool negative = value < 0;
  const bool sign_reserved = !field.leading_sign && !field.trailing_sign;
  const std::size_t start = out.size();

  if (field.exponent && sign_reserved && !negative) out += ' ';
  if (!field.trailing_sign) {
    if (field.leading_sign) {
      out += negative ? '-' : '+';
    } else if (negative) {
      out += '-';
    }
  }
  if (field.dollar) out += '$';
  if (field.exponent) {
    append_exponent_body(out, field, value, is_double, !sign_reserved);
  } else {
    append_fixed_body(out, field, value, is_double);
  }
  if (field.trailing_sign) out += negative ? '-' : (field.trailing_plus ? '+' : ' ');

  const auto width = static_cast<std::size_t>(field.width);
  const std::size_t length = out.size() - start;
  if (length > width) {
    out.insert(start, 1, '%');
  } else {
    out.insert(start, width - length, field.star_fill ? '*' : ' ');
  }
}

}  // namespace kv
