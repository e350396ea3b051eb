// The line structure of a store day description: "[section]" headers and
// "key = value" lines whose values are comma-separated items; "#" starts a
// comment, blank lines are ignored.
#pragma once

#include <string>
#include <vector>

namespace kv::regsim {

struct DayLine {
  int number = 0;  // line number in the text, for messages
  std::string section;
  std::string key;                 // lower case, inner blanks kept single
  std::vector<std::string> items;  // the value split at commas, trimmed
};

// Throws std::invalid_argument naming the line for a line that is neither a
// section header nor "key = value", or a key before any section.
std::vector<DayLine> parse_day_lines(const std::string& text);

[[noreturn]] void day_error(const DayLine& line, const std::string& what);

// Numbers of an item: a decimal number (money with up to three decimals).
double day_number_item(const DayLine& line, const std::string& item);
int day_integer_item(const DayLine& line, const std::string& item);
// An item of words separated by blanks.
std::vector<std::string> day_words(const std::string& item);

}  // namespace kv::regsim
