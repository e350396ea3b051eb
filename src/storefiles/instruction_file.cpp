/*
 * Converts 16-byte posting instructions between raw bytes and Instruction, creates the default
 * records for a file without any, and builds a table of target fields indexed by record number.
 * The two conversions and the table share the same offsets, and integers pass through the MBF
 * helpers in both directions.
 */
#include "storefiles/instruction_file.h"

#include <cstring>

#include "base/fixed_text.h"
#include "storefiles/mbf.h"

namespace kv::storefiles {

namespace {
constexpr std::size_t kTargetOffset = 0;
constexpr std::size_t kSignOffset = 2;
// The 2-byte integer starts at the odd offset 3, right after the sign, so it is copied as bytes
// and not accessed through an integer pointer.
constexpr std::size_t kPosRecordOffset = 3;
constexpr std::size_t kSelectorOffset = 5;
constexpr std::size_t kSpareOffset = 6, kSpareLength = 10;

std::int16_t integer_at(const char* record, std::size_t offset) {
  return mbf::to_integer(reinterpret_cast<const std::uint8_t*>(record + offset));
}

void put_integer(char* record, std::size_t offset, std::int16_t value) {
  const auto bytes = mbf::from_integer(value);
  std::memcpy(record + offset, bytes.data(), bytes.size());
}
}  // namespace

Instruction decode_instruction(const char* record) {
  Instruction i;
  i.target_field = integer_at(record, kTargetOffset);
  i.sign = record[kSignOffset];
  i.pos_record = integer_at(record, kPosRecordOffset);
  i.selector = record[kSelectorOffset];
  i.spare.assign(record + kSpareOffset, kSpareLength);
  return i;
}

void encode_instruction(const Instruction& i, char* record) {
  put_integer(record, kTargetOffset, i.target_field);
  record[kSignOffset] = i.sign;
  put_integer(record, kPosRecordOffset, i.pos_record);
  record[kSelectorOffset] = i.selector;
  put_fixed(record + kSpareOffset, kSpareLength, i.spare);
}

bool InstructionFile::ensure_created() {
  if (record_count() >= 1) return false;
  // Each element takes the struct defaults: target 0, sign '+', POS record 0, selector 'A'.
  write_from_start(std::vector<Instruction>(kCreatedInstructions));
  return true;
}

// Takes the target fields straight from the raw bytes without decoding whole instructions. An
// empty file gives a table holding just the unused entry 0.
std::vector<std::int16_t> InstructionFile::lookup_table() {
  const std::vector<char> all = read_all_bytes();
  // The division drops an incomplete last record: 40 bytes give 2 records and a table of 3
  // entries.
  const std::size_t count = all.size() / kInstructionRecordLength;
  std::vector<std::int16_t> table(count + 1, 0);
  for (std::size_t j = 1; j <= count; ++j) {
    table[j] = integer_at(all.data() + (j - 1) * kInstructionRecordLength, kTargetOffset);
  }
  return table;
}

}  // namespace kv::storefiles
