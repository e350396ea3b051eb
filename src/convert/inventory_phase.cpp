// Inventory usage: table 31 holds one record per inventory item (price,
// unit conversions, counts and the day's movements), table 29 the names of
// the units. When the store's switch file says so, every item is written to
// the inventory report and its inventory record brought up to date.
#include <array>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/number_style.h"
#include "base/numeric.h"
#include "base/picture.h"
#include "base/run_error.h"
#include "convert/inventory_item.h"
#include "convert/phases.h"
#include "storefiles/layout.h"
#include "storefiles/mbf.h"
#include "storefiles/store_file.h"
#include "storefiles/store_path.h"
#include "storefiles/whole_file.h"

namespace kv::convert {
namespace {

namespace inv = storefiles::inventory_fields;

constexpr int kItemTable = 31;
constexpr int kUnitTable = 29;
constexpr int kItemChars = 102;
constexpr int kUnitChars = 10;
constexpr std::size_t kUnitCapacity = 255;
constexpr std::int64_t kInventoryCapacity = 999;
// Marks a count that has not been filled in yet. It is compared for exact equality, so the code
// that writes it and the code that tests it must both use this constant.
constexpr float kUnset = -0.0001f;
constexpr const char* kInvalidPicture =
    "INVT ##### \\         \\ contains invalid posting data... beg=#####  end=#####";
constexpr const char* kZeroNumberPicture = "Cannot process \\        \\ with zero Inventory number";
constexpr const char* kFullMessage = "Exeeded maximum length of Inventory file...";

// The first number of the switch file, as INPUT # reads it; nullopt for a
// file without one.
std::optional<double> first_number(platform::TextReader& reader) {
  // Blank lines are skipped, and a comma, blank or tab ends the number: "1,5" gives 1.
  std::string line;
  while (reader.read_line(line)) {
    const auto start = line.find_first_not_of(" \t");
    if (start == std::string::npos) continue;
    const auto end = line.find_first_of(", \t", start);
    return val(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
  }
  return std::nullopt;
}

bool switched_on(ConvertRun& run) {
  const std::string path = storefiles::store_file_path("", "ncrinvt", run.store_ext());
  // Opening for append creates a missing file without changing an existing one, and reset closes
  // it before it is read. A new file holds no number, so the phase stays off.
  run.fs().open_append(path).reset();
  auto reader = run.fs().open_input(path);
  const auto number = first_number(*reader);
  return number && *number == 1;
}

std::vector<std::string> load_unit_names(ConvertRun& run) {
  std::vector<std::string> names;
  const TableFile file = run.open_table(kUnitTable, kUnitChars);
  // With fewer than two records there are no names, and the unit names of all items become blanks.
  if (file.records_in_file() < 2) return names;
  for (std::int64_t i = 1; i <= file.records_in_file(); ++i) {
    // Tested before the name is added, so 255 names are accepted and the 256th raises the error.
    // Record i becomes name i, the numbering that unit_name uses.
    if (names.size() == kUnitCapacity) throw RunError(kSubscriptOutOfRange, "more than 255 unit names");
    names.push_back(file.record(i).name(1, kUnitChars));
    run.show(print_item(static_cast<float>(i)) + names.back());
  }
  return names;
}

// Matches items to inventory records and updates them through one shared record buffer in the
// store file. numbers_ gives the inventory number of each record, with 0 for a free one;
// first_record_ gives the lowest record of each number. load must run before the first update, or
// existing items would not be found. The run, file and report are held by reference and must
// outlive the object.
class InventoryUpdate {
 public:
  InventoryUpdate(ConvertRun& run, storefiles::StoreFile& file, TextBuffer& report)
      : run_(run), file_(file), report_(report) {}

  void load() {
    run_.show("Inventory item records...");
    const auto numbers = storefiles::field_of_every_record(run_.fs(), run_.path("KVDINVT"), file_.layout(),
                                                           inv::kInventoryNumber, kInventoryCapacity);
    for (std::size_t i = 1; i <= numbers.size(); ++i) {
      if (i > kInventoryCapacity) throw RunError(kSubscriptOutOfRange, "more than 999 inventory records");
      numbers_[i] = mbf::to_single(reinterpret_cast<const std::uint8_t*>(numbers[i - 1].data()));
      // emplace keeps an entry that is already there: with number 12 in records 3 and 8, the map
      // holds 3. Free records are left out.
      if (numbers_[i] != 0) first_record_.emplace(numbers_[i], static_cast<std::int64_t>(i));
    }
  }

  // The item's report lines, on the screen and in the report file.
  void report(const InventoryItem& item) {
    for (const auto& line : item_report_lines(item)) line_out(line);
  }

  void update(const InventoryItem& item, bool labour_option) {
    // '!' is the character after the blank, so this passes over an item whose name is empty or
    // starts with a blank.
    if (item.name < "!") return;
    std::optional<std::int64_t> record;
    // A new record is written by find and read back below, so new and existing items go through
    // the same steps.
    run_.stmt(4300, [&] { record = find(item); });
    if (!record) return;
    bool left_alone = false;
    run_.stmt(4310, [&] {
      file_.read(*record);
      // With the labour option on, a record whose created mark contains a 'W' is not changed at
      // all.
      left_alone = labour_option && file_.text(inv::kCreatedMark).find('W') != std::string::npos;
    });
    if (left_alone) return;
    run_.stmt(4320, [&] {
      // Only a blank mark is replaced; any other mark is kept.
      if (file_.text(inv::kUpdatedMark) == " ") file_.set_text(inv::kUpdatedMark, "Z");
    });
    // Negative counts mean bad data: the name and the updated mark are still written, but counts,
    // prices and costs keep their stored values.
    if (item.beginning < 0 || item.ending < 0) {
      run_.stmt(4330, [&] {
        line_out(
            format_picture(kInvalidPicture, {static_cast<float>(item.number), item.name, item.beginning, item.ending}));
        file_.set_text(inv::kItemName, item.name);
        file_.write(*record);
      });
      return;
    }
    run_.stmt(4340, [&] {
      // The register's beginning count is taken only while the stored one is unset, so a count
      // already filled in is not replaced.
      if (file_.single(inv::kBeginningCount) == kUnset) file_.set_single(inv::kBeginningCount, item.beginning);
    });
    run_.stmt(4350, [&] {
      // A 0 from the register leaves the stored value alone: an ending count of 12 stays 12. The
      // price must be stored before the cost step below, which reads it back from the record.
      if (item.ending != 0) file_.set_single(inv::kEndingCount, item.ending);
      if (item.adjustment != 0) file_.set_single(inv::kAdjustment, item.adjustment);
      if (item.waste != 0) file_.set_single(inv::kWaste, item.waste);
      if (item.received != 0) file_.set_single(inv::kReceived, item.received);
      if (item.price != 0) file_.set_single(inv::kPrice, item.price);
    });
    run_.stmt(4360, [&] {
      if (item.fin_waste == 0) return;
      // Finished waste is added to three running totals, where the fields above are replaced: 2.5
      // stored and 1 today give 3.5. Applying the same item twice would count it twice.
      for (int field : {inv::kFinishedWaste1, inv::kFinishedWaste2, inv::kFinishedWaste3})
        file_.set_single(field, file_.single(field) + item.fin_waste);
    });
    run_.stmt(4370, [&] {
      const float cost = file_.single(inv::kStoredCost);
      const float unit_price = file_.single(inv::kPrice) / item.f1;
      // Weighs stock on hand against goods received. With 10 units at a cost of 2, and 30 received
      // at a price of 12 and a first factor of 4, the unit price is 3 and the average (20 + 90) /
      // 40 = 2.75. Without a positive stock value the unit price is used alone.
      if (item.beginning * cost > 0) {
        const float units = item.beginning + item.received;
        // Floating-point division would give infinity or not-a-number here without raising
        // anything, so the error is thrown by hand; the old average then stays.
        if (units == 0) throw RunError(kDivisionByZero, "average unit cost");
        file_.set_single(inv::kAverageUnitCost, (item.beginning * cost + item.received * unit_price) / units);
      } else {
        file_.set_single(inv::kAverageUnitCost, unit_price);
      }
    });
    run_.stmt(4380, [&] {
      file_.set_text(inv::kItemName, item.name);
      // The changes above are made in the buffer and reach the file here. An abandoned statement
      // among them loses only its own changes.
      file_.write(*record);
    });
  }

 private:
  void line_out(const std::string& line) {
    run_.show(line);
    report_.write_line(line);
  }

  std::optional<std::int64_t> find(const InventoryItem& item) {
    const float v = static_cast<float>(item.number);
    // Number 0 marks a free record, so it cannot belong to an item.
    if (v == 0) {
      line_out(format_picture(kZeroNumberPicture, {item.name}));
      return std::nullopt;
    }
    // Read again for each item, because new records make the file longer.
    const std::int64_t records = file_.record_count();
    // The first record of the number, as a search from record 1 finds it.
    if (const auto known = first_record_.find(v); known != first_record_.end() && known->second <= records) {
      run_.show("found" + print_item(static_cast<float>(known->second)) + print_item(v));
      return known->second;
    }
    // The first free record is used again, and only without one is the file extended: with 40
    // records and number 0 in record 7 the item goes to 7, otherwise to 41.
    std::int64_t free = records + 1;
    for (std::int64_t i = 1; i <= records; ++i) {
      if (numbers_[i] == 0) {
        free = i;
        break;
      }
    }
    // Record 999 is the last one allowed; an item that would need record 1000 is reported and not
    // stored.
    if (free > kInventoryCapacity) {
      line_out(kFullMessage);
      return std::nullopt;
    }
    run_.show("not found" + print_item(static_cast<float>(free)));
    write_new_record(free, item);
    // Both lookups are updated after the write has succeeded, so a failed write leaves the record
    // free and a later search finds the new item.
    numbers_[free] = v;
    first_record_.emplace(v, free);
    return free;
  }

  void write_new_record(std::int64_t record, const InventoryItem& item) {
    // The buffer is shared by all items, so it is cleared to keep the previous item's values out
    // of the new record.
    file_.clear();
    file_.set_text(inv::kItemName, item.name);
    for (int field : {2, 3, 4, 5, 6, 7, 12, 13, 23, 25, 26, 27}) file_.set_text(field, " ");
    file_.set_single(inv::kPrice, item.price);
    file_.set_text(inv::kUnitName3, item.unit3);
    file_.set_single(inv::kFactor1, item.f1);
    file_.set_text(inv::kUnitName2, item.unit2);
    file_.set_text(inv::kUnitName1, item.unit1);
    file_.set_single(inv::kFactor2, item.f2);
    file_.set_text(inv::kCreatedMark, "D");
    file_.set_single(inv::kInventoryNumber, static_cast<float>(item.number));
    for (int block :
         {inv::kDayBlock, inv::kWeekBlock, inv::kPeriodBlock, inv::kPreviousWeekBlock, inv::kPreviousPeriodBlock}) {
      // Each block starts with two counts, and both begin as unset.
      file_.set_single(block, kUnset);
      file_.set_single(block + 1, kUnset);
    }
    file_.set_single(inv::kEndingCount, kUnset);
    file_.write(record);
  }

  ConvertRun& run_;
  storefiles::StoreFile& file_;
  TextBuffer& report_;
  std::array<float, kInventoryCapacity + 1> numbers_{};
  std::unordered_map<float, std::int64_t> first_record_;
};

}  // namespace

void run_inventory_phase(ConvertRun& run) {
  bool on = false;
  run.stmt(4000, [&] { on = switched_on(run); });
  if (!on) return;
  std::vector<std::string> units;
  run.stmt(4010, [&] { units = load_unit_names(run); });

  TableFile items;
  run.stmt(4020, [&] {
    run.index().lookup(kItemTable);
    items = run.open_table(kItemTable, kItemChars);
  });
  // Returns before open_text, which would empty the report file of an earlier run.
  if (items.records_in_file() < 2) return;

  TextBuffer* report = nullptr;
  std::optional<storefiles::StoreFile> inventory;
  run.stmt(4030, [&] {
    report = &run.open_text("invt");
    inventory.emplace(
        storefiles::select_store_file(run.fs(), storefiles::kInventoryFile, run.data_dir(), run.store_ext()));
  });
  // Statement 4030 may have been abandoned halfway, leaving one of the two unset.
  if (!report || !inventory) return;
  InventoryUpdate update(run, *inventory, *report);
  run.stmt(4040, [&] { update.load(); });

  const bool labour_option = run.block().labour_option == "Y";
  for (std::int64_t r = 1; r <= items.records_in_file(); ++r) {
    // Made anew for each record: if reading it is abandoned, the name stays empty and update
    // passes over the item, so the previous item's values are not applied again.
    InventoryItem item;
    run.stmt(4100, [&] {
      const TableRecord record = items.record(r);
      // The record's position is the item's inventory number, so the loop starts at 1 and must not
      // leave out or reorder records.
      item = read_inventory_item(record, static_cast<int>(r), units);
      run.block().door_48 = static_cast<float>(item.unit2_index);
      run.show(item_screen_line(item, record));
    });
    // Each item is reported, even one that update then leaves alone.
    run.stmt(4200, [&] { update.report(item); });
    update.update(item, labour_option);
  }
  run.stmt(4400, [&] { report->flush(); });
}

}  // namespace kv::convert
