/*
 * Turns description text into DayLine records in one pass and offers the helpers that later read
 * single items. parse_day_lines carries the current section forward and stamps it on each key
 * line, so a header yields no record of its own. Items stay text until a caller asks for a number.
 * Format errors go through day_error, which needs the line number filled in first.
 */
#include "regsim/store_day_text.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <sstream>
#include <stdexcept>

namespace kv::regsim {
namespace {

std::string trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

// Rejoining the words with one blank makes "Net   SALES" and "net sales" the same key.
std::string normal_key(const std::string& key) {
  std::string out;
  for (const auto& word : day_words(key)) {
    if (!out.empty()) out += ' ';
    for (char c : word) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

}  // namespace

void day_error(const DayLine& line, const std::string& what) {
  throw std::invalid_argument("store day line " + std::to_string(line.number) + ": " + what);
}

std::vector<std::string> day_words(const std::string& item) {
  std::istringstream in(item);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::vector<DayLine> parse_day_lines(const std::string& text) {
  std::vector<DayLine> lines;
  std::istringstream in(text);
  std::string section;
  int number = 0;
  for (std::string raw; std::getline(in, raw);) {
    ++number;
    const std::string content = trim(raw.substr(0, raw.find('#')));
    if (content.empty()) continue;
    DayLine line;
    line.number = number;
    if (content.front() == '[') {
      // A lone "[" fails here too, so the length minus 2 below cannot wrap around.
      if (content.back() != ']') day_error(line, "a section header ends with ]");
      section = normal_key(content.substr(1, content.size() - 2));
      continue;
    }
    const auto equals = content.find('=');
    if (equals == std::string::npos) day_error(line, "expected key = value");
    if (section.empty()) day_error(line, "a line before the first [section]");
    line.section = section;
    line.key = normal_key(content.substr(0, equals));
    std::istringstream items(content.substr(equals + 1));
    // "1,,2" gives three items with an empty one in the middle, but a trailing comma adds none and
    // an empty value leaves the list empty.
    for (std::string item; std::getline(items, item, ',');) line.items.push_back(trim(item));
    lines.push_back(std::move(line));
  }
  return lines;
}

double day_number_item(const DayLine& line, const std::string& item) {
  double value = 0;
  const char* end = item.data() + item.size();
  const auto [ptr, ec] = std::from_chars(item.data(), end, value);
  // The end check refuses "12abc", where only the front is a number; the finite check refuses
  // "inf" and "nan".
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) day_error(line, "not a number: \"" + item + "\"");
  return value;
}

int day_integer_item(const DayLine& line, const std::string& item) {
  const double value = day_number_item(line, item);
  // The limit keeps the cast within int; "4.0" passes as 4, "4.5" does not.
  if (value != std::floor(value) || std::fabs(value) > 1e9) day_error(line, "not a whole number: \"" + item + "\"");
  return static_cast<int>(value);
}

}  // namespace kv::regsim
