// A formula value: every operand, intermediate result and final result is a
// text with a text flag. Arithmetic reads the longest leading number of the
// text; a numeric result is written back as decimal text.
#pragma once

#include <string>

namespace kv::formula {

struct Value {
  std::string text;
  bool is_text = false;
  bool operator==(const Value&) const = default;
};

// The text of a double-precision result: a sign position (space or "-"),
// then the shortest digits that read back as the same double, in plain
// form while the whole part has at most 16 digits and the fraction at most
// 17, otherwise in exponent form with D (" 1.5D+20").
std::string number_text(double value);

// Truth values of comparisons and containment.
inline Value truth(bool holds) { return Value{holds ? "-1" : " 0", false}; }

}  // namespace kv::formula
