/*
 * Decodes the text cells of the reference vectors into bytes, error numbers and doubles.
 * Odd-length hex and a non-empty error field without "ERR " throw std::invalid_argument.
 * literal_value does not check the form of its text; is_number_literal is the test for that.
 */
#include "support/vector_values.h"

#include <cctype>
#include <stdexcept>

#include "base/numeric.h"

namespace kv::test {

std::vector<std::uint8_t> hex_bytes(std::string_view hex) {
  if (hex.size() % 2 != 0) throw std::invalid_argument("odd hex: " + std::string(hex));
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return bytes;
}

int error_number(std::string_view field) {
  if (field.empty()) return 0;
  if (!field.starts_with("ERR ")) throw std::invalid_argument("not an error: " + std::string(field));
  // stoi stops at the first character after the digits, so padding after the number does no harm.
  return std::stoi(std::string(field.substr(4)));
}

// One pass over the characters. An exponent letter needs a digit before it and may come once, a
// sign stands only at the start or right after that letter, and a type mark only at the end. So
// "-1.5E+3" passes, while "E5", "1+2" and a lone "." do not.
bool is_number_literal(std::string_view source) {
  if (source.empty()) return false;
  bool digit = false;
  bool exponent = false;
  for (std::size_t i = 0; i < source.size(); ++i) {
    const char c = source[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      digit = true;
    } else if ((c == '#' || c == '!') && i + 1 == source.size()) {
    } else if ((c == 'E' || c == 'D') && digit && !exponent) {
      exponent = true;
    } else if ((c == '+' || c == '-') && (i == 0 || source[i - 1] == 'E' || source[i - 1] == 'D')) {
    } else if (c == '.' && !exponent) {
    } else {
      return false;
    }
  }
  return digit;
}

double literal_value(std::string_view source) {
  // "0.00123" counts 3 and "12345678" counts 8, which makes the latter a double unless a "!"
  // follows.
  int digits = 0;  // significant ones: leading zeros do not count
  for (char c : source) {
    if (c == 'E' || c == 'D') break;
    if (std::isdigit(static_cast<unsigned char>(c)) && (digits > 0 || c != '0')) ++digits;
  }
  const bool is_double =
      source.ends_with('#') || source.find('D') != std::string_view::npos || (digits > 7 && !source.ends_with('!'));
  const double value = kv::val(source);
  return is_double ? value : static_cast<double>(kv::to_single(value));
}

}  // namespace kv::test
