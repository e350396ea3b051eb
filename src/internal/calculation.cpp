/*
 * Sums the internal totals file by file. The entries of one file are picked from the table, their
 * formulas compiled into shared slots, and each record then runs every condition and, where it
 * holds, the value. Results and failures go straight into the table through pointers, so the table
 * must stay in place during the call.
 */
#include "internal/calculation.h"

#include <vector>

#include "base/numeric.h"
#include "formula/formula.h"
#include "internal/record_fields.h"
#include "storefiles/layout.h"
#include "storefiles/store_file.h"

namespace kv::internal {
namespace {

struct Collected {
  int number;  // the definition's record number
  InternalTotal* total;
  formula::Formula value;
  formula::Formula condition;
};

// The totals of file F among 1-50, in record order, each marked as taken.
std::vector<Collected> collect(TotalsTable& table, int file_number) {
  std::vector<Collected> found;
  for (int r = 1; r <= kTotalsUsed; ++r) {
    InternalTotal& t = table[static_cast<std::size_t>(r - 1)];
    // Entries beyond the definition file have an empty state; a switched-off "0" matches no file,
    // as file numbers start at 1.
    if (t.state.empty() || val(t.state) != file_number) continue;
    // The mark is not "0", so switched_off() stays false and the total is still posted.
    t.state = std::string(1, kTakenMark);
    found.push_back(Collected{r, &t, {}, {}});
  }
  return found;
}

// Keeps the first failure a formula meets.
void note(formula::Failure& kept, formula::Failure failure) {
  if (kept == formula::Failure::None) kept = failure;
}

}  // namespace

void calculate_totals(TotalsTable& table, const StoreFiles& files, ProgressBox& progress) {
  for (int file_number = 1; file_number <= storefiles::kLayoutFileCount; ++file_number) {
    std::vector<Collected> totals = collect(table, file_number);
    // A store file that no total uses is never selected or read.
    if (totals.empty()) continue;

    formula::SlotTable slots;
    for (Collected& c : totals) {
      c.value = formula::compile(c.total->value_formula, slots);
      c.condition = formula::compile(c.total->condition_formula, slots);
      note(c.total->value_failure, c.value.failure);
      note(c.total->condition_failure, c.condition.failure);
    }
    // Looked up only after every formula is compiled, since the formulas of all totals share these
    // slots.
    const formula::Variables variables = formula::Variables::find(slots);

    storefiles::StoreFile file = storefiles::select_store_file(files.fs, file_number, files.data_dir, files.store_ext);
    progress.show_file(file_number);
    const StoreRecordFields fields(file);
    const std::int64_t count = file.record_count();
    for (std::int64_t n = 1; n <= count; ++n) {
      // The fields come from the file's current record, so the read must precede the refill.
      file.read(n);
      variables.refill(slots, fields, n);
      for (Collected& c : totals) {
        progress.show_record(n, count, c.number);
        const formula::Outcome condition = formula::run(c.condition, slots);
        note(c.total->condition_failure, condition.failure);
        // Any non-zero result counts as true. The value formula is not run otherwise, so its
        // run-time failures show only for records that meet the condition.
        if (val(condition.value.text) == 0) continue;
        const formula::Outcome value = formula::run(c.value, slots);
        note(c.total->value_failure, value.failure);
        c.total->total += val(value.value.text);
      }
    }
    progress.finish_file();
  }
}

}  // namespace kv::internal
