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

// A number as an item of a screen or log line: the number style text and one
// trailing space (PRINT x;).
inline std::string print_item(float value) { return str_single(value) + " "; }

// A fixed-width number field: the last `width` characters of spaces followed
// by the number style text.
std::string right_field(const std::string& text, int width);

}  // namespace kv
