#include "base/number_style.h"

#include <charconv>
#include <cmath>

#include "base/decimal_digits.h"
#include "base/run_error.h"

namespace kv {

namespace {

constexpr int kSingleDigits = 7;
constexpr int kDoubleDigits = 16;

std::string exponent_text(int exponent, char letter) {
  std::string text(1, letter);
  text += exponent < 0 ? '-' : '+';
  const std::string value = std::to_string(exponent < 0 ? -exponent : exponent);
  if (value.size() < 2) text += '0';
  return text + value;
}

// Plain form when both the whole digits and the places after the point fit
// in the significant digits; exponent form otherwise.
std::string style(double value, int significant, char exponent_letter) {
  // A value outside the number range cannot arise from the suite's
  // arithmetic, which stops with an overflow first.
  if (!std::isfinite(value)) throw RunError(kOverflow, "number style");

  // A whole number of at most `significant` digits is its own text (the
  // counts and record numbers of nearly every line).
  const double magnitude = std::fabs(value);
  if (magnitude < (significant == kSingleDigits ? 1e7 : 1e16) && value == std::trunc(value)) {
    if (value == 0) return " 0";
    char text[24];
    text[0] = value < 0 ? '-' : ' ';
    const auto end = std::to_chars(text + 1, text + sizeof text, static_cast<long long>(magnitude)).ptr;
    return std::string(text, end);
  }

  const DecimalDigits number = significant_digits(value, significant);
  if (number.is_zero()) return " 0";

  return styled_digits(number.negative, number.digits, number.point, significant, significant, exponent_letter);
}

}  // namespace

std::string styled_digits(bool negative, const std::string& digits, int point, int max_whole, int max_places,
                          char exponent_letter) {
  std::string text = negative ? "-" : " ";
  const int count = static_cast<int>(digits.size());
  if (point <= max_whole && count - point <= max_places) {
    if (point <= 0) {
      text += '.';
      text.append(static_cast<std::size_t>(-point), '0');
      text += digits;
    } else if (point >= count) {
      text += digits;
      text.append(static_cast<std::size_t>(point - count), '0');
    } else {
      text += digits.substr(0, static_cast<std::size_t>(point));
      text += '.';
      text += digits.substr(static_cast<std::size_t>(point));
    }
    return text;
  }

  text += digits[0];
  if (count > 1) {
    text += '.';
    text += digits.substr(1);
  }
  return text + exponent_text(point - 1, exponent_letter);
}

std::string str_single(float value) { return style(value, kSingleDigits, 'E'); }

std::string str_double(double value) { return style(value, kDoubleDigits, 'D'); }

std::string right_field(const std::string& text, int width) {
  if (width <= 0) return {};
  const auto size = static_cast<std::size_t>(width);
  const std::string padded = std::string(size, ' ') + text;
  return padded.substr(padded.size() - size);
}

}  // namespace kv
