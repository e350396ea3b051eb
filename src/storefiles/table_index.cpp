/*
 * Turns the fixed-width text of the table index into entries and back, and judges whether an index
 * can be used. The parser, the writer and both checks walk the same column widths, so a change to
 * kWidths moves them all together. The checks differ in strictness: index_complete takes plain
 * whole numbers, while index_problem also takes decimal points and exponents, and says what is
 * wrong. TableIndex::lookup runs neither check and relies on parse_index_record to bound the
 * numbers it reads.
 */
#include "storefiles/table_index.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <utility>

#include "base/number_style.h"
#include "base/numeric.h"
#include "base/run_error.h"

namespace kv::storefiles {
namespace {

// The widths add up to 31; with LF CR that makes the 33 bytes of kIndexRecordLength, so the two
// must change together.
constexpr std::array<int, 7> kWidths = {3, 5, 4, 4, 4, 5, 6};
// What the header the poller copies each field from can hold: one byte, or
// two bytes read as a signed 16-bit number.
constexpr float kByte = 255, kWord = 32767, kNegativeWord = -32768;
constexpr std::array<std::pair<float, float>, 7> kRanges = {
    {{0, kByte}, {kNegativeWord, kWord}, {0, kByte}, {0, kByte}, {0, kByte}, {0, kByte}, {kNegativeWord, kWord}}};

// A field's text is read as written by another program: anything outside
// what the header could have held is held to it (NaN to 0), so that no use
// of an entry meets a count like 9e99.
float within_header_range(double value, std::size_t field) {
  const auto [low, high] = kRanges[field];
  // Tested first because clamp would hand NaN back: every comparison with it is false.
  if (std::isnan(value)) return 0;
  // Clamped as a double, since 9e99 does not fit a float. In a one-byte field 300 becomes 255 and
  // -5 becomes 0.
  return static_cast<float>(std::clamp<double>(value, low, high));
}

// Blanks, an optional minus and at least one digit, filling the field.
bool whole_number_field(std::string_view field) {
  std::size_t at = field.find_first_not_of(' ');
  if (at == std::string_view::npos) return false;
  if (field[at] == '-') ++at;
  // A lone minus must fail here, as all_of is true for an empty range.
  if (at == field.size()) return false;
  return std::all_of(field.begin() + static_cast<std::ptrdiff_t>(at), field.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool well_formed_index_record(const char* record) {
  std::size_t offset = 0;
  for (int width : kWidths) {
    if (!whole_number_field(std::string_view(record + offset, static_cast<std::size_t>(width)))) return false;
    offset += static_cast<std::size_t>(width);
  }
  if (record[offset] != '\n' || record[offset + 1] != '\r') return false;
  // The last field is the six bytes before LF CR. They have room for 99999, which 16 bits do not,
  // so the width alone is no limit.
  const double byte_count = val(std::string_view(record + offset - 6, 6));
  return byte_count >= -32768 && byte_count <= 32767;
}

bool index_complete(std::string_view content) {
  // 81 * 33 = 2673 bytes; anything after them is not looked at.
  if (content.size() < kIndexRecords * kIndexRecordLength) return false;
  for (int r = 0; r < kIndexRecords; ++r) {
    if (!well_formed_index_record(content.data() + static_cast<std::size_t>(r) * kIndexRecordLength)) return false;
  }
  return true;
}

TableEntry parse_index_record(const char* record) {
  std::array<float, 7> values{};
  std::size_t offset = 0;
  for (std::size_t i = 0; i < kWidths.size(); ++i) {
    double value = 0;
    try {
      value = val(std::string_view(record + offset, kWidths[i]));
    } catch (const RunError&) {
      value = 0;  // beyond every number (9E999): no count at all
    }
    values[i] = within_header_range(value, i);
    offset += kWidths[i];
  }
  return {values[0], values[1], values[2], values[3], values[4], values[5], values[6]};
}

std::string format_index_record(const TableEntry& entry) {
  const std::array<float, 7> values = {entry.table,  entry.record_count,  entry.group1,    entry.group2,
                                       entry.value5, entry.record_length, entry.byte_count};
  std::string text;
  for (std::size_t i = 0; i < kWidths.size(); ++i) text += right_field(str_single(values[i]), kWidths[i]);
  return text + "\n\r";
}

namespace {

// Looser than whole_number_field: 1.5E3 passes. A blank after the first character, as in "1 2",
// fails, and so does "-.", which has no digit.
bool is_number_field(std::string_view field) {
  bool digit = false;
  std::size_t i = field.find_first_not_of(' ');
  if (i == std::string_view::npos) return false;
  for (; i < field.size(); ++i) {
    const char c = field[i];
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (std::string_view("+-.EeDd").find(c) == std::string_view::npos) {
      return false;
    }
  }
  return digit;
}

bool is_index_record(std::string_view record) {
  if (record.substr(kIndexRecordLength - 2) != "\n\r") return false;
  std::size_t offset = 0;
  for (int width : kWidths) {
    if (!is_number_field(record.substr(offset, width))) return false;
    offset += width;
  }
  return true;
}

}  // namespace

std::optional<std::string> index_problem(platform::FileSystem& fs, const std::string& path) {
  if (!fs.exists(path)) return "missing";
  const std::uint64_t size = fs.size(path);
  if (size == 0) return "empty";
  // The division drops a partial last record: 170 bytes count as 5 records.
  const std::uint64_t records = size / kIndexRecordLength;
  if (records < kIndexRecords) {
    return "short: " + std::to_string(records) + " of " + std::to_string(kIndexRecords) + " records";
  }
  auto file = fs.open_records(path, kIndexRecordLength);
  std::string bytes(kIndexRecordLength * kIndexRecords, '\0');
  file->read_many(1, kIndexRecords, bytes.data());
  for (int r = 0; r < kIndexRecords; ++r) {
    if (!is_index_record(std::string_view(bytes).substr(r * kIndexRecordLength, kIndexRecordLength))) {
      return "record " + std::to_string(r + 1) + " malformed";
    }
  }
  return std::nullopt;
}

TableEntry TableIndex::lookup(int table) {
  // close() empties file_, so a later lookup opens the file again.
  if (!file_) file_ = fs_.open_records(path_, kIndexRecordLength);
  std::array<char, kIndexRecordLength> record{};
  file_->read(table + 1, record.data());
  return parse_index_record(record.data());
}

}  // namespace kv::storefiles
