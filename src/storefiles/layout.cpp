/*
 * Describes the records of four store files as static tables and works out where each field lies.
 * A file number selects a table; the FieldLayout constructor walks its entries in order, turns
 * types and widths into byte counts and adds them up into offsets. Field names and senses come
 * from a second, sparser list in the same table, with fallbacks for fields it leaves out. Later
 * type and slice queries only read the arrays the constructor filled.
 */
#include "storefiles/layout.h"

#include <stdexcept>
#include <string>

#include "base/run_error.h"

namespace kv::storefiles {
namespace {

constexpr FieldType A = FieldType::Text;
constexpr FieldType I = FieldType::Integer;
constexpr FieldType S = FieldType::Single;

// Field entries: number, display width, type code.
constexpr FieldEntry kInventoryFields[] = {
    {1, 18, A}, {2, 3, A},  {3, 3, A},  {4, 3, A},  {5, 6, A},  {6, 6, A},  {7, 6, A},  {8, 6, S},  {9, 6, S},
    {10, 6, S}, {11, 2, A}, {12, 2, A}, {13, 2, A}, {14, 8, S}, {15, 8, S}, {16, 8, S}, {17, 2, A}, {18, 2, A},
    {19, 8, S}, {20, 8, S}, {21, 8, S}, {22, 8, S}, {23, 2, A}, {24, 5, A}, {25, 1, A}, {26, 4, A}, {27, 5, A},
    {28, 8, S}, {29, 8, S}, {30, 8, S}, {31, 8, S}, {32, 8, S}, {33, 8, S}, {34, 8, S}, {35, 8, S}, {36, 8, S},
    {37, 8, S}, {38, 8, S}, {39, 8, S}, {40, 8, S}, {41, 8, S}, {42, 8, S}, {43, 6, S}, {44, 8, S}, {45, 8, S},
    {46, 8, S}, {47, 8, S}, {48, 8, S}, {49, 8, S}, {50, 8, S}, {51, 8, S}, {52, 6, S}, {53, 8, S}, {54, 8, S},
    {55, 8, S}, {56, 8, S}, {57, 8, S}, {58, 8, S}, {59, 8, S}, {60, 8, S}, {61, 6, S}, {62, 8, S}, {63, 8, S},
    {64, 8, S}, {65, 8, S}, {66, 8, S}, {67, 8, S}, {68, 8, S}, {69, 8, S}, {70, 6, S}, {71, 8, S}, {72, 8, S},
    {73, 8, S}, {74, 8, S}, {75, 8, S}, {76, 8, S}, {77, 8, S}, {78, 8, S}, {79, 6, S}, {80, 8, S}, {81, 8, S},
    {82, 8, S}, {83, 8, S}, {84, 8, S}, {85, 8, S},
};

// Entry order decides the offsets, so inserting, removing or reordering an entry shifts every
// field behind it. These entries take 184 of the record's 256 bytes.
constexpr FieldEntry kPayrollFields[] = {
    {1, 26, A}, {2, 10, A}, {3, 6, A},  {4, 11, A}, {5, 1, A},  {6, 9, S},  {7, 9, S},  {8, 9, S},   {9, 6, S},
    {10, 6, S}, {11, 6, S}, {12, 6, S}, {13, 6, S}, {14, 6, S}, {15, 7, S}, {16, 7, S}, {17, 11, A}, {18, 6, S},
    {19, 7, S}, {20, 1, A}, {21, 7, S}, {22, 7, S}, {23, 7, S}, {24, 7, S}, {25, 7, S}, {26, 7, S},  {27, 7, S},
    {28, 7, S}, {29, 7, S}, {30, 6, A}, {31, 7, S}, {32, 7, S}, {33, 7, S}, {34, 7, S}, {35, 7, S},  {36, 7, S},
};

// The middle number sets the size of text fields only. Field 1 takes 18 bytes, field 2 is a single
// at offset 18, field 3 an integer at 22 and field 4 a single at 24.
constexpr FieldEntry kSalesItemFields[] = {
    {1, 18, A}, {2, 8, S},  {3, 2, I},  {4, 6, S},  {5, 3, I},  {6, 4, I},  {7, 4, I},   {8, 4, I},
    {9, 7, S},  {10, 7, S}, {11, 4, I}, {12, 4, I}, {13, 4, I}, {14, 7, S}, {15, 7, S},  {16, 4, I},
    {17, 4, I}, {18, 4, I}, {19, 7, S}, {20, 7, S}, {21, 4, I}, {22, 4, I}, {23, 4, I},  {24, 7, S},
    {25, 7, S}, {26, 4, I}, {27, 4, I}, {28, 4, I}, {29, 7, S}, {30, 7, S}, {31, 7, S},  {32, 7, S},
    {33, 7, S}, {34, 4, I}, {35, 4, I}, {36, 4, I}, {37, 7, S}, {38, 7, S}, {39, 7, S},  {40, 7, S},
    {41, 7, S}, {42, 7, S}, {43, 7, S}, {44, 7, S}, {45, 7, S}, {46, 1, A}, {47, 4, I},  {48, 4, I},
    {49, 4, I}, {50, 4, I}, {51, 4, I}, {52, 4, I}, {53, 3, I}, {54, 3, I}, {55, 18, A},
};

// Four singles and two 4-character texts give 4 * 4 + 2 * 4 = 24 bytes, exactly the record length,
// so there is no room for another field.
constexpr FieldEntry kHourlyFields[] = {
    {1, 7, S}, {2, 7, S}, {3, 4, A}, {4, 7, S}, {5, 7, S}, {6, 4, A},
};

// The names of the fields the jobs give a meaning to (the conversion writes
// them; the internal totals job reads them by number).
constexpr FieldSense Money = FieldSense::Money;

namespace inv = inventory_fields;
namespace pay = payroll_fields;
namespace item = sales_item_fields;
namespace hour = hourly_fields;

constexpr FieldName kInventoryNames[] = {
    {inv::kItemName, "item_name"},
    {inv::kPrice, "price", Money},
    {inv::kUnitName3, "unit_name_3"},
    {inv::kFactor1, "factor_1"},
    {inv::kUnitName2, "unit_name_2"},
    {inv::kUnitName1, "unit_name_1"},
    {inv::kFactor2, "factor_2"},
    {inv::kCreatedMark, "created_mark"},
    {inv::kUpdatedMark, "updated_mark"},
    {inv::kInventoryNumber, "inventory_number"},
    {inv::kBeginningCount, "beginning_count"},
    {inv::kFinishedWaste1, "finished_waste_1"},
    {inv::kStoredCost, "stored_cost"},
    {inv::kFinishedWaste2, "finished_waste_2"},
    {inv::kFinishedWaste3, "finished_waste_3"},
    {inv::kEndingCount, "ending_count"},
    {inv::kAdjustment, "adjustment"},
    {inv::kWaste, "waste"},
    {inv::kReceived, "received"},
    {inv::kAverageUnitCost, "average_unit_cost"},
};

// The rates and the hours of jobs 1-3 lie in consecutive field numbers, so jobs 2 and 3 are
// reached by adding 1 and 2 to the first.
constexpr FieldName kPayrollNames[] = {
    {pay::kEmployeeName, "employee_name"},     {pay::kEmployeeNumber, "employee_number"},
    {pay::kCreatedMark, "created_mark"},       {pay::kRateJob1, "rate_job_1", Money},
    {pay::kRateJob1 + 1, "rate_job_2", Money}, {pay::kRateJob1 + 2, "rate_job_3", Money},
    {pay::kHoursJob1, "hours_job_1"},          {pay::kHoursJob1 + 1, "hours_job_2"},
    {pay::kHoursJob1 + 2, "hours_job_3"},
};

constexpr FieldName kSalesItemNames[] = {
    {item::kItemName, "item_name"},         {item::kItemNumber, "item_number", FieldSense::ItemNumber},
    {item::kItemCode, "item_code"},         {item::kSalesAmount, "sales_amount", Money},
    {item::kQuantitySold, "quantity_sold"},
};

constexpr FieldName kHourlyNames[] = {
    {hour::kNetSales, "net_sales", Money},
    {hour::kTransactions, "transactions"},
    {hour::kLabourCost, "labour_cost", Money},
    {hour::kLabourHours, "labour_hours"},
};

// In file-number order.
constexpr std::array<LayoutTable, kLayoutFileCount> kTables = {{
    {"INVENTORY", 380, "KVDINVT", kInventoryFields, kInventoryNames},
    {"PAYROLL", 256, "KVDPAY", kPayrollFields, kPayrollNames},
    {"SALES ITEM", 200, "KVDITEM", kSalesItemFields, kSalesItemNames},
    {"HOURLY", 24, "KVDHOUR", kHourlyFields, kHourlyNames},
}};

// Returns null for a field without an entry, which is normal: the name lists cover only part of
// the fields, and both callers supply a fallback.
const FieldName* find_name(const LayoutTable& table, int number) {
  for (const FieldName& n : table.names)
    if (n.number == number) return &n;
  return nullptr;
}

}  // namespace

// Numeric types have a fixed stored size whatever their display width: a single shown 8 wide still
// takes 4 bytes. For texts the width is the size, and a zero or negative width counts as 0 bytes.
std::size_t byte_count(FieldType type, int width) {
  switch (type) {
    case FieldType::Integer:
      return 2;
    case FieldType::Single:
      return 4;
    case FieldType::Double:
      return 8;
    case FieldType::Text:
    case FieldType::NumberText:
      return width > 0 ? static_cast<std::size_t>(width) : 0;
    case FieldType::None:
      break;
  }
  return 0;
}

// Gives a usable name for any number: one without an entry, say 7, becomes "field7". The number is
// not checked against the layout.
std::string field_name(const LayoutTable& table, int number) {
  if (const FieldName* n = find_name(table, number)) return std::string(n->name);
  return "field" + std::to_string(number);
}

FieldSense field_sense(const LayoutTable& table, int number) {
  const FieldName* n = find_name(table, number);
  return n ? n->sense : FieldSense::Plain;
}

// File numbers start at 1 and the array at 0, so 4 selects index 3, HOURLY. The order of kTables
// is therefore part of the numbering and must not change.
const LayoutTable& layout_table(int file_number) {
  if (file_number < 1 || file_number > kLayoutFileCount) {
    throw RunError(kIllegalFunctionCall, "layout file " + std::to_string(file_number));
  }
  return kTables[static_cast<std::size_t>(file_number - 1)];
}

// Keeps a pointer to the table, not a copy, so the table must outlive the layout; those from
// layout_table are static and do.
FieldLayout::FieldLayout(const LayoutTable& table) : table_(&table) {
  // Numbers the table does not mention must read as None, since type() and slice() rely on that to
  // recognise undefined fields.
  types_.fill(FieldType::None);
  std::size_t offset = 0;
  for (const FieldEntry& entry : table.fields) {
    // A bad entry is a mistake in the table itself, hence logic_error and not the RunError used
    // for a wrong file number. The check also comes before the number is used as an index.
    if (entry.number < 1 || entry.number >= kLastFieldNumber || entry.type == FieldType::None) {
      throw std::logic_error("layout " + std::string(table.stem) + ": bad field entry " + std::to_string(entry.number));
    }
    const auto at = static_cast<std::size_t>(entry.number);
    const std::size_t bytes = byte_count(entry.type, entry.width);
    types_[at] = entry.type;
    // A number listed twice would keep its last type and slice, while both entries advance the
    // offset.
    slices_[at] = {offset, bytes};
    offset += bytes;
    // This is the highest field number, not the number of entries, so it holds even if the entries
    // are not in ascending order.
    if (entry.number > field_count_) field_count_ = entry.number;
  }
  // A sum below the record length is accepted and leaves the tail unused, as in PAYROLL; only an
  // overrun is refused.
  if (offset > table.record_length) {
    throw std::logic_error("layout " + std::string(table.stem) + ": fields exceed the record length");
  }
  bytes_used_ = offset;
}

FieldLayout FieldLayout::load(int file_number) { return FieldLayout(layout_table(file_number)); }

// Numbers out of range get the same answer as undefined fields, so callers can probe any number
// without an exception.
FieldType FieldLayout::type(int field) const {
  if (field < 1 || field > kLastFieldNumber) return FieldType::None;
  return types_[static_cast<std::size_t>(field)];
}

// The type check comes first because it also covers the range; an undefined field yields a default
// slice and never reaches the array.
FieldSlice FieldLayout::slice(int field) const {
  if (type(field) == FieldType::None) return {};
  return slices_[static_cast<std::size_t>(field)];
}

}  // namespace kv::storefiles
