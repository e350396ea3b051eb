// The financial totals file KVDFIN: one 430-byte record per day of the
// store's financial year. Fields 1-10 are 8-byte MBF reals, 11-85 4-byte MBF
// reals (85 is cash over/short); fields 86-99 are the day's calendar entry,
// which the posting job carries through untouched and the calendar routines
// read and keep. The posting job and the calendar read it through this one
// codec.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "storefiles/record_file.h"

namespace kv::storefiles {

constexpr std::size_t kFinRecordLength = 430;
constexpr int kFinancialFields = 85;  // fields 1-85; 85 is cash over/short
constexpr int kDoubleFields = 10;     // fields 1-10 are double precision
constexpr int kOverShortField = 85;
constexpr int kCalendarRecords = 450;  // day records 1-450 form the calendar
constexpr const char* kEmptyDateText = "00000000";

// Byte offsets of the calendar entry (fields 86-99).
namespace fin_offset {
constexpr std::size_t kCalendarEntry = 380;  // fields 86-99: bytes 380-422
constexpr std::size_t kField89 = 383;        // 10 characters
constexpr std::size_t kField90 = 393;        // 10 characters; record 1: orientation at +1
constexpr std::size_t kDate = 403;           // field 91, YYYYMMDD
constexpr std::size_t kPeriod = 411;         // field 92, 2-byte integer
constexpr std::size_t kWeek = 413;           // field 93, 2-byte integer
constexpr std::size_t kDayName = 415;        // field 94, 3 characters
constexpr std::size_t kReached = 418;        // field 95
constexpr std::size_t kStatus = 419;         // field 96
constexpr std::size_t kField97 = 420;
constexpr std::size_t kPeriodMark = 421;   // field 98
constexpr std::size_t kField99 = 422;      // the byte 0
constexpr std::size_t kCalendarEnd = 423;  // bytes 423-429 are unused
}  // namespace fin_offset

// Day status values (field 96), ascending along the file.
constexpr char kStatusReached = ' ';
constexpr char kStatusFuture = 'F';
constexpr char kStatusEmpty = 'Z';

class FinRecord {
 public:
  using Bytes = std::array<char, kFinRecordLength>;

  FinRecord() { bytes_.fill('\0'); }
  explicit FinRecord(const Bytes& bytes) : bytes_(bytes) {}

  // The record the closing subsystem writes into unused slots: 0 in fields
  // 1-85, spaces in 86-90, "00000000" in 91, 0 in 92 and 93, spaces in
  // 94-98, the byte 0 in 99 (the unused tail is zero bytes).
  static FinRecord blank();

  char* data() { return bytes_.data(); }
  const char* data() const { return bytes_.data(); }
  const Bytes& bytes() const { return bytes_; }
  bool operator==(const FinRecord&) const = default;

  // Byte offset of financial field 1-85.
  static std::size_t field_offset(int f);

  // Financial field 1-85: a double for 1-10, a single widened for 11-85.
  double field(int f) const;
  // Stores a double into 1-10; narrows to a single for 11-85 (a value beyond
  // the single range is RunError(6)).
  void set_field(int f, double value);

  // Calendar entry.
  std::string field90() const { return text(fin_offset::kField90, 10); }
  void set_field90(std::string_view value) { set_text(fin_offset::kField90, 10, value); }
  // Character 2 of field 90: the store's posting orientation (record 1).
  char orientation() const { return bytes_[fin_offset::kField90 + 1]; }
  void set_orientation(char c) { bytes_[fin_offset::kField90 + 1] = c; }
  std::string date_text() const { return text(fin_offset::kDate, 8); }
  void set_date_text(std::string_view value) { set_text(fin_offset::kDate, 8, value); }
  std::int16_t period() const { return integer(fin_offset::kPeriod); }
  void set_period(std::int16_t value) { set_integer(fin_offset::kPeriod, value); }
  std::int16_t week() const { return integer(fin_offset::kWeek); }
  void set_week(std::int16_t value) { set_integer(fin_offset::kWeek, value); }
  std::string day_name() const { return text(fin_offset::kDayName, 3); }
  void set_day_name(std::string_view value) { set_text(fin_offset::kDayName, 3, value); }
  char reached() const { return bytes_[fin_offset::kReached]; }
  void set_reached(char c) { bytes_[fin_offset::kReached] = c; }
  char status() const { return bytes_[fin_offset::kStatus]; }
  void set_status(char c) { bytes_[fin_offset::kStatus] = c; }
  char period_mark() const { return bytes_[fin_offset::kPeriodMark]; }
  void set_period_mark(char c) { bytes_[fin_offset::kPeriodMark] = c; }

  // Bytes 380-422, the calendar entry as a whole.
  std::string_view calendar_entry() const {
    return std::string_view(bytes_.data() + fin_offset::kCalendarEntry,
                            fin_offset::kCalendarEnd - fin_offset::kCalendarEntry);
  }

 private:
  std::string text(std::size_t offset, std::size_t length) const { return std::string(bytes_.data() + offset, length); }
  void set_text(std::size_t offset, std::size_t length, std::string_view value);
  std::int16_t integer(std::size_t offset) const;
  void set_integer(std::size_t offset, std::int16_t value);

  Bytes bytes_;
};

struct FinCodec {
  using Value = FinRecord;
  static constexpr std::size_t kLength = kFinRecordLength;
  static Value decode(const char* record);
  static void encode(const Value& value, char* record);
};

// The store's financial totals file, read and written record by record.
using FinFile = RecordFile<FinCodec>;

}  // namespace kv::storefiles
