// Register counters and totals: table 5 holds a counters record and one
// record per system financial total; all of them are posted into the POS
// totals file. The posting mode "A" is set once, so it lasts only up to the
// first total that already exists (POSSUB empties it there).
#include <string>

#include "base/numeric.h"
#include "convert/phases.h"

namespace kv::convert {
namespace {

constexpr int kTable = 5;

std::string total_name(const std::string& descriptor, std::int64_t record) {
  return (descriptor + " ").substr(0, 17) + std::to_string(record);
}

}  // namespace

void run_counter_phase(ConvertRun& run) {
  // Without this day's table 5 the counters and the non-resettable total
  // would be posted as 0.
  if (!run.received(kTable)) return;
  TableFile table;
  run.stmt(3000, [&] {
    run.mark_pos_update();
    const storefiles::TableEntry entry = run.index().lookup(kTable);
    table = run.open_table(kTable, 2 * whole_within(entry.record_length, 0, 255));
  });
  TableRecord counters;
  run.stmt(3010, [&] {
    counters = table.record(1);
    run.posting_mode() = "A";
  });
  run.stmt(3020, [&] { run.post("Reset Counter 1", static_cast<float>(counters.digits(9, 12)), 0); });
  run.stmt(3030, [&] { run.post("Transaction Counter 1", static_cast<float>(counters.digits(13, 18)), 0); });
  run.stmt(3040, [&] { run.post("Non Resetable Total 1", 0, counters.digits(31, 42) / 100); });
  const std::int64_t last = table.whole_records();
  for (std::int64_t r = 2; r <= last; ++r) {
    run.stmt(3100, [&] {
      const TableRecord record = table.record(r);
      const double sign = record.at(22) == 'D' ? -1 : 1;
      const double amount = sign * record.digits(13, 21) / 100;
      const auto count = static_cast<float>(record.digits(7, 11));
      run.post(total_name(record.name(23, 42), r), count, amount);
    });
  }
  run.stmt(3200, [&] { run.mark(" "); });
}

}  // namespace kv::convert
