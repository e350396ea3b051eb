// Binary number fields of the store files: 2-byte little-endian integers and
// 4-byte / 8-byte reals in Microsoft Binary Format (exponent in the last
// byte, sign in the top bit of the byte before it, implied leading 1).
#pragma once

#include <array>
#include <cstdint>

namespace kv::mbf {

using Bytes4 = std::array<std::uint8_t, 4>;
using Bytes8 = std::array<std::uint8_t, 8>;
using Bytes2 = std::array<std::uint8_t, 2>;

// Exact conversions. An exponent byte of 0 reads as 0 whatever the other
// bytes hold. A value too large for the format is RunError(6); one too small
// to represent becomes 0.
Bytes4 from_single(float value);
float to_single(const std::uint8_t* bytes);
Bytes8 from_double(double value);
// The 55-bit mantissa is rounded to the nearest double (ties to even).
double to_double(const std::uint8_t* bytes);

Bytes2 from_integer(std::int16_t value);
std::int16_t to_integer(const std::uint8_t* bytes);

}  // namespace kv::mbf
