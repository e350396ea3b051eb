#include "formula/value.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "base/number_style.h"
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
  // Up to 16 digits before the point and 17 after it show plainly.
  return styled_digits(value < 0, digits, exponent + 1, 16, 17, 'D');
}

}  // namespace kv::formula
