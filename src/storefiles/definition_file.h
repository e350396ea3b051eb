// The field definition file KVDDFINA: 42-byte records, record number =
// financial field 1-85. Each names a field and carries its posting options:
// whether it takes part in cash over/short and with which sign, and the
// percentage of the summed value that is posted.
#pragma once

#include <cstdint>
#include <string>

#include "storefiles/record_file.h"

namespace kv::storefiles {

constexpr std::size_t kDefinitionRecordLength = 42;
constexpr int kCreatedDefinitions = 85;

struct FieldDefinition {
  std::string name;                      // 20 characters
  char over_short_flag = 'N';            // 'Y': the field takes part in cash over/short
  char over_short_sign = ' ';            // 'D': subtracted there; anything else adds
  std::string reference = "0000000000";  // 10 characters, carried through
  float percentage = 100;                // share of the summed value that is posted
  std::string spare = "      ";          // 6 characters, carried through
  bool operator==(const FieldDefinition&) const = default;
};

FieldDefinition decode_definition(const char* record);
// Texts are cut or padded with spaces to their widths.
void encode_definition(const FieldDefinition& definition, char* record);

// The name a newly created definition file gives field 1-85 ("undefined"
// where the field has no standard meaning).
std::string created_field_name(int field);
// The creation record of field 1-85.
FieldDefinition created_definition(int field);

struct DefinitionCodec {
  using Value = FieldDefinition;
  static constexpr std::size_t kLength = kDefinitionRecordLength;
  static Value decode(const char* record) { return decode_definition(record); }
  static void encode(const Value& value, char* record) { encode_definition(value, record); }
};

class DefinitionFile : public RecordFile<DefinitionCodec> {
 public:
  using RecordFile::RecordFile;
  // Rewrites only the percentage of a record; the other bytes stay.
  void write_percentage(std::int64_t record, float percentage);
  // When the file holds no whole record: writes the 85 creation records.
  // Returns true when it did.
  bool ensure_created();
};

}  // namespace kv::storefiles
