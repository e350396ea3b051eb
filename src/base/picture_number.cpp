#include "base/picture_number.h"

#include <algorithm>
#include <cmath>

#include "base/decimal_digits.h"
#include "base/run_error.h"

namespace kv {

namespace {

constexpr int kSingleDigits = 7;
constexpr int kDoubleDigits = 16;

std::string with_commas(const std::string& whole) {
  std::string text;
  const auto size = whole.size();
  for (std::size_t i = 0; i < size; ++i) {
    if (i > 0 && (size - i) % 3 == 0) text += ',';
    text += whole[i];
  }
  return text;
}

// The digits of weights from `high` down to `low`, zeros where there are none.
std::string digit_run(const DecimalDigits& number, int high, int low) {
  std::string text;
  for (int weight = high; weight >= low; --weight) text += number.digit_at(weight);
  return text;
}

struct Signs {
  std::string before;
  std::string after;
};

// The sign follows the value as given, so a small negative value that rounds
// to nothing still shows its "-".
Signs signs_for(const NumberField& field, bool negative) {
  Signs signs;
  if (field.trailing_sign) {
    signs.after = negative ? "-" : (field.trailing_plus ? "+" : " ");
  } else if (field.leading_sign) {
    signs.before = negative ? "-" : "+";
  } else if (negative) {
    signs.before = "-";
  }
  return signs;
}

// The digits to show: the exact value rounded at `last_weight`, or at the
// last of the digits its type holds where that comes first.
DecimalDigits shown_digits(double value, int last_weight, bool is_double) {
  return rounded_digits(value, last_weight, is_double ? kDoubleDigits : kSingleDigits);
}

std::string fixed_body(const NumberField& field, double value, bool is_double) {
  const DecimalDigits number = shown_digits(value, -field.places, is_double);

  std::string whole;
  if (!number.is_zero() && number.point > 0) whole = digit_run(number, number.point - 1, 0);
  if (whole.empty() && field.whole_positions > 0) whole = "0";
  if (field.commas) whole = with_commas(whole);

  std::string text = whole;
  if (field.point) text += '.' + digit_run(number, -1, -field.places);
  return text;
}

std::string exponent_body(const NumberField& field, double value, bool is_double, bool sign_in_front) {
  // Without a "+" or trailing sign one whole position is kept for the sign.
  const int front = std::max(0, field.whole_positions - (sign_in_front ? 0 : 1));
  const int shown = front + field.places;
  const DecimalDigits exact = exact_digits(value);
  const DecimalDigits number = shown_digits(value, exact.point - shown, is_double);
  const int exponent = number.is_zero() ? 0 : number.point - front;

  const int top = exponent + front - 1;  // weight of the first digit shown
  std::string text = digit_run(number, top, exponent);
  if (field.point) text += '.' + digit_run(number, exponent - 1, exponent - field.places);
  const int magnitude = std::abs(exponent);
  text += exponent < 0 ? "E-" : "E+";
  if (magnitude < 10) text += '0';
  return text + std::to_string(magnitude);
}

}  // namespace

std::string format_number_field(const NumberField& field, double value, bool is_double) {
  if (!std::isfinite(value)) throw RunError(kOverflow, "picture number");
  const Signs signs = signs_for(field, value < 0);
  const bool sign_reserved = !field.leading_sign && !field.trailing_sign;

  const std::string digits =
      field.exponent ? exponent_body(field, value, is_double, !sign_reserved) : fixed_body(field, value, is_double);
  std::string text = signs.before + (field.dollar ? "$" : "") + digits + signs.after;
  if (field.exponent && sign_reserved && signs.before.empty()) text = ' ' + text;

  const auto width = static_cast<std::size_t>(field.width);
  if (text.size() > width) return '%' + text;
  return std::string(width - text.size(), field.star_fill ? '*' : ' ') + text;
}

}  // namespace kv
