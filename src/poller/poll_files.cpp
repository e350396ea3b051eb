#include "poller/poll_files.h"

#include <cctype>
#include <cstdint>

#include "frame/number_style.h"
#include "frame/numeric.h"
#include "storefiles/mbf.h"

namespace kv::poller {

std::string three_digit(int table) {
  std::string text = str_single(static_cast<float>(table + 1000));
  return text.size() <= 3 ? text : text.substr(text.size() - 3);
}

std::string table_file_stem(int table) { return (table == 34 ? "DATP" : "DAT") + three_digit(table); }

int hex_value(std::string_view text) {
  std::uint32_t value = 0;
  int digits = 0;
  for (char c : text) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else break;
    value = (value << 4) | static_cast<std::uint32_t>(d);
    ++digits;
  }
  if (digits == 0) return 0;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}

namespace {

// Hex character positions `first`-`last` (from 1) of the header data; what
// lies beyond its end is missing.
int header_hex(std::string_view data, std::size_t first, std::size_t last) {
  if (data.size() < first) return 0;
  return hex_value(data.substr(first - 1, last - first + 1));
}

std::string field(int value, int width) { return right_field(str_single(static_cast<float>(value)), width); }

}  // namespace

IndexFields fields_from_header(std::string_view data) {
  IndexFields f;
  f.table = header_hex(data, 3, 4);
  f.record_count = header_hex(data, 5, 8);
  f.group1 = header_hex(data, 9, 10);
  f.group2 = header_hex(data, 11, 12);
  f.value5 = header_hex(data, 13, 14);
  f.record_length = header_hex(data, 17, 18);
  f.byte_count = header_hex(data, 19, 22);
  return f;
}

std::string index_record_text(const IndexFields& f) {
  return field(f.table, 3) + field(f.record_count, 5) + field(f.group1, 4) + field(f.group2, 4) +
         field(f.value5, 4) + field(f.record_length, 5) + field(f.byte_count, 6) + "\n\r";
}

int index_byte_count(std::string_view record) {
  constexpr std::size_t kField7 = 3 + 5 + 4 + 4 + 4 + 5;
  if (record.size() <= kField7) return 0;
  return static_cast<int>(val(record.substr(kField7, 6)));
}

std::array<int, kPollListEntries> poll_list_entries(const char* record) {
  std::array<int, kPollListEntries> entries{};
  for (int i = 0; i < kPollListEntries; ++i) {
    entries[static_cast<std::size_t>(i)] = mbf::to_integer(reinterpret_cast<const std::uint8_t*>(record) + 10 * i);
  }
  return entries;
}

}  // namespace kv::poller
