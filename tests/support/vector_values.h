// Reading the values of the reference vectors: bytes written in hex, the
// "ERR n" column, and number literals typed as the interpreter types them.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kv::test {

std::vector<std::uint8_t> hex_bytes(std::string_view hex);
template <std::size_t N>
std::array<std::uint8_t, N> hex_array(std::string_view hex) {
  const auto bytes = hex_bytes(hex);
  std::array<std::uint8_t, N> out{};
  if (bytes.size() != N) throw std::invalid_argument("wrong byte count: " + std::string(hex));
  for (std::size_t i = 0; i < N; ++i) out[i] = bytes[i];
  return out;
}
template <std::size_t N>
std::string hex_text(const std::array<std::uint8_t, N>& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (auto b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 0xF];
  }
  return text;
}

// "ERR 6 " -> 6; an empty field -> 0.
int error_number(std::string_view field);

// True when the text is a plain number literal (digits, point, exponent,
// optional "#" or "!" type mark), not an expression or a byte dump.
bool is_number_literal(std::string_view source);

// The value a number literal has: a double when it ends in "#", has a "D"
// exponent or more than 7 digits; otherwise a single (given widened).
double literal_value(std::string_view source);

}  // namespace kv::test
