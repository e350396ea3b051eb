/*
 * Gathers a store's day from its data files into a KeptDay, and tells which polled tables did not
 * arrive. read_store_day opens one HeldStoreFiles and passes it with the same KeptDay from reader
 * to reader, each filling its own part. In the readers here a file that cannot be had leaves its
 * part empty and the rest goes on, so an empty part does not prove a day without sales. The books
 * context hangs on the calendar: it is read only once the business day's record is found.
 */
#include "report/store_day_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <set>

#include "base/fixed_text.h"
#include "calendar/daynum.h"
#include "calendar/postdate.h"
#include "report/books_reader.h"
#include "report/labour_reader.h"
#include "report/held_store_files.h"
#include "storefiles/definition_file.h"
#include "storefiles/fin_file.h"
#include "storefiles/instruction_file.h"
#include "storefiles/poll_setup.h"
#include "storefiles/layout.h"
#include "storefiles/store_file.h"
#include "storefiles/table_index.h"

namespace kv::night {
namespace {

using storefiles::kHourlyFile;
using storefiles::kSalesItemFile;
namespace hourly = storefiles::hourly_fields;
namespace sales_item = storefiles::sales_item_fields;
constexpr int kHours = 24;
// Records past this number are not read as items, however long the file is.
constexpr std::int64_t kSalesItemCapacity = 999;

// Record h holds the hour from h o'clock; record 24 the hour from midnight.
void read_hours(HeldStoreFiles& files, KeptDay& day) {
  auto held = files.layout_file(kHourlyFile);
  if (!held) return;
  auto& file = *held;
  // A file with fewer records fills only the hours it has; the others keep their starting figures.
  for (int record = 1; record <= kHours && record <= file.record_count(); ++record) {
    file.read(record);
    // Record 13 goes to hour 13, and record 24 to 24 % 24 = 0, the hour from midnight.
    HourFigures& hour = day.hours[static_cast<std::size_t>(record % kHours)];
    hour.net_sales = file.single(hourly::kNetSales);
    hour.transactions = file.single(hourly::kTransactions);
    hour.labour_cost = file.single(hourly::kLabourCost);
    hour.labour_hours = file.single(hourly::kLabourHours);
  }
}

void read_items(HeldStoreFiles& files, KeptDay& day) {
  auto held = files.layout_file(kSalesItemFile);
  if (!held) return;
  auto& file = *held;
  const std::int64_t records = std::min(file.record_count(), kSalesItemCapacity);
  for (std::int64_t record = 1; record <= records; ++record) {
    file.read(record);
    SoldItem item;
    item.record = static_cast<int>(record);
    item.name = std::string(trimmed_field(file.text(sales_item::kItemName)));
    item.item_number = file.single(sales_item::kItemNumber);
    item.quantity = static_cast<float>(file.integer(sales_item::kQuantitySold));
    item.amount = file.single(sales_item::kSalesAmount);
    // An item is left out only when both are 0: an amount without a quantity still counts as a
    // figure of the day.
    if (item.quantity != 0 || item.amount != 0) day.items.push_back(std::move(item));
  }
  // The largest amount comes first, then the larger quantity: of two items at 30.6, the one sold
  // 12 times stands before the one sold 9 times. Being stable, the sort leaves full ties in record
  // order.
  std::stable_sort(day.items.begin(), day.items.end(), [](const SoldItem& a, const SoldItem& b) {
    if (a.amount != b.amount) return a.amount > b.amount;
    return a.quantity > b.quantity;
  });
}

// The fields an instruction posts into (a creation record points at POS
// record 0 and posts nothing).
std::set<int> posted_fields(HeldStoreFiles& files) {
  // A set, since several instructions may post into one field. Without the instruction file it
  // stays empty, and the day then shows only fields that are not 0.
  std::set<int> fields;
  auto held = files.records("KVDDFINB", storefiles::kInstructionRecordLength);
  if (!held) return fields;
  storefiles::InstructionFile instructions(std::move(held));
  for (std::int64_t r = 1; r <= instructions.record_count(); ++r) {
    const auto instruction = instructions.read(r);
    if (instruction.pos_record > 0) fields.insert(instruction.target_field);
  }
  return fields;
}

// The business day of the calendar is the day the posting posted into: the
// day the night covers, which the close that follows moves on from.
void read_calendar_day(HeldStoreFiles& files, const std::string& date, KeptDay& day) {
  auto held = files.records("KVDFIN", storefiles::kFinRecordLength);
  if (!held) return;
  storefiles::FinFile fin(std::move(held));
  // The date has to be YYYYMMDD in digits: "19880105" gives 1988, 1 and 5, while a part without
  // digits makes the conversion throw.
  const float today =
      days::day_number(std::stof(date.substr(0, 4)), std::stoi(date.substr(4, 2)), std::stoi(date.substr(6, 2)));
  const calendar::CalendarLoad load = calendar::read_calendar(fin, today);
  // Without a business record the date and the financial fields stay empty, and the books context
  // is not read either.
  if (load.fault != calendar::CalendarFault::None || load.dates.business_record < 1) return;
  const storefiles::FinRecord found = fin.read(load.dates.business_record);
  day.calendar_date = found.date_text();
  std::optional<storefiles::DefinitionFile> definitions;
  if (auto held_definitions = files.records("KVDDFINA", storefiles::kDefinitionRecordLength))
    definitions.emplace(std::move(held_definitions));
  // 0 without the definition file, so the test of f against it below also keeps the empty optional
  // from being read.
  const std::int64_t defined = definitions ? definitions->record_count() : 0;
  const std::set<int> posted = posted_fields(files);
  for (int f = 1; f <= storefiles::kFinancialFields; ++f) {
    const double value = found.field(f);
    // The fields the store posts into, and any other that holds a figure.
    if (value == 0 && !posted.count(f)) continue;
    std::string name =
        f <= defined ? std::string(trimmed_field(definitions->read(f).name)) : storefiles::created_field_name(f);
    day.financial_fields.push_back({f, std::move(name), value});
  }
  // Works from the same business record as the fields above, so both speak of one day.
  read_books_context(files, load.dates.business_record, day);
}

std::vector<std::string> lines_of(HeldStoreFiles& files, const std::string& stem) {
  std::vector<std::string> lines;
  auto reader = files.lines(stem);
  if (!reader) return lines;
  std::string line;
  // Blank lines are dropped, but the others are kept untrimmed, because the callers match texts at
  // the very start of a line.
  while (reader->read_line(line))
    if (!trimmed_field(line).empty()) lines.push_back(line);
  return lines;
}

// The inventory report's lines that are not an item's own eight lines.
bool inventory_exception(const std::string& line) {
  // A search from the back that may start only at 0 tests how the line begins. The texts are
  // compared letter for letter, spelling and capitals included.
  return (line.rfind("INVT ", 0) == 0 && line.find("contains invalid posting data") != std::string::npos) ||
         line.rfind("Cannot process ", 0) == 0 || line.rfind("Exeeded maximum length", 0) == 0;
}

// A number as the exceptions file writes it, " 0 " or "-0"; a text that is
// no number counts as not zero.
bool zero_text(const std::string& text) {
  // strtod passes over leading blanks but not trailing ones, hence the loop after it. In " 0 " it
  // stops behind the 0, and the loop then reaches the end.
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  while (end && *end == ' ') ++end;
  // The first test catches a text without a number, where end has not moved. "-0" passes, as it
  // compares equal to 0.
  return end != text.c_str() && end && *end == '\0' && value == 0;
}

}  // namespace

// With 4711, "BURGER", 2.5 and 1 after a head of 20 characters, name_start is 24, name_end 32 and
// sold 37. That cuts out 4711 from 20, BURGER from 26, 2.5 from 34 and the quantity from 47.
std::optional<UnknownPlu> parse_unknown_plu(const std::string& line) {
  // "PLU not on file :",NUMBER,"NAME",AMOUNT," Sold:",QUANTITY
  static const std::string kHead = "\"PLU not on file :\",";
  static const std::string kSold = ",\" Sold:\",";
  if (line.rfind(kHead, 0) != 0) return std::nullopt;
  // The last match is taken, so a name that holds the same text does not split the line early.
  const auto sold = line.rfind(kSold);
  const auto name_start = line.find(",\"", kHead.size());
  if (sold == std::string::npos || name_start == std::string::npos || name_start >= sold) return std::nullopt;
  // Searched backwards from the quantity mark, so a quote and comma inside the name stay part of
  // it.
  const auto name_end = line.rfind("\",", sold - 1);
  if (name_end == std::string::npos || name_end < name_start + 2) return std::nullopt;
  UnknownPlu plu;
  plu.plu = line.substr(kHead.size(), name_start - kHead.size());
  plu.name = line.substr(name_start + 2, name_end - name_start - 2);
  plu.amount = line.substr(name_end + 2, sold - name_end - 2);
  plu.sold = line.substr(sold + kSold.size());
  return plu;
}

KeptDay read_store_day(platform::FileSystem& fs, const std::string& data_dir, const std::string& ext,
                       const std::string& date) {
  KeptDay day;
  HeldStoreFiles files(fs, data_dir, ext);
  read_hours(files, day);
  read_items(files, day);
  read_calendar_day(files, date, day);
  read_pos_totals(files, day);
  read_labour(files, day);
  for (const auto& line : lines_of(files, "plulist")) {
    auto plu = parse_unknown_plu(line);
    if (!plu) {
      // A line of another shape is kept whole as the name, so it still reaches the page.
      day.unknown_plus.push_back({"", line, "", ""});
    } else if (!zero_text(plu->amount) || !zero_text(plu->sold)) {
      // The register lists every slot of its PLU tables; an empty one sold nothing.
      day.unknown_plus.push_back(*plu);
    }
  }
  for (const auto& line : lines_of(files, "invt"))
    if (inventory_exception(line)) day.inventory_exceptions.push_back(line);
  return day;
}

// Table numbers the register holds but did not deliver. polled_flags has a character for each poll
// position, counted from 1, with X for received. The list is also empty when the setup file cannot
// be had, so empty does not prove that everything came.
std::vector<int> tables_not_received(platform::FileSystem& fs, const std::string& data_dir, const std::string& ext,
                                     const std::string& polled_flags, bool labour_option) {
  std::vector<int> missing;
  HeldStoreFiles files(fs, data_dir, ext);
  const auto setup = files.records("KVD055", storefiles::kSetupRecordLength);
  if (!setup) return missing;
  std::string record(storefiles::kSetupRecordLength, '\0');
  setup->read(storefiles::kPollListRecord, record.data());
  const auto entries = storefiles::poll_list_entries(record.data());

  const auto index = files.records("KVDINDX", storefiles::kIndexRecordLength);
  auto on_register = [&](int table) {
    // Without the index, each table asked about counts as present, so a missing one is reported
    // rather than passed over.
    if (!index) return true;
    std::array<char, storefiles::kIndexRecordLength> entry{};
    // Tables count from 0 and records from 1, so table 0 has record 1.
    index->read(table + 1, entry.data());
    return storefiles::parse_index_record(entry.data()).byte_count > 0;
  };
  auto received = [&](int position) {
    // A position past the end of the flags counts as not received; the length is tested before the
    // character is read.
    return static_cast<std::size_t>(position) <= polled_flags.size() &&
           polled_flags[static_cast<std::size_t>(position - 1)] == 'X';
  };
  constexpr int kFirst = 16;
  // The labour option adds positions 31 to 34 to the check.
  const int last = labour_option ? 34 : 30;
  constexpr int kTableZeroPosition = 35;
  for (int position = kFirst; position <= last; ++position) {
    const int table = entries[static_cast<std::size_t>(position - 1)];
    // The range is tested first, so a number outside it never reaches the index. Table 0 is left
    // to the check after the loop.
    if (table < 1 || table > 80 || !on_register(table)) continue;
    // A table listed at two positions is reported once.
    if (!received(position) && std::find(missing.begin(), missing.end(), table) == missing.end())
      missing.push_back(table);
  }
  // Table 0 is fetched on every call, at its entry or after the others.
  if (on_register(0) && !received(kTableZeroPosition)) missing.push_back(0);
  return missing;
}

}  // namespace kv::night
