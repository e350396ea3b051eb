/*
 * Converts POS records between their 32 bytes and PosTotal, and changes the figures of a stored
 * record in place. The name takes bytes 0-19, the count 20-23 and the amount 24-31. Full encoding
 * and write_figures both go through put_figures, so the two ways of writing lay the figures down
 * alike.
 */
#include "storefiles/pos_file.h"

#include <cstring>

#include "base/fixed_text.h"
#include "storefiles/mbf.h"

namespace kv::storefiles {

namespace {
constexpr std::size_t kNameLength = 20;
constexpr std::size_t kCountOffset = 20;
constexpr std::size_t kAmountOffset = 24;

const std::uint8_t* bytes_at(const char* record, std::size_t offset) {
  return reinterpret_cast<const std::uint8_t*>(record + offset);
}

void put_figures(char* record, float count, double amount) {
  // Both conversions come before the first copy, so a RunError for a figure too large leaves the
  // record bytes untouched.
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
  put_fixed(record, kNameLength, total.name);
  put_figures(record, total.count, total.amount);
}

void PosFile::write_figures(std::int64_t record, float count, double amount) {
  rewrite(record, [&](char* bytes) { put_figures(bytes, count, amount); });
}

bool PosFile::ensure_placeholder() {
  if (record_count() >= 1) return false;
  write(1, PosTotal{kPosPlaceholderName, 0, 0});
  return true;
}

}  // namespace kv::storefiles
