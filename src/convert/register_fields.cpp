#include "convert/register_fields.h"

#include <algorithm>

namespace kv::convert {
namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

constexpr long long kLargestHex = 1LL << 52;

}  // namespace

double decimal_value(std::string_view text) {
  double value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
  }
  return value;
}

double hex_value(std::string_view text) {
  long long value = 0;
  for (char c : text) {
    const int digit = hex_digit(c);
    if (digit < 0) break;
    // Held below 2^52 so that a run of digits cannot overflow; the fields
    // are at most six digits wide.
    value = std::min(value * 16 + digit, kLargestHex);
  }
  if (value >= 0x8000 && value <= 0xFFFF) value -= 0x10000;
  return static_cast<double>(value);
}

std::string decode_name(std::string_view text) {
  std::string name;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    int high = static_cast<unsigned char>(text[i]) - 48;
    if (high < 1) break;
    if (high > 9) high -= 7;
    // A lone last digit counts as a pair ending in 0.
    int low = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) - 48 : 0;
    if (low > 9) low -= 7;
    int code = 16 * high + low;
    if (code > 255 || code < 1) code = 32;
    name.push_back(static_cast<char>(code));
  }
  return name;
}

char TableRecord::at(int position) const {
  if (position < 1 || static_cast<std::size_t>(position) > data_.size()) return '0';
  return data_[position - 1];
}

std::string TableRecord::chars(int first, int last) const {
  std::string text;
  if (last < first) return text;
  text.reserve(static_cast<std::size_t>(last - first + 1));
  // Positions before the data, then the data's own run, then those past it.
  const int size = static_cast<int>(data_.size());
  if (first < 1) text.append(static_cast<std::size_t>(std::min(last, 0) - first + 1), '0');
  const int own_first = std::max(first, 1), own_last = std::min(last, size);
  if (own_first <= own_last) text.append(view(own_first, own_last));
  if (last > size) text.append(static_cast<std::size_t>(last - std::max(first - 1, size)), '0');
  return text;
}

}  // namespace kv::convert
