#include "convert/convert_job.h"

#include "base/numeric.h"
#include "base/run_error.h"
#include "calendar/daynum.h"
#include "convert/phases.h"
#include "convert/table5_utility.h"
#include "frame/error_handler.h"
#include "frame/store_lock.h"
#include "platform/process/freed_memory.h"
#include "storefiles/store_path.h"

namespace kv::convert {
namespace {

constexpr std::size_t kDefaultRecordLength = 128;

// Without the table index every table reads as empty, and the counter
// phase would set the transaction counter and the non-resettable total to
// 0: the run stops before it writes anything, with the reason on the screen
// and in the error log (as its operation text).
void require_register_tables(Job& job) {
  const Block& b = job.block();
  const std::string path = storefiles::store_file_path(b.data_dir, "kvdindx", b.store_ext);
  const auto problem = storefiles::index_problem(job.fs(), path);
  if (!problem) return;
  const std::string reason = "no register tables: table index KVDINDX." + b.store_ext + " " + *problem;
  job.screen().print_line(reason);
  job.operation_marker = std::string(kRevisionLabel) + "," + reason;
  throw RunError(*problem == "missing" ? kFileNotFound : kInputPastEnd, reason);
}

std::string numbers_text(const std::vector<int>& tables) {
  std::string out;
  for (int t : tables) out += (out.empty() ? "" : " ") + std::to_string(t);
  return out;
}

// The tables this day's poll received. The ones of the poll list it did not
// receive are listed and never converted; a run that would convert no table
// at all stops before it writes anything: posting the day's totals from
// nothing would book a day of zeros.
TableSelection this_days_tables(Job& job) {
  const Block& b = job.block();
  TableSelection selection = select_tables(job.fs(), b, b.data_dir, b.store_ext);
  if (!selection.active) return selection;
  const std::string poll = "the poll of " + selection.poll_day;
  const auto missing = selection.not_received();
  if (!missing.empty())
    job.screen().print_line("Tables not received by " + poll + ", not converted: " + numbers_text(missing));
  for (int t : converted_tables())
    if (selection.received_table(t)) return selection;
  const std::string reason = "no register table to convert: " + poll + " received none of store " + b.store_ext +
                             (missing.empty() ? "" : " (not received: " + numbers_text(missing) + ")");
  job.screen().print_line(reason);
  job.operation_marker = std::string(kRevisionLabel) + "," + reason;
  throw RunError(kFileNotFound, reason);
}

// What a run killed on the store left: a swap under way is finished, the
// hold files of a run that never got there are removed. True when it was a
// conversion that had got to its end: it counts, and is not made twice.
bool settle_earlier_run(Job& job) {
  const Block& b = job.block();
  const auto settled = storefiles::settle_store(job.fs(), b.data_dir, b.store_ext);
  if (!settled || !settled->finished || settled->program != kProgramName) return false;
  job.screen().print_line("The interrupted conversion of store " + b.store_ext + " is complete");
  return true;
}

}  // namespace

int conversion_weekday(const std::string& conversion_date, int year) {
  const auto part = [&](std::size_t from) {
    return from < conversion_date.size() ? val(conversion_date.substr(from, 2)) : 0.0;
  };
  const double month = part(3);
  const double day = part(5);
  if (month < 1 || month > 12 || day < 1 || day > 31) {
    throw RunError(kIllegalFunctionCall, "conversion date text \"" + conversion_date + "\"");
  }
  const float number = days::day_number(static_cast<float>(year), static_cast<int>(month), static_cast<int>(day));
  return days::weekday_index(number);
}

ConvertJob::ConvertJob(platform::Env& env, Block& block) : Job(env, block, kProgramName, kVersion) {}

TrapAction ConvertJob::trap(const RunError& error, int line) {
  if (utility_mode_) {
    // The utility passes over overflows; anything else ends it silently.
    if (error.number() == kOverflow) return TrapAction::Resume;
    end(0);
  }
  if (error.number() == kOverflow || error.number() == kDivisionByZero) return TrapAction::Resume;
  unattended = 1;
  return errhand(*this, error, line, ErrhandForm::Extended);
}

void ConvertJob::close_all_files() {
  if (run_) run_->close_files();
  // A run that did not get to its end changes nothing.
  if (changes_) changes_->discard();
}

void ConvertJob::utility() {
  utility_mode_ = true;
  run_table5_utility(*this);
}

void ConvertJob::body() {
  unattended = 1;
  Block& b = block();
  stmt(100, [&] {
    screen().print_line("begin job kv0dncr3");
    screen().cls();
  });
  stmt(110, [&] {
    const auto* row = b.store_row();
    if (!row) throw RunError(kSubscriptOutOfRange, "store number");
    b.store_ext = (*row)[7];
  });
  stmt(112, [&] { lock_ = take_store_lock(*this, b.data_dir, b.store_ext); });
  bool done_before = false;
  stmt(113, [&] { done_before = settle_earlier_run(*this); });
  if (done_before) return;
  stmt(115, [&] { require_register_tables(*this); });
  changes_ = std::make_unique<storefiles::StoreTransaction>(fs(), b.data_dir, b.store_ext, kProgramName);
  stmt(120, [&] {
    changes_->open_records(storefiles::store_file_path(b.data_dir, "dat", b.store_ext), kDefaultRecordLength);
  });
  int weekday = 1;
  stmt(130, [&] { weekday = conversion_weekday(b.conversion_date, clock().now().year); });
  stmt(140, [&] { run_ = std::make_unique<ConvertRun>(*this, *changes_, b.data_dir, b.store_ext, weekday); });
  if (!run_) return;
  stmt(150, [&] { run_->select_tables(this_days_tables(*this)); });
  if (b.labour_option == "Y") run_payroll_phase(*run_);
  run_hourly_phase(*run_);
  run_counter_phase(*run_);
  run_inventory_phase(*run_);
  run_sales_item_phase(*run_);
  // The night's stamp goes in place with the run's other changes: a night
  // started again knows that this step's conversion was done and never
  // converts the same poll twice.
  if (!env().night_step.empty())
    stmt(5990, [&] {
      changes_->replace_file(storefiles::store_file_path(b.data_dir, "KVDNIGHT", b.store_ext),
                             env().night_step + "\r\n");
    });
  stmt(6000, [&] {
    run_->close_files();
    changes_->commit_last();
  });
}

int convert_main(int argc, char** argv) {
  // The run rebuilds whole store files of up to 380 KB, several times over;
  // at the capacity limits its heap peaks at about 2.5 MB.
  constexpr std::size_t kExpectedHeap = 3 * 1024 * 1024;
  platform::keep_freed_memory(kExpectedHeap);
  return job_main(argc, argv, {kProgramName, "register table conversion (table 5 listing with run state 0)", kVersion},
                  [](platform::Env& env, Block& block) {
                    ConvertJob job(env, block);
                    return run_job(job);
                  });
}

}  // namespace kv::convert
