// The field encodings of the register tables. A table file holds the
// register's bytes as pairs of hexadecimal digits; a register record of L
// bytes is 2·L characters of the file, and fields are addressed by their
// character positions in that record, counted from 1.
#pragma once

#include <string>
#include <string_view>

namespace kv::convert {

// Decimal digits: the characters read as a decimal number, stopping at the
// first character that is not a digit (so a trailing sign character is not
// part of the value). No digit at all gives 0.
double decimal_value(std::string_view text);

// Hexadecimal: the characters read as a hexadecimal number up to the first
// character that is not a hex digit, the way a 16-bit signed conversion
// gives it: 8000 to FFFF read as negative values (FFFF is -1). A value above
// FFFF (a six-digit count) keeps its full positive value.
double hex_value(std::string_view text);

// Name text: pairs of hex digits, one character each. A pair whose first
// digit is below 1 ends the name; a character code outside 1-255 becomes a
// space. Other characters are not rejected but run through the same
// arithmetic.
std::string decode_name(std::string_view text);

// One record of a register table. Positions beyond the record's data (a
// record past the end of the file, or a field past the register record
// length) read as the digit 0, so numbers read 0 and names read empty.
class TableRecord {
 public:
  TableRecord() = default;
  explicit TableRecord(std::string_view data) : data_(data) {}

  // Characters first..last (1-based, inclusive).
  std::string chars(int first, int last) const;
  char at(int position) const;

  double digits(int first, int last) const {
    return inside(first, last) ? decimal_value(view(first, last)) : decimal_value(chars(first, last));
  }
  double hex(int first, int last) const {
    return inside(first, last) ? hex_value(view(first, last)) : hex_value(chars(first, last));
  }
  std::string name(int first, int last) const {
    return inside(first, last) ? decode_name(view(first, last)) : decode_name(chars(first, last));
  }

 private:
  // A field wholly within the data is read where it lies, without a copy.
  bool inside(int first, int last) const {
    return first >= 1 && last >= first && static_cast<std::size_t>(last) <= data_.size();
  }
  std::string_view view(int first, int last) const {
    return data_.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1));
  }

  std::string_view data_;
};

}  // namespace kv::convert
