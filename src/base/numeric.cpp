#include "base/numeric.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "base/run_error.h"

namespace kv {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads characters of the number one by one, skipping blanks between them.
class NumberScanner {
 public:
  explicit NumberScanner(std::string_view text) : text_(text) {}

  char peek() {
    while (pos_ < text_.size() && is_blank(text_[pos_])) ++pos_;
    return pos_ < text_.size() ? text_[pos_] : '\0';
  }
  void take() { ++pos_; }

  std::size_t position() const { return pos_; }
  void rewind(std::size_t position) { pos_ = position; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// The single range of the suite's files: the largest 4-byte real is just
// under 2^127, the smallest 2^-128.
constexpr int kSingleMaxExponent = 127;   // frexp exponent limit, exclusive
constexpr int kSingleMinExponent = -127;  // frexp exponent of 2^-128

}  // namespace

double val(std::string_view text) {
  NumberScanner scan(text);
  std::string number;
  if (scan.peek() == '-' || scan.peek() == '+') {
    number += scan.peek();
    scan.take();
  }
  bool any_digit = false;
  while (is_digit(scan.peek())) {
    number += scan.peek();
    scan.take();
    any_digit = true;
  }
  if (scan.peek() == '.') {
    number += '.';
    scan.take();
    while (is_digit(scan.peek())) {
      number += scan.peek();
      scan.take();
      any_digit = true;
    }
  }
  if (!any_digit) return 0.0;

  const char mark = scan.peek();
  if (mark == 'E' || mark == 'e' || mark == 'D' || mark == 'd') {
    const std::size_t before = scan.position();
    scan.take();
    std::string exponent = "e";
    if (scan.peek() == '-' || scan.peek() == '+') {
      exponent += scan.peek();
      scan.take();
    }
    bool exponent_digit = false;
    while (is_digit(scan.peek())) {
      exponent += scan.peek();
      scan.take();
      exponent_digit = true;
    }
    if (exponent_digit) {
      number += exponent;
    } else {
      scan.rewind(before);  // "1E" is just 1
    }
  }

  const double value = std::strtod(number.c_str(), nullptr);
  if (!std::isfinite(value)) throw RunError(kOverflow, "number too large");
  return value;
}

std::int16_t to_integer(double value) {
  const double whole = std::nearbyint(value);  // halves to even
  if (!(whole >= -32768.0 && whole <= 32767.0)) throw RunError(kOverflow, "integer range");
  return static_cast<std::int16_t>(whole);
}

std::int64_t whole_within(double value, std::int64_t low, std::int64_t high) {
  if (!(value >= static_cast<double>(low))) return low;  // also NaN
  if (value >= static_cast<double>(high)) return high;
  return static_cast<std::int64_t>(value);
}

float to_single(double value) {
  if (!std::isfinite(value)) throw RunError(kOverflow, "single range");
  if (value == 0.0) return 0.0F;
  int exponent = 0;
  const double fraction = std::frexp(std::fabs(value), &exponent);
  // Round the mantissa to 24 bits (halves to even) before judging the range,
  // so that a value rounding up into the next binade is judged there.
  double mantissa = std::nearbyint(std::ldexp(fraction, 24));
  if (mantissa == 0x1p24) {
    mantissa = 0x1p23;
    ++exponent;
  }
  if (exponent > kSingleMaxExponent) throw RunError(kOverflow, "single range");
  if (exponent < kSingleMinExponent) return 0.0F;  // too small: zero
  const double rounded = std::ldexp(mantissa, exponent - 24);
  return static_cast<float>(value < 0 ? -rounded : rounded);
}

namespace {

std::int16_t checked16(int result) {
  if (result < -32768 || result > 32767) throw RunError(kOverflow, "integer range");
  return static_cast<std::int16_t>(result);
}

}  // namespace

std::int16_t add16(std::int16_t a, std::int16_t b) { return checked16(a + b); }
std::int16_t sub16(std::int16_t a, std::int16_t b) { return checked16(a - b); }
std::int16_t mul16(std::int16_t a, std::int16_t b) { return checked16(a * b); }

double round_to_cents(double amount) {
  // The rounding term as the 8-byte real stores it, just under one half.
  constexpr double kJustUnderHalf = 0.4999999888241291;
  return std::floor(amount * 100.0 + kJustUnderHalf) / 100.0;
}

}  // namespace kv
