// The POS totals file KVDPOS: 32-byte records of a named total (20 characters,
// space padded), its count (4-byte MBF real) and its amount (8-byte MBF real).
#pragma once

#include <cstdint>
#include <string>

#include "storefiles/record_file.h"

namespace kv::storefiles {

constexpr std::size_t kPosRecordLength = 32;
constexpr const char* kPosPlaceholderName = "file not defined";

struct PosTotal {
  std::string name;  // 20 characters
  float count = 0;
  double amount = 0;
  bool operator==(const PosTotal&) const = default;
};

PosTotal decode_pos_record(const char* record);
// The name is cut or padded with spaces to 20 characters.
void encode_pos_record(const PosTotal& total, char* record);

struct PosCodec {
  using Value = PosTotal;
  static constexpr std::size_t kLength = kPosRecordLength;
  static Value decode(const char* record) { return decode_pos_record(record); }
  static void encode(const Value& value, char* record) { encode_pos_record(value, record); }
};

class PosFile : public RecordFile<PosCodec> {
 public:
  using RecordFile::RecordFile;
  // Rewrites count and amount of a record, its name bytes as they are.
  void write_figures(std::int64_t record, float count, double amount);
  // When the file holds no whole record: writes the placeholder record 1
  // ("file not defined", 0, 0). Returns true when it did.
  bool ensure_placeholder();
};

}  // namespace kv::storefiles
