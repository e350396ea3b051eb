/*
 * Holds a day's financial record as its 430 raw bytes and converts single values only when they
 * are read or set. Every financial field access goes through one offset calculation, which also
 * checks the field number. Because the codec copies whole records unconverted, bytes that no
 * setter touches return to the file exactly as they came.
 */
#include "storefiles/fin_file.h"

#include <cstring>

#include "base/fixed_text.h"
#include "base/numeric.h"
#include "base/run_error.h"
#include "storefiles/mbf.h"

namespace kv::storefiles {

namespace {

void check_field(int f) {
  if (f < 1 || f > kFinancialFields) throw RunError(kSubscriptOutOfRange, "financial field " + std::to_string(f));
}

}  // namespace

// The constructor has already zeroed the record, so the bytes after the calendar entry need no
// step of their own here.
FinRecord FinRecord::blank() {
  FinRecord r;
  for (int f = 1; f <= kFinancialFields; ++f) r.set_field(f, 0);
  // Covers bytes 380-402, up to the date; the date, period and week are written separately because
  // spaces would not be valid numbers there.
  std::memset(r.bytes_.data() + fin_offset::kCalendarEntry, ' ', fin_offset::kDate - fin_offset::kCalendarEntry);
  r.set_date_text(kEmptyDateText);
  r.set_period(0);
  r.set_week(0);
  std::memset(r.bytes_.data() + fin_offset::kDayName, ' ', fin_offset::kField99 - fin_offset::kDayName);
  r.bytes_[fin_offset::kField99] = '\0';
  return r;
}

// Ten 8-byte fields fill bytes 0-79, then the 4-byte ones follow. Field 10 starts at 72, field 11
// at 4 * 11 + 36 = 80, and field 85 at 376, ending right before the calendar entry at 380. Any
// other number throws.
std::size_t FinRecord::field_offset(int f) {
  check_field(f);
  return f <= kDoubleFields ? 8 * static_cast<std::size_t>(f - 1) : 4 * static_cast<std::size_t>(f) + 36;
}

double FinRecord::field(int f) const {
  const auto* p = reinterpret_cast<const std::uint8_t*>(bytes_.data() + field_offset(f));
  return f <= kDoubleFields ? mbf::to_double(p) : static_cast<double>(mbf::to_single(p));
}

void FinRecord::set_field(int f, double value) {
  char* p = bytes_.data() + field_offset(f);
  if (f <= kDoubleFields) {
    const auto b = mbf::from_double(value);
    std::memcpy(p, b.data(), b.size());
  } else {
    // The narrowing comes before the copy, so a value out of range throws and leaves the stored
    // bytes unchanged.
    const auto b = mbf::from_single(kv::to_single(value));
    std::memcpy(p, b.data(), b.size());
  }
}

void FinRecord::set_text(std::size_t offset, std::size_t length, std::string_view value) {
  put_fixed(bytes_.data() + offset, length, value);
}

std::int16_t FinRecord::integer(std::size_t offset) const {
  return mbf::to_integer(reinterpret_cast<const std::uint8_t*>(bytes_.data() + offset));
}

void FinRecord::set_integer(std::size_t offset, std::int16_t value) {
  const auto b = mbf::from_integer(value);
  std::memcpy(bytes_.data() + offset, b.data(), b.size());
}

FinRecord FinCodec::decode(const char* record) {
  FinRecord::Bytes bytes;
  std::memcpy(bytes.data(), record, bytes.size());
  return FinRecord(bytes);
}

void FinCodec::encode(const FinRecord& value, char* record) { std::memcpy(record, value.data(), kFinRecordLength); }

}  // namespace kv::storefiles
