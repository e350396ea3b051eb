// The calendar view of the financial totals file: KVDFIN opened with 43-byte
// records, so that view record 10 * r covers bytes 387-429 of day record r
// (6 bytes not used, then fields 90-99 and the unused tail). A write through
// the view changes a day's calendar entry and none of its financial fields.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "storefiles/fin_file.h"
#include "storefiles/mbf.h"

namespace kv::storefiles {

constexpr std::size_t kFinViewRecordLength = 43;
constexpr std::size_t kFinViewStart = kFinRecordLength - kFinViewRecordLength;  // byte 387 of a day record

// The view record that covers day record r.
constexpr std::int64_t fin_view_record(std::int64_t day_record) { return 10 * day_record; }

class FinViewRecord {
 public:
  using Bytes = std::array<char, kFinViewRecordLength>;

  FinViewRecord() { bytes_.fill('\0'); }
  char* data() { return bytes_.data(); }
  const char* data() const { return bytes_.data(); }

  std::string field90() const { return text(fin_offset::kField90, 10); }
  std::string date_text() const { return text(fin_offset::kDate, 8); }
  void set_date_text(std::string_view value) { set_text(fin_offset::kDate, 8, value); }
  std::int16_t period() const { return mbf::to_integer(at(fin_offset::kPeriod)); }
  void set_period(std::int16_t value) { set_integer(fin_offset::kPeriod, value); }
  std::int16_t week() const { return mbf::to_integer(at(fin_offset::kWeek)); }
  void set_week(std::int16_t value) { set_integer(fin_offset::kWeek, value); }
  std::string day_name() const { return text(fin_offset::kDayName, 3); }
  void set_day_name(std::string_view value) { set_text(fin_offset::kDayName, 3, value); }
  char reached() const { return byte(fin_offset::kReached); }
  void set_reached(char c) { byte(fin_offset::kReached) = c; }
  char status() const { return byte(fin_offset::kStatus); }
  void set_status(char c) { byte(fin_offset::kStatus) = c; }
  char period_mark() const { return byte(fin_offset::kPeriodMark); }
  void set_period_mark(char c) { byte(fin_offset::kPeriodMark) = c; }

 private:
  // Offsets are those of the day record; the view starts at byte 387.
  static std::size_t local(std::size_t day_offset) { return day_offset - kFinViewStart; }
  const std::uint8_t* at(std::size_t day_offset) const {
    return reinterpret_cast<const std::uint8_t*>(bytes_.data() + local(day_offset));
  }
  char byte(std::size_t day_offset) const { return bytes_[local(day_offset)]; }
  char& byte(std::size_t day_offset) { return bytes_[local(day_offset)]; }
  std::string text(std::size_t day_offset, std::size_t length) const {
    return std::string(bytes_.data() + local(day_offset), length);
  }
  void set_text(std::size_t day_offset, std::size_t length, std::string_view value) {
    char* p = bytes_.data() + local(day_offset);
    std::memset(p, ' ', length);
    std::memcpy(p, value.data(), std::min(length, value.size()));
  }
  void set_integer(std::size_t day_offset, std::int16_t value) {
    const auto b = mbf::from_integer(value);
    std::memcpy(bytes_.data() + local(day_offset), b.data(), b.size());
  }

  Bytes bytes_;
};

}  // namespace kv::storefiles
