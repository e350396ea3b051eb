#include "base/decimal_digits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <vector>

namespace kv {

char DecimalDigits::digit_at(int weight) const {
  const int index = point - 1 - weight;
  if (index < 0 || index >= static_cast<int>(digits.size())) return '0';
  return digits[static_cast<std::size_t>(index)];
}

namespace {

// How many significant digits the exact expansion of a finite, non-zero
// double has at most: a value m * 2^-k (m odd) has exactly k digits after the
// point, so the digits run from the leading one down to 10^-k.
int exact_digit_count(double magnitude) {
  int binary_exponent = 0;
  const double fraction = std::frexp(magnitude, &binary_exponent);
  // fraction * 2^53 is the whole mantissa; drop its trailing zero bits.
  auto mantissa = static_cast<unsigned long long>(std::ldexp(fraction, 53));
  int scale = binary_exponent - 53;
  while ((mantissa & 1U) == 0) {
    mantissa >>= 1;
    ++scale;
  }
  const int leading = static_cast<int>(std::floor(std::log10(magnitude)));
  const int places = scale < 0 ? -scale : 0;
  return leading + 1 + places + 2;  // +2 covers an off-by-one of log10
}

void strip_trailing_zeros(std::string& digits) {
  const auto last = digits.find_last_not_of('0');
  digits.erase(last == std::string::npos ? 0 : last + 1);
}

// "d.ddde+xx" (or "de+xx") into digits and point.
DecimalDigits from_scientific(std::string_view text, bool negative) {
  DecimalDigits number;
  number.negative = negative;
  std::size_t i = 0;
  for (; i < text.size() && text[i] != 'e'; ++i) {
    if (text[i] != '.') number.digits.push_back(text[i]);
  }
  const int exponent = i < text.size() ? std::atoi(std::string(text.substr(i + 1)).c_str()) : 0;
  strip_trailing_zeros(number.digits);
  number.point = exponent + 1;
  return number;
}

}  // namespace

DecimalDigits exact_digits(double value) {
  if (value == 0.0 || !std::isfinite(value)) return {};
  const double magnitude = std::fabs(value);
  const int count = exact_digit_count(magnitude);
  // to_chars writes every requested digit exactly (and much faster than
  // the C library's printf).
  std::vector<char> text(static_cast<std::size_t>(count) + 16);
  const auto result =
      std::to_chars(text.data(), text.data() + text.size(), magnitude, std::chars_format::scientific, count - 1);
  return from_scientific(std::string_view(text.data(), static_cast<std::size_t>(result.ptr - text.data())), value < 0);
}

DecimalDigits rounded_digits(double value, int last_weight, int significant) {
  const auto weight_of = [&](const DecimalDigits& number) { return std::max(last_weight, number.point - significant); };
  // The value correctly rounded to a few digits more than are kept, then
  // rounded half away from zero, is the exact value so rounded, unless the
  // digits beyond the kept ones lie exactly on the half ("5000"): only then
  // is the whole expansion needed. That spares the long expansion of nearly
  // every number a screen or a report shows.
  constexpr int kGuard = 4;
  // A whole number (counts, cents read as whole, zeros) is its own exact
  // expansion.
  if (std::fabs(value) < 1e15 && value == std::trunc(value) && value != 0.0) {
    char text[24];
    const auto whole = static_cast<long long>(std::fabs(value));
    const auto end = std::to_chars(text, text + sizeof text, whole).ptr;
    DecimalDigits number;
    number.negative = value < 0;
    number.digits.assign(text, end);
    number.point = static_cast<int>(end - text);
    strip_trailing_zeros(number.digits);
    round_at(number, weight_of(number));
    return number;
  }
  if (significant >= 1 && significant <= 17 && value != 0.0 && std::isfinite(value)) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific,
                                      significant + kGuard - 1);
    if (result.ec == std::errc()) {
      const std::string_view scientific(text, static_cast<std::size_t>(result.ptr - text));
      DecimalDigits number = from_scientific(scientific, value < 0);
      const int keep = number.point - weight_of(number);
      // The digits from the first one dropped, trailing zeros stripped.
      const bool on_the_half = keep >= 0 && keep < static_cast<int>(number.digits.size()) &&
                               number.digits.size() == static_cast<std::size_t>(keep) + 1 &&
                               number.digits.back() == '5';
      if (!on_the_half) {
        round_at(number, weight_of(number));
        return number;
      }
    }
  }
  DecimalDigits number = exact_digits(value);
  if (!number.is_zero()) round_at(number, weight_of(number));
  return number;
}

DecimalDigits significant_digits(double value, int significant) {
  return rounded_digits(value, std::numeric_limits<int>::min() / 2, significant);
}

void round_at(DecimalDigits& number, int last_weight) {
  const int keep = number.point - last_weight;
  if (keep >= static_cast<int>(number.digits.size())) return;
  if (keep < 0) {  // every digit lies below half a unit of the last kept place
    number.digits.clear();
    return;
  }
  const bool up = number.digits[static_cast<std::size_t>(keep)] >= '5';
  number.digits.resize(static_cast<std::size_t>(keep));
  if (up) {
    int i = keep - 1;
    for (; i >= 0; --i) {
      auto& digit = number.digits[static_cast<std::size_t>(i)];
      if (digit == '9') {
        digit = '0';
      } else {
        ++digit;
        break;
      }
    }
    if (i < 0) {
      number.digits.insert(number.digits.begin(), '1');
      ++number.point;
    }
  }
  strip_trailing_zeros(number.digits);
}

}  // namespace kv
