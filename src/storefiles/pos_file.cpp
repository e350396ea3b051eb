#include "storefiles/pos_file.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "storefiles/mbf.h"

namespace kv::storefiles {

namespace {
constexpr std::size_t kNameLength = 20;
constexpr std::size_t kCountOffset = 20;
constexpr std::size_t kAmountOffset = 24;

using PosRecord = std::array<char, kPosRecordLength>;

const std::uint8_t* bytes_at(const char* record, std::size_t offset) {
  return reinterpret_cast<const std::uint8_t*>(record + offset);
}

void put_figures(char* record, float count, double amount) {
  const auto count_bytes = mbf::from_single(count);
  const auto amount_bytes = mbf::from_double(amount);
  std::memcpy(record + kCountOffset, count_bytes.data(), count_bytes.size());
  std::memcpy(record + kAmountOffset, amount_bytes.data(), amount_bytes.size());
}
}  // namespace

PosTotal decode_pos_record(const char* record) {
  PosTotal total;
  total.name.assign(record, kNameLength);
  total.count = mbf::to_single(bytes_at(record, kCountOffset));
  total.amount = mbf::to_double(bytes_at(record, kAmountOffset));
  return total;
}

void encode_pos_record(const PosTotal& total, char* record) {
  std::memset(record, ' ', kNameLength);
  std::memcpy(record, total.name.data(), std::min(total.name.size(), kNameLength));
  put_figures(record, total.count, total.amount);
}

PosFile::PosFile(platform::FileSystem& fs, const std::string& path) : file_(fs.open_records(path, kPosRecordLength)) {}

std::int64_t PosFile::record_count() { return file_->record_count(); }

PosTotal PosFile::read(std::int64_t record) {
  PosRecord buffer{};
  file_->read(record, buffer.data());
  return decode_pos_record(buffer.data());
}

void PosFile::write(std::int64_t record, const PosTotal& total) {
  PosRecord buffer{};
  encode_pos_record(total, buffer.data());
  file_->write(record, buffer.data());
}

void PosFile::write_figures(std::int64_t record, float count, double amount) {
  PosRecord buffer{};
  file_->read(record, buffer.data());
  put_figures(buffer.data(), count, amount);
  file_->write(record, buffer.data());
}

bool PosFile::ensure_placeholder() {
  if (record_count() >= 1) return false;
  write(1, PosTotal{kPosPlaceholderName, 0, 0});
  return true;
}

}  // namespace kv::storefiles
