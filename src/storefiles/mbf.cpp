#include "storefiles/mbf.h"

#include <cmath>

#include "base/run_error.h"

namespace kv::mbf {

namespace {

constexpr int kExponentBias = 128;
constexpr std::uint8_t kSignBit = 0x80;

// Splits a finite non-zero magnitude into an exponent byte and a mantissa of
// `bits` bits with its leading 1 (value = mantissa / 2^bits * 2^(e - 128)).
// Returns false for a value too small for the format.
bool split(double magnitude, int bits, int& exponent_byte, std::uint64_t& mantissa) {
  int exponent = 0;
  const double fraction = std::frexp(magnitude, &exponent);
  exponent_byte = exponent + kExponentBias;
  if (exponent_byte > 255) throw RunError(kOverflow, "real too large for its field");
  if (exponent_byte < 1) return false;
  mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, bits));  // exact: bits >= 24/53
  return true;
}

}  // namespace

Bytes4 from_single(float value) {
  Bytes4 bytes{};
  if (!std::isfinite(value)) throw RunError(kOverflow, "real too large for its field");
  if (value == 0.0F) return bytes;
  int exponent_byte = 0;
  std::uint64_t mantissa = 0;
  if (!split(std::fabs(static_cast<double>(value)), 24, exponent_byte, mantissa)) return bytes;
  bytes[0] = static_cast<std::uint8_t>(mantissa);
  bytes[1] = static_cast<std::uint8_t>(mantissa >> 8);
  bytes[2] = static_cast<std::uint8_t>((mantissa >> 16) & 0x7F);
  if (value < 0) bytes[2] |= kSignBit;
  bytes[3] = static_cast<std::uint8_t>(exponent_byte);
  return bytes;
}

float to_single(const std::uint8_t* bytes) {
  const int exponent_byte = bytes[3];
  if (exponent_byte == 0) return 0.0F;
  const std::uint32_t mantissa = 0x800000U | static_cast<std::uint32_t>(bytes[2] & 0x7F) << 16 |
                                 static_cast<std::uint32_t>(bytes[1]) << 8 | bytes[0];
  // Exact except for the two lowest exponents, which a float holds only with
  // fewer mantissa bits.
  const double magnitude = std::ldexp(static_cast<double>(mantissa), exponent_byte - kExponentBias - 24);
  return static_cast<float>((bytes[2] & kSignBit) != 0 ? -magnitude : magnitude);
}

Bytes8 from_double(double value) {
  Bytes8 bytes{};
  if (!std::isfinite(value)) throw RunError(kOverflow, "real too large for its field");
  if (value == 0.0) return bytes;
  int exponent_byte = 0;
  std::uint64_t mantissa = 0;
  if (!split(std::fabs(value), 56, exponent_byte, mantissa)) return bytes;
  for (int i = 0; i < 6; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(mantissa >> (8 * i));
  bytes[6] = static_cast<std::uint8_t>((mantissa >> 48) & 0x7F);
  if (value < 0) bytes[6] |= kSignBit;
  bytes[7] = static_cast<std::uint8_t>(exponent_byte);
  return bytes;
}

double to_double(const std::uint8_t* bytes) {
  const int exponent_byte = bytes[7];
  if (exponent_byte == 0) return 0.0;
  std::uint64_t mantissa = 1ULL << 55 | static_cast<std::uint64_t>(bytes[6] & 0x7F) << 48;
  for (int i = 0; i < 6; ++i) mantissa |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);

  // 56 mantissa bits to the 53 of a double, halves to even.
  std::uint64_t rounded = mantissa >> 3;
  const std::uint64_t dropped = mantissa & 7U;
  if (dropped > 4 || (dropped == 4 && (rounded & 1U) != 0)) ++rounded;
  // Rounding the very largest reals up would give 2^127, which no field can
  // hold; they are cut instead so that a value read can be written back.
  if (rounded == 1ULL << 53 && exponent_byte == 255) rounded = mantissa >> 3;

  const double magnitude = std::ldexp(static_cast<double>(rounded), exponent_byte - kExponentBias - 53);
  return (bytes[6] & kSignBit) != 0 ? -magnitude : magnitude;
}

Bytes2 from_integer(std::int16_t value) {
  const auto bits = static_cast<std::uint16_t>(value);
  return {static_cast<std::uint8_t>(bits & 0xFF), static_cast<std::uint8_t>(bits >> 8)};
}

std::int16_t to_integer(const std::uint8_t* bytes) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8));
}

}  // namespace kv::mbf
