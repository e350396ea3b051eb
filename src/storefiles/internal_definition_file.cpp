#include "storefiles/internal_definition_file.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace kv::storefiles {
namespace {

struct TextField {
  std::size_t offset, length;
};
constexpr std::size_t kCodeOffset = 0;
constexpr TextField kName{1, 10}, kSelection{11, 50}, kDescription{61, 50}, kValue{111, 50}, kCondition{161, 50},
    kSpare{211, 10};

std::string get(const char* record, TextField f) { return std::string(record + f.offset, f.length); }

void put(char* record, TextField f, const std::string& value) {
  std::memset(record + f.offset, ' ', f.length);
  std::memcpy(record + f.offset, value.data(), std::min(f.length, value.size()));
}

}  // namespace

InternalDefinition decode_internal_definition(const char* record) {
  InternalDefinition d;
  d.file_code = record[kCodeOffset];
  d.name = get(record, kName);
  d.selection = get(record, kSelection);
  d.description = get(record, kDescription);
  d.value_formula = get(record, kValue);
  d.condition_formula = get(record, kCondition);
  d.spare = get(record, kSpare);
  return d;
}

void encode_internal_definition(const InternalDefinition& d, char* record) {
  record[kCodeOffset] = d.file_code;
  put(record, kName, d.name);
  put(record, kSelection, d.selection);
  put(record, kDescription, d.description);
  put(record, kValue, d.value_formula);
  put(record, kCondition, d.condition_formula);
  put(record, kSpare, d.spare);
}

InternalDefinitionFile::InternalDefinitionFile(platform::FileSystem& fs, const std::string& path)
    : file_(fs.open_records(path, kInternalDefinitionLength)) {}

std::int64_t InternalDefinitionFile::record_count() { return file_->record_count(); }

InternalDefinition InternalDefinitionFile::read(std::int64_t record) {
  std::array<char, kInternalDefinitionLength> bytes{};
  file_->read(record, bytes.data());
  return decode_internal_definition(bytes.data());
}

void InternalDefinitionFile::write(std::int64_t record, const InternalDefinition& definition) {
  std::array<char, kInternalDefinitionLength> bytes{};
  encode_internal_definition(definition, bytes.data());
  file_->write(record, bytes.data());
}

}  // namespace kv::storefiles
