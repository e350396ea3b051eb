// The suite's number style: the text a number takes on the screen, in logs
// and in text files, as BASIC's STR$ writes it: a sign position (space or
// "-"), up to 7 significant digits for a single (16 for a double), no
// trailing zeros, no zero before the decimal point (" .5"), exponent form
// when the digits cannot show the value (" 1E+07", " 1D+16").
#pragma once

#include <string>

namespace kv {

std::string str_single(float value);
std::string str_double(double value);

// The style's layout of a number given as its significant digits (no
// leading or trailing zeros), where the decimal point falls among them
// (`point` digits before it) and its sign: plain when at most `max_whole`
// digits stand before the point and `max_places` after it, else the
// exponent form with `exponent_letter` ("E" or "D").
std::string styled_digits(bool negative, const std::string& digits, int point, int max_whole, int max_places,
                          char exponent_letter);

// A number as an item of a screen or log line: the number style text and one
// trailing space (PRINT x;).
inline std::string print_item(float value) { return str_single(value) + " "; }

// A fixed-width number field: the last `width` characters of spaces followed
// by the number style text.
std::string right_field(const std::string& text, int width);

}  // namespace kv
