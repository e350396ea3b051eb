// One number field of a picture and the text a value takes in it.
#pragma once

#include <string>

namespace kv {

struct NumberField {
  int width = 0;               // characters the field covers in the picture
  int whole_positions = 0;     // "#", "," and the "**" / "$$" positions before the point
  int places = 0;              // "#" after the point
  bool point = false;          // "." present
  bool commas = false;         // "," among the whole positions
  bool star_fill = false;      // "**": leading spaces become "*"
  bool dollar = false;         // "$$": a "$" right before the digits
  bool leading_sign = false;   // "+" in front: "+" or "-" before the digits
  bool trailing_sign = false;  // "-" or "+" after the field
  bool trailing_plus = false;  // the trailing sign is "+" (shows "+" for positives)
  bool exponent = false;       // "^^^^": exponent form E+nn
};

// Appends the value rounded to the digits the field shows, and to the 7
// significant digits of a single or the 16 of a double, right-aligned in the
// field; a text too wide for the field is given in full behind a "%".
void append_number_field(std::string& out, const NumberField& field, double value, bool is_double);

}  // namespace kv
