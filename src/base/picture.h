// The picture format of formatted screen, report and log lines (PRINT
// USING): "#" runs are number fields right-aligned in that many positions,
// "," among them asks for thousands separators, "." places the decimal point
// (the value is rounded to the digits shown), a run from "\" to "\" is a text
// field exactly as wide as the run, every other character stands as it is.
// A number too wide for its field is printed in full after a "%".
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kv {

// One value for a field of the picture: a single, a double or a text.
using PictureArg = std::variant<float, double, std::string>;

// Formats the values into the picture. When there are more values than
// fields the picture is used again from its start, as PRINT USING does.
std::string format_picture(std::string_view picture, const std::vector<PictureArg>& args);

}  // namespace kv
