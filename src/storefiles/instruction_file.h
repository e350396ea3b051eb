// The field instruction file KVDDFINB: 16-byte records, any number, in any
// order. Each takes one POS total (by its record number in KVDPOS) and adds
// its amount or count, with a sign, into one financial field.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "storefiles/record_file.h"

namespace kv::storefiles {

constexpr std::size_t kInstructionRecordLength = 16;
constexpr int kCreatedInstructions = 85;

struct Instruction {
  std::int16_t target_field = 0;     // financial field (definition record) posted into
  char sign = '+';                   // '-': the POS value is subtracted
  std::int16_t pos_record = 0;       // record number of the POS total
  char selector = 'A';               // 'C': the total's count; anything else its amount
  std::string spare = "          ";  // 10 characters, carried through
  bool operator==(const Instruction&) const = default;
};

Instruction decode_instruction(const char* record);
void encode_instruction(const Instruction& instruction, char* record);

struct InstructionCodec {
  using Value = Instruction;
  static constexpr std::size_t kLength = kInstructionRecordLength;
  static Value decode(const char* record) { return decode_instruction(record); }
  static void encode(const Value& value, char* record) { encode_instruction(value, record); }
};

class InstructionFile : public RecordFile<InstructionCodec> {
 public:
  using RecordFile::RecordFile;
  // When the file holds no whole record: writes 85 creation records (they
  // point at POS record 0 and so never post anything). True when it did.
  bool ensure_created();
  // The instruction lookup table: entry j (1 to the record count) is the
  // target field of record j; entry 0 is unused. Reads the file once.
  std::vector<std::int16_t> lookup_table();
};

}  // namespace kv::storefiles
