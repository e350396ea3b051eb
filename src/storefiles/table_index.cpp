#include "storefiles/table_index.h"

#include <array>
#include <string_view>

#include "base/number_style.h"
#include "base/numeric.h"

namespace kv::storefiles {
namespace {

constexpr std::array<int, 7> kWidths = {3, 5, 4, 4, 4, 5, 6};

}  // namespace

TableEntry parse_index_record(const char* record) {
  std::array<float, 7> values{};
  std::size_t offset = 0;
  for (std::size_t i = 0; i < kWidths.size(); ++i) {
    values[i] = static_cast<float>(val(std::string_view(record + offset, kWidths[i])));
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

TableEntry TableIndex::lookup(int table) {
  if (!file_) file_ = fs_.open_records(path_, kIndexRecordLength);
  std::array<char, kIndexRecordLength> record{};
  file_->read(table + 1, record.data());
  return parse_index_record(record.data());
}

}  // namespace kv::storefiles
