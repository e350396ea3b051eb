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
// The whole part of `value` (towards zero, as a plain conversion takes it)
// held to [low, high]; NaN gives `low`. A number read from a file can be
// anything, and converting one outside the target type is undefined.
std::int64_t whole_within(double value, std::int64_t low, std::int64_t high);
template <class Int>
Int whole_within(double value, Int low, Int high) {
  return static_cast<Int>(whole_within(value, static_cast<std::int64_t>(low), static_cast<std::int64_t>(high)));
}

// Rounds to the nearest single; beyond the single range is RunError(6).
float to_single(double value);

// 16-bit arithmetic that overflows as error 6.
std::int16_t add16(std::int16_t a, std::int16_t b);
std::int16_t sub16(std::int16_t a, std::int16_t b);
std::int16_t mul16(std::int16_t a, std::int16_t b);

// Money rounded to whole cents with a rounding term just under one half:
// floor(amount * 100 + 0.4999999888241291) / 100, so that an exact half cent
// goes down (0.125 -> 0.12, -0.125 -> -0.13).
double round_to_cents(double amount);

}  // namespace kv
