// The layout tables of the four shared store files (inventory, payroll,
// sales items, hourly activity). A table names the file, gives its record
// length and lists every field with its number, display width and type
// code; the fields lie back to back from byte 0 of the record in entry
// order. The conversion job writes these files with exactly these layouts
// and the internal totals job reads them only through the tables.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace kv::storefiles {

// Type codes of a field entry. B is the type of every field number that the
// loaded table does not describe.
enum class FieldType : char {
  Text = 'A',        // the display width in bytes, left-justified, space padded
  NumberText = 'N',  // the decimal text of a number, space padded to the width
  Integer = 'I',     // 2 bytes, 16-bit two's complement, low byte first
  Single = 'S',      // 4 bytes, Microsoft Binary Format
  Double = 'D',      // 8 bytes, Microsoft Binary Format
  None = 'B',
};

constexpr char type_code(FieldType type) { return static_cast<char>(type); }

// Bytes a field takes in the record: the display width for texts, a fixed
// size for binary numbers whatever the width says.
std::size_t byte_count(FieldType type, int width);

struct FieldEntry {
  int number;  // 1-98
  int width;   // display width
  FieldType type;
};

// What a field holds, for readers outside the suite (kvdump): its name and,
// for a number, how a person reads it.
enum class FieldSense {
  Plain,       // a count, a quantity, a factor: the number as it is
  Money,       // an amount of money: to the cent
  ItemNumber,  // a PLU number with its modifier choice as three decimals
};

struct FieldName {
  int number;
  std::string_view name;
  FieldSense sense = FieldSense::Plain;
};

struct LayoutTable {
  std::string_view title;  // descriptive only
  std::size_t record_length;
  std::string_view stem;
  std::span<const FieldEntry> fields;
  // The fields the suite gives a meaning to; the others are "fieldN".
  std::span<const FieldName> names = {};
};

// The name of field `number` of the table ("item_name"; "field14" for a
// field without one) and how a person reads it.
std::string field_name(const LayoutTable& table, int number);
FieldSense field_sense(const LayoutTable& table, int number);

constexpr int kLayoutFileCount = 4;
// The file numbers of the four tables, as the internal totals' definitions
// and the jobs name them.
inline constexpr int kInventoryFile = 1;
inline constexpr int kPayrollFile = 2;
inline constexpr int kSalesItemFile = 3;
inline constexpr int kHourlyFile = 4;

// The fields the suite gives a meaning to, by file. Every job, tool and
// reader names a field by these; the name tables of layout.cpp too.
namespace inventory_fields {
inline constexpr int kItemName = 1;
inline constexpr int kPrice = 8;
inline constexpr int kUnitName3 = 11;
inline constexpr int kFactor1 = 14;
inline constexpr int kUnitName2 = 17;
inline constexpr int kUnitName1 = 18;
inline constexpr int kFactor2 = 19;
inline constexpr int kCreatedMark = 24;
inline constexpr int kUpdatedMark = 25;
inline constexpr int kInventoryNumber = 34;
inline constexpr int kBeginningCount = 35;
inline constexpr int kFinishedWaste1 = 41;
inline constexpr int kStoredCost = 43;
inline constexpr int kFinishedWaste2 = 50;
inline constexpr int kFinishedWaste3 = 59;
inline constexpr int kEndingCount = 80;
inline constexpr int kAdjustment = 82;
inline constexpr int kWaste = 83;
inline constexpr int kReceived = 84;
inline constexpr int kAverageUnitCost = 85;
// The span blocks the close moves on: nine fields each, the first of each.
inline constexpr int kDayBlock = 35, kWeekBlock = 44, kPeriodBlock = 53, kPreviousWeekBlock = 62,
                     kPreviousPeriodBlock = 71;
inline constexpr int kBlockFields = 9;
}  // namespace inventory_fields

namespace payroll_fields {
inline constexpr int kEmployeeName = 1;
inline constexpr int kEmployeeNumber = 2;
inline constexpr int kCreatedMark = 5;
inline constexpr int kRateJob1 = 6;   // jobs 2 and 3 follow
inline constexpr int kHoursJob1 = 9;  // jobs 2 and 3 follow
}  // namespace payroll_fields

namespace sales_item_fields {
inline constexpr int kItemName = 1;
inline constexpr int kItemNumber = 2;
inline constexpr int kItemCode = 3;
inline constexpr int kSalesAmount = 4;
inline constexpr int kQuantitySold = 34;
// The span blocks the close moves on: three integers and two singles each,
// the first of each.
inline constexpr int kDayBlock = 6, kWeekBlock = 11, kPeriodBlock = 16, kPreviousWeekBlock = 21,
                     kPreviousPeriodBlock = 26;
inline constexpr int kBlockIntegers = 3, kBlockFields = 5;
}  // namespace sales_item_fields

namespace hourly_fields {
inline constexpr int kNetSales = 1;
inline constexpr int kTransactions = 2;
inline constexpr int kLabourCost = 4;
inline constexpr int kLabourHours = 5;
}  // namespace hourly_fields
// Field numbers run from 1 to 98; 99 ends a table.
constexpr int kLastFieldNumber = 99;

// The table of file number 1-4 (inventory, payroll, sales items, hourly);
// another number is RunError(5).
const LayoutTable& layout_table(int file_number);

struct FieldSlice {
  std::size_t offset = 0;
  std::size_t length = 0;
};

// A loaded layout: the type code of every field number 1-99 and the byte
// slice of every described field within a record.
class FieldLayout {
 public:
  // Throws std::logic_error when the fields do not fit the record length.
  explicit FieldLayout(const LayoutTable& table);
  // Loads the layout of file number 1-4; another number is RunError(5).
  static FieldLayout load(int file_number);

  const LayoutTable& table() const { return *table_; }
  std::size_t record_length() const { return table_->record_length; }
  // None (B) for a field number the table does not describe, including
  // numbers outside 1-99.
  FieldType type(int field) const;
  // Empty (offset 0, length 0) for an undescribed field.
  FieldSlice slice(int field) const;
  // The highest described field number.
  int field_count() const { return field_count_; }
  // Bytes taken by the fields; the rest of the record is unused.
  std::size_t bytes_used() const { return bytes_used_; }

 private:
  const LayoutTable* table_;
  std::array<FieldType, kLastFieldNumber + 1> types_{};
  std::array<FieldSlice, kLastFieldNumber + 1> slices_{};
  int field_count_ = 0;
  std::size_t bytes_used_ = 0;
};

}  // namespace kv::storefiles
