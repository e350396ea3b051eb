// Texts quoted for the data files others import: a JSON string and a CSV
// cell (RFC 4180), as kvdump and the night's spreadsheet files write them.
#pragma once

#include <string>

namespace kv {

// "text" with quotes, backslashes and control bytes escaped; other bytes as
// they are.
std::string json_string(const std::string& text);

// The text as it is, or quoted with its quotes doubled when it holds a
// comma, a quote or a line end.
std::string csv_cell(const std::string& text);

}  // namespace kv
