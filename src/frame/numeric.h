// Number helpers every job shares.
#pragma once

#include <cstdint>
#include <string_view>

namespace kv {

// The value of the longest leading number in a text, as BASIC's VAL reads
// it: leading blanks skipped, optional sign, digits with an optional decimal
// point, an optional exponent (E or D); blanks inside the number are skipped
// too. No number gives 0.
double val(std::string_view text);

// Rounds to a whole number with halves to the even neighbour (CINT).
// Outside -32768..32767 is RunError(6).
std::int16_t to_integer(double value);
// Rounds to the nearest single; beyond the single range is RunError(6).
float to_single(double value);

// 16-bit arithmetic that overflows as error 6.
std::int16_t add16(std::int16_t a, std::int16_t b);
std::int16_t sub16(std::int16_t a, std::int16_t b);
std::int16_t mul16(std::int16_t a, std::int16_t b);

}  // namespace kv
