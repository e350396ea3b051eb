#include "storefiles/instruction_file.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "storefiles/mbf.h"

namespace kv::storefiles {

namespace {
constexpr std::size_t kTargetOffset = 0;
constexpr std::size_t kSignOffset = 2;
constexpr std::size_t kPosRecordOffset = 3;
constexpr std::size_t kSelectorOffset = 5;
constexpr std::size_t kSpareOffset = 6, kSpareLength = 10;

using InstructionRecord = std::array<char, kInstructionRecordLength>;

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
  std::memset(record + kSpareOffset, ' ', kSpareLength);
  std::memcpy(record + kSpareOffset, i.spare.data(), std::min(kSpareLength, i.spare.size()));
}

InstructionFile::InstructionFile(platform::FileSystem& fs, const std::string& path)
    : file_(fs.open_records(path, kInstructionRecordLength)) {}

std::int64_t InstructionFile::record_count() { return file_->record_count(); }

Instruction InstructionFile::read(std::int64_t record) {
  InstructionRecord buffer{};
  file_->read(record, buffer.data());
  return decode_instruction(buffer.data());
}

void InstructionFile::write(std::int64_t record, const Instruction& instruction) {
  InstructionRecord buffer{};
  encode_instruction(instruction, buffer.data());
  file_->write(record, buffer.data());
}

bool InstructionFile::ensure_created() {
  if (record_count() >= 1) return false;
  std::array<char, kInstructionRecordLength * kCreatedInstructions> all{};
  for (int j = 0; j < kCreatedInstructions; ++j) {
    encode_instruction(Instruction{}, all.data() + j * kInstructionRecordLength);
  }
  file_->write_many(1, kCreatedInstructions, all.data());
  return true;
}

std::vector<std::int16_t> InstructionFile::lookup_table() {
  const std::int64_t count = record_count();
  std::vector<std::int16_t> table(static_cast<std::size_t>(count) + 1, 0);
  if (count == 0) return table;
  std::vector<char> all(static_cast<std::size_t>(count) * kInstructionRecordLength);
  file_->read_many(1, count, all.data());
  for (std::int64_t j = 1; j <= count; ++j) {
    table[static_cast<std::size_t>(j)] = integer_at(all.data() + (j - 1) * kInstructionRecordLength, kTargetOffset);
  }
  return table;
}

}  // namespace kv::storefiles
