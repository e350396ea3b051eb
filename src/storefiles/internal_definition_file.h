// The internal total definitions KVDintrn: 221-byte text records, one per
// user-defined total: which store file it sums over, its name, a selection
// text that can switch it off, and its value and condition formulas.
#pragma once

#include <cstddef>
#include <string>

#include "storefiles/record_file.h"

namespace kv::storefiles {

constexpr std::size_t kInternalDefinitionLength = 221;
constexpr const char* kInternalDefinitionStem = "KVDintrn";
constexpr std::size_t kInternalNameLength = 10;
constexpr std::size_t kFormulaLength = 50;

struct InternalDefinition {
  char file_code = '0';           // "1"-"4" the store file (layout number), "0" off
  std::string name;               // 10 characters
  std::string selection;          // 50 characters; "NONE" anywhere switches the total off
  std::string description;        // 50 characters the job does not read
  std::string value_formula;      // 50 characters
  std::string condition_formula;  // 50 characters
  std::string spare;              // 10 characters the job does not read
  bool operator==(const InternalDefinition&) const = default;
};

InternalDefinition decode_internal_definition(const char* record);
// Texts are cut or padded with spaces to their widths.
void encode_internal_definition(const InternalDefinition& definition, char* record);

struct InternalDefinitionCodec {
  using Value = InternalDefinition;
  static constexpr std::size_t kLength = kInternalDefinitionLength;
  static Value decode(const char* record) { return decode_internal_definition(record); }
  static void encode(const Value& value, char* record) { encode_internal_definition(value, record); }
};

using InternalDefinitionFile = RecordFile<InternalDefinitionCodec>;

}  // namespace kv::storefiles
