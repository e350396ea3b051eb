// Hourly sales and labour: table 25 summed into 24 hour slots, written to
// the hourly activity file, folded into the day-of-week averages, and the
// day's labour hours, labour cost and transactions posted as POS totals.
#include <array>
#include <cstring>

#include "base/number_style.h"
#include "base/numeric.h"
#include "base/picture.h"
#include "convert/phases.h"
#include "convert/table_limits.h"
#include "storefiles/layout.h"
#include "storefiles/mbf.h"
#include "storefiles/poll_setup.h"
#include "storefiles/store_file.h"

namespace kv::convert {
namespace {

namespace hour = storefiles::hourly_fields;

constexpr int kTable = 25;
constexpr int kSlots = 24;
constexpr std::size_t kDayRecordLength = 256;
constexpr std::uint64_t kShortestTable = 130;
constexpr const char* kHourPicture = "Hour##  Trans##### Net##,###.## Lab Hrs###.## Lab Cost#####.## ##";

// Serves three uses: the values of one record, the sum of one hour and the sum of the whole day.
struct Slot {
  float net = 0;
  float transactions = 0;
  float labour_hours = 0;
  float labour_cost = 0;

  void add(const Slot& other) {
    net += other.net;
    transactions += other.transactions;
    labour_hours += other.labour_hours;
    labour_cost += other.labour_cost;
  }
};

// Character 301 of record 5 of the poll set-up file: which of the table's
// four transaction counts is the hour's transactions.
int transaction_selector(ConvertRun& run) {
  auto setup = run.fs().open_records(run.path("kvd055"), storefiles::kSetupRecordLength);
  std::array<char, storefiles::kSetupRecordLength> record{};
  setup->read(5, record.data());
  // Anything but 1 to 4, such as a blank or a zero byte, selects count 1.
  const char digit = record[300];
  return digit >= '1' && digit <= '4' ? digit - '0' : 1;
}

// Count 2 lies in characters 41-46, which exist only in records of 23 bytes (46 characters). With
// any other length it counts as 0 and those characters are not read.
float transactions_of(const TableRecord& record, int selector, int length) {
  switch (selector) {
    case 2:
      return length == 23 ? static_cast<float>(record.digits(41, 46)) : 0.0f;
    case 3:
      return static_cast<float>(record.digits(33, 36));
    case 4:
      return static_cast<float>(record.digits(37, 40));
    default:
      return static_cast<float>(record.digits(5, 8));
  }
}

void write_hourly_file(ConvertRun& run, const std::array<Slot, kSlots + 1>& slots) {
  auto file = storefiles::select_store_file(run.fs(), storefiles::kHourlyFile, run.data_dir(), run.store_ext());
  // Record s holds hour s, so midnight is record 24. Element 0 of the array is not used.
  for (int s = 1; s <= kSlots; ++s) {
    // Fields 3 and 6 are described as text; they get four zero bytes.
    file.clear();
    file.set_single(hour::kNetSales, slots[s].net);
    file.set_single(hour::kTransactions, slots[s].transactions);
    file.set_single(hour::kLabourCost, slots[s].labour_cost);
    file.set_single(hour::kLabourHours, slots[s].labour_hours);
    file.write(s);
  }
}

// A slot of the day-of-week record: average net sales (4-byte real) and
// average transactions (2-byte integer).
struct DaySlotView {
  char* at;
  float net() const { return mbf::to_single(reinterpret_cast<const std::uint8_t*>(at)); }
  float transactions() const { return mbf::to_integer(reinterpret_cast<const std::uint8_t*>(at + 4)); }
  void set_net(float value) {
    const auto bytes = mbf::from_single(value);
    std::memcpy(at, bytes.data(), bytes.size());
  }
  void set_transactions(double value) {
    const auto bytes = mbf::from_integer(to_integer(value));
    std::memcpy(at + 4, bytes.data(), bytes.size());
  }
};

// Keeps a running average in which today weighs as much as all earlier days together: a stored net
// of 100 and 200 today give 150. The 24 slots fill 144 of the record's 256 bytes; the others are
// written back as they were read.
void fold_into_day_of_week(ConvertRun& run, const std::array<Slot, kSlots + 1>& slots) {
  std::unique_ptr<platform::RecordFile> file;
  std::array<char, kDayRecordLength> record{};
  run.stmt(2400, [&] {
    file = run.fs().open_records(run.path("kvdaystk"), kDayRecordLength);
    // A file too short to hold this weekday leaves the buffer at zeros, so each slot then starts
    // as an empty one.
    if (file->record_count() >= run.weekday()) file->read(run.weekday(), record.data());
  });
  for (int s = 1; s <= kSlots; ++s) {
    DaySlotView slot{record.data() + 6 * (s - 1)};
    const Slot& today = slots[s];
    // Decided once, on net sales alone, before statement 2410 changes them. An empty slot takes
    // today's values, and the averaging below then leaves them as they are: (200 + 200) / 2 = 200.
    const bool empty = slot.net() == 0;
    if (empty) {
      run.stmt(2410, [&] { slot.set_net(today.net); });
      run.stmt(2420, [&] { slot.set_transactions(today.transactions); });
    }
    // Net and transactions are separate statements, so an overflow in one does not stop the other.
    run.stmt(2430, [&] { slot.set_net((slot.net() + today.net) / 2); });
    run.stmt(2440, [&] { slot.set_transactions((slot.transactions() + today.transactions) / 2); });
  }
  run.stmt(2450, [&] { file->write(run.weekday(), record.data()); });
}

}  // namespace

void run_hourly_phase(ConvertRun& run) {
  int selector = 1;
  storefiles::TableEntry entry{};
  TableFile table;
  int length = 0;
  run.stmt(2000, [&] { selector = transaction_selector(run); });
  run.stmt(2010, [&] {
    entry = run.index().lookup(kTable);
    length = whole_within(entry.record_length, 0, 255);
    // The length counts bytes, at two characters each. Anything below 23 is read as 20 bytes (40
    // characters), the layout without count 2.
    if (length < 23) length = 20;
    table = run.open_table(kTable, 2 * length);
  });
  // Returns before any store file is written, so without a usable table the hourly file and the
  // averages keep their earlier contents.
  if (table.length() < kShortestTable) return;

  std::array<Slot, kSlots + 1> slots{};
  Slot day;
  std::int64_t last = 0;
  run.stmt(2020, [&] { last = records_to_convert(entry, kTable, kHourRecordCapacity); });
  // Record 1 is not an hour record and is passed over.
  for (std::int64_t r = 2; r <= last; ++r) {
    run.stmt(2100, [&] {
      run.show(print_item(static_cast<float>(r)) + ":");
      const TableRecord record = table.record(r);
      int hour = static_cast<int>(record.digits(1, 2));
      // Hour 0 and hours out of range all go to slot 24: 13 stays 13, while 0 and 37 both end in
      // 24.
      if (hour < 0 || hour > 24) hour = 0;
      const int slot = hour == 0 ? kSlots : hour;
      // Only a 'B' keeps the net positive; any other character makes it negative.
      const float sign = record.at(16) == 'B' ? 1.0f : -1.0f;
      Slot values;
      values.net = sign * static_cast<float>(record.digits(9, 16)) / 100.0f;
      values.transactions = transactions_of(record, selector, length);
      // Hours and minutes are separate fields: 7 hours and 30 minutes become 7.5.
      values.labour_hours =
          static_cast<float>(record.digits(21, 24)) + static_cast<float>(record.digits(25, 26)) / 60.0f;
      values.labour_cost = static_cast<float>(record.digits(27, 32)) / 100.0f;
      // Added before the line is shown, so an error in formatting the line does not lose the
      // record's values.
      slots[slot].add(values);
      day.add(values);
      run.show(format_picture(kHourPicture, {static_cast<float>(slot), values.transactions, values.net,
                                             values.labour_hours, values.labour_cost, static_cast<float>(hour)}));
      run.show("");
    });
  }
  run.stmt(2300, [&] { write_hourly_file(run, slots); });
  fold_into_day_of_week(run, slots);

  // The marker is set for the postings only and blanked after them, so an error elsewhere is not
  // reported as a POS update.
  run.stmt(2500, [&] { run.mark_pos_update(); });
  // The day's figures go in as amounts with a count of 0, the transactions included.
  run.stmt(2510, [&] { run.post("Total Labor Hours 1", 0, day.labour_hours); });
  run.stmt(2520, [&] { run.post("Total Labor $ 1", 0, day.labour_cost); });
  run.stmt(2530, [&] { run.post("Total Trans From Hourly 1", 0, day.transactions); });
  run.stmt(2540, [&] { run.mark(" "); });
}

}  // namespace kv::convert
