#include "formula/value.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "base/run_error.h"

namespace kv::formula {

std::string number_text(double value) {
  if (!std::isfinite(value)) throw RunError(kOverflow, "formula result");
  if (value == 0) return " 0";
  char buffer[40];
  // Scientific form of the shortest round trip: d.ddddde±x
  const auto done = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
  const std::string_view sci(buffer, static_cast<std::size_t>(done.ptr - buffer));
  const std::size_t e = sci.find('e');
  std::string digits(1, sci[0]);
  if (e > 1) digits.append(sci.substr(2, e - 2));
  const int exponent = std::atoi(std::string(sci.substr(e + 1)).c_str());
  const int count = static_cast<int>(digits.size());
  const int point = exponent + 1;  // digits before the decimal point

  std::string text = value < 0 ? "-" : " ";
  if (point <= 16 && count - point <= 17) {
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
  text += 'D';
  text += exponent < 0 ? '-' : '+';
  const int magnitude = exponent < 0 ? -exponent : exponent;
  if (magnitude < 10) text += '0';
  text += std::to_string(magnitude);
  return text;
}

}  // namespace kv::formula
