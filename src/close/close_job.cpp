/*
 * Closes a store's business days pass by pass, then hands control to the menu or the queue. A pass
 * takes the poll day, loads the calendar, decides from the close list what is due, and changes the
 * store's files inside one transaction that is committed near its end. A year close commits a pass
 * of its own and has the calendar loaded again. The members carry state between the numbered
 * statements: interactive_ has to be settled before the first pass, and files_ has to exist before
 * records() or period_close() is called.
 */
#include "close/close_job.h"

#include <algorithm>
#include <cctype>

#include "calendar/daynum.h"
#include "calendar/year_pivot.h"
#include "close/calendar_marks.h"
#include "close/purges.h"
#include "close/span_resets.h"
#include "close/year_rebuild.h"
#include "frame/error_handler.h"
#include "frame/store_lock.h"
#include "storefiles/fin_view.h"
#include "storefiles/invoice_file.h"
#include "storefiles/layout.h"
#include "storefiles/pos_file.h"
#include "storefiles/store_path.h"
#include "storefiles/store_transaction.h"

namespace kv::close {

namespace {

constexpr const char* kQueueProgram = "kv0dque";
constexpr const char* kBackFromDetour = "kv0close";
constexpr const char* kReportQueue = "KV0RQUE";
constexpr const char* kSyncRequest = "SYNC";
constexpr int kDetourField = 3;
constexpr int kStoreExtensionField = 7;

// Compares without regard to case, so "KV0DQUE" matches "kv0dque". Names of different length are
// unequal because both ends are given to std::equal. The unsigned char parameters keep bytes above
// 127 valid for toupper.
bool same_name(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](unsigned char x, unsigned char y) { return std::toupper(x) == std::toupper(y); });
}

std::string day_text(double day) { return days::date_text(static_cast<float>(day)); }

}  // namespace

CloseJob::CloseJob(platform::Env& env, Block& block) : Job(env, block, kCloseProgramName, kCloseVersion) {}

// Also works when no transaction is open, since resetting an empty pointer does nothing;
// end_of_job relies on that after a pass that has already dropped its files.
void CloseJob::close_all_files() { files_.reset(); }

std::string CloseJob::store_path(const std::string& stem) {
  return storefiles::store_file_path(block().data_dir, stem, store_ext_);
}

// Needs the transaction that statement 350 creates in each pass. Going through it lets later steps
// of the pass see what earlier ones wrote.
std::unique_ptr<platform::RecordFile> CloseJob::records(const std::string& stem, std::size_t record_length) {
  return files_->open_records(store_path(stem), record_length);
}

// Called ahead of a step's work, so that the marker names the step under way if an error is
// trapped.
void CloseJob::operation(const std::string& name) { operation_marker = std::string(kCloseVersion) + "," + name; }

TrapAction CloseJob::trap(const RunError& error, int line) {
  // An unattended run hands control back to the queue, never to the close
  // itself (the next program reads "kv0close" after the detour).
  if (!interactive_) {
    block().next_program = kQueueProgram;
    block().queue_mode = 99;
  }
  return errhand(*this, error, line, ErrhandForm::Extended);
}

void CloseJob::body() {
  Block& b = block();
  stmt(100, [&] {
    operation("START");
    color_pair(1);
    screen().cls();
    screen().print_line("***BEGIN JOB KV0CLOSE***");
    // Decided once, before statement 700 or end_of_job overwrites next_program. Coming back from
    // the report queue counts as queued, because statement 700 itself put "kv0close" there.
    interactive_ = !same_name(b.next_program, kQueueProgram) && !same_name(b.next_program, kBackFromDetour);
    // Nobody watches a queued run: its errors never wait for a key.
    if (!interactive_) unattended = 1;
  });
  while (pass() == PassEnd::NextPass) {}
  end_of_job();
}

// A queue that polls the day before midnight passes tomorrow as its poll
// day: the day it polled has ended for the books, and is closed like one
// polled after midnight. Never more than a day ahead of the clock, so that
// a mistyped poll date cannot close days that have not come.
double CloseJob::queued_today(double system_today) const {
  // With the clock on day 500, a poll day of 501 is taken as today, while 502 is refused and 500
  // stands.
  if (poll_day_ > system_today && poll_day_ <= system_today + 1) return poll_day_;
  return system_today;
}

// Returns usable dates or does not return at all. An interactive run ends on the fault's screen in
// the menu; a queued run throws, so that the job's trap can lead back to the queue.
calendar::PostingDates CloseJob::load_store_calendar() {
  if (interactive_) return calendar::load_calendar(*this, env(), block(), store_ext_, *files_);
  // Queued: a calendar that cannot be used is this store's error; it must
  // not end the night's queue in the menu.
  const auto today = days::parse_system_date(date_text());
  if (!today) throw RunError(kIllegalFunctionCall, "system date " + date_text());
  calendar::CalendarLoad load;
  {
    auto file = records("KVDFIN", storefiles::kFinRecordLength);
    load = calendar::read_calendar(*file, queued_today(days::day_number(*today)));
  }
  switch (load.fault) {
    case calendar::CalendarFault::None:
      return load.dates;
    case calendar::CalendarFault::Orientation:
      operation("POSTING ORIENTATION NOT DEFINED FOR STORE " + store_ext_ + " - NO CLOSE");
      break;
    case calendar::CalendarFault::DateOrder:
      operation("INCORRECT DATE ENCOUNTERED STORE " + store_ext_ + " - NO CLOSE");
      break;
    case calendar::CalendarFault::CalendarError:
      operation("FINANCIAL PERIODS TABLE NOT CORRECT FOR STORE " + store_ext_ + " - NO CLOSE");
      break;
  }
  // Reached from the three fault cases, after the marker has been set to the reason.
  throw RunError(kIllegalFunctionCall, "financial calendar of store " + store_ext_);
}

// Sets both store_ext_ and poll_day_ for a queued pass, the extension from the block's store row.
// A missing row or a poll date that is no date throws before any store file is opened.
void CloseJob::read_poll_day() {
  Block& b = block();
  screen().print_line("In the AutoPoll loop...");
  const auto* row = b.store_row();
  if (row == nullptr) throw RunError(kSubscriptOutOfRange, "store number");
  store_ext_ = (*row)[kStoreExtensionField];
  screen().print_line("Poll date is " + b.poll_date + b.year_text);
  const auto poll = days::parse_poll_day(b.poll_date, b.year_text);
  if (!poll) {
    operation("POLL DATE \"" + b.poll_date + "\" YEAR \"" + b.year_text + "\" IS NOT A DATE - NO CLOSE");
    throw RunError(kIllegalFunctionCall, "poll date " + b.poll_date + " " + b.year_text);
  }
  poll_day_ = days::day_number(*poll);
}

CloseJob::PassEnd CloseJob::pass() {
  Block& b = block();
  stmt(200, [&] {
    // The flag is cleared so that it is taken once; sync_request_ keeps the request for the passes
    // that follow.
    if (b.polled_flags[1] == kSyncRequest) {
      sync_request_ = true;
      b.polled_flags[1].clear();
    }
  });
  stmt(300, [&] {
    operation("POLL DATE");
    // Zero means that no poll day was given; statement 500 replaces it with the day before today
    // in an interactive run.
    poll_day_ = 0;
    if (interactive_) {
      store_ext_ = b.store_ext;
    } else {
      read_poll_day();
    }
  });

  // Declared outside the statements because later ones use what this one loads. The values are not
  // refreshed when the pass changes the calendar.
  calendar::PostingDates dates;
  // The store is the close's alone; a conversion that a kill cut short in
  // its swap is finished first, so the day's files are whole.
  stmt(350, [&] {
    // Taken once: a run of several passes keeps it.
    if (!store_lock_) store_lock_ = take_store_lock(*this, b.data_dir, store_ext_);
    // Has to run before the new transaction is made, which would otherwise read files whose swap
    // is only half done.
    const auto settled = storefiles::settle_store(fs(), b.data_dir, store_ext_);
    if (settled && settled->finished && same_name(settled->program, kCloseProgramName)) {
      screen().print_line("Finished the interrupted close of store " + store_ext_);
    }
    // The pass's files, each read whole once, put in place together.
    files_ = std::make_unique<storefiles::StoreTransaction>(fs(), b.data_dir, store_ext_, kCloseProgramName);
  });
  stmt(400, [&] {
    operation("READ CALENDAR");
    screen().print_line("Reading financial period table for store " + store_ext_ + " ...");
    dates = load_store_calendar();
  });
  const bool weekly = dates.orientation == 'W';
  DueCloses due;
  stmt(500, [&] {
    if (dates.orientation == 'A') screen().print_line("Automatic mode");
    screen().print_line("Checking for closes...");
    due = due_closes(dates.close_list);
    if (due.period) b.door_45.clear();
    if (poll_day_ == 0) poll_day_ = dates.today - 1;
  });

  bool stop = false;
  stmt(600, [&] {
    // Ends the chain of passes. With daily closes, poll day 500 and business date 498, two passes
    // move the date to 499 and 500, and the third stops here. A synchronizing interactive run
    // stops at yesterday in the same way.
    if ((!interactive_ || sync_request_) && dates.business_date >= poll_day_) {
      screen().print_line("No more closing needs to occur...");
      screen().print_line("Synchronization complete...");
      stop = true;
    } else if (!due.day) {
      // The business day is today or later: closing it would move the
      // business date past today.
      screen().print_line("No more closing needs to occur...");
      stop = true;
    }
  });
  if (stop) return PassEnd::End;

  stmt(700, [&] {
    const auto* row = b.store_row();
    // A queued period close with a leading '*' in this field of the store row goes to the report
    // queue first, before this pass has changed a record. The files are closed ahead of the
    // hand-off, and next_program names the close as the place to come back to.
    if (due.period && !interactive_ && row && !(*row)[kDetourField].empty() && (*row)[kDetourField][0] == '*') {
      operation("REPORT QUEUE");
      close_all_files();
      b.next_program = kBackFromDetour;
      b.store_ext = store_ext_;
      hand_off(kReportQueue);
    }
  });

  stmt(800, [&] {
    operation("OPEN CALENDAR");
    screen().print_line("Opening financial period table...");
    if (records("KVDFIN", storefiles::kFinRecordLength)->record_count() < 1) calendar_bad_ = true;
  });
  if (calendar_bad_) return PassEnd::End;

  // A year close takes a whole pass, even in an interactive run. It rebuilds the table that
  // `dates` was read from, so the day is not closed with those values: the rebuilt calendar is
  // committed and the next pass loads it afresh.
  if (due.year) {
    stmt(900, [&] {
      operation("CLOSE YEAR");
      screen().print_line("Closing year...");
      auto days_file = records("KVDFIN", storefiles::kFinRecordLength);
      rebuild_year(
          *days_file, [&] { return records("KVDFIN", storefiles::kFinViewRecordLength); }, dates, screen());
      files_->commit();
      files_.reset();
    });
    return PassEnd::NextPass;
  }

  if (due.period) period_close(dates);

  stmt(1200, [&] {
    if (due.day) screen().print_line("Day will be closed...");
    if (due.week) screen().print_line("Week will be closed...");
    if (due.period) screen().print_line("Period will be closed...");
  });
  stmt(1300, [&] {
    operation("CLOSE SALES ITEMS");
    screen().print_line("Closing sales item file...");
    close_sales_items(records("KVDITEM", storefiles::layout_table(storefiles::kSalesItemFile).record_length), due);
  });
  stmt(1310, [&] {
    operation("CLOSE INVENTORY");
    screen().print_line("Closing Inventory file...");
    close_inventory(records("KVDINVT", storefiles::layout_table(storefiles::kInventoryFile).record_length), due);
  });
  stmt(1400, [&] {
    operation("DAY MARKER");
    // Worked out from the dates loaded at the start of the pass, so the period marks written since
    // then do not affect it.
    const double next = new_business_date(dates, due, weekly);
    screen().print_line("Setting new day marker to " + day_text(next) + "...");
    storefiles::FinFile fin(records("KVDFIN", storefiles::kFinRecordLength));
    if (!mark_days(fin, dates, next, screen())) calendar_bad_ = true;
  });
  if (calendar_bad_) {
    // Nothing of a pass that cannot move the calendar on is put in place.
    files_->discard();
    files_.reset();
    return PassEnd::End;
  }
  stmt(1500, [&] {
    operation("CLEAR POS TOTALS");
    screen().print_line("Clearing POS totals file...");
    clear_pos_totals();
  });
  // The day marker, period marks, purges and cleared totals go in with this one commit, so the
  // business date does not move on without the work that belongs to it. Dropping the transaction
  // makes the next pass open a new one.
  stmt(1600, [&] {
    operation("PUT CLOSE IN PLACE");
    files_->commit();
    files_.reset();
  });

  // Queued and synchronizing runs go round again until statement 600 stops them; a plain
  // interactive run closes one business date and ends.
  if (!interactive_ || sync_request_) {
    stmt(1700, [&] { screen().print_line("Synchronizing with today's date..."); });
    return PassEnd::NextPass;
  }
  return PassEnd::End;
}

// The purge limit is the first day of the period before the one being closed: closing period 5
// purges what is dated before period 4. In period 2 the limit is the year start, in period 1 it is
// 1 January 1980.
void CloseJob::period_close(const calendar::PostingDates& dates) {
  stmt(1100, [&] {
    operation("SET PERIOD MARKS");
    screen().print_line("Closing period...");
    storefiles::FinFile fin(records("KVDFIN", storefiles::kFinRecordLength));
    set_period_marks(fin, dates.business_record);
  });
  stmt(1110, [&] {
    operation("PURGE INVOICES");
    screen().print_line("Deleting invoices dated prior to " + day_text(dates.previous_period_start) + " ...");
    // A reference to the transaction's own bytes, so the assignment changes the pass's copy and
    // the commit in statement 1600 puts it in place.
    std::string& invoices = files_->bytes(store_path("KVDINVO"));
    invoices = purge_invoices(invoices, dates.previous_period_start);
  });
  stmt(1120, [&] {
    operation("PURGE HISTORY");
    screen().print_line("Deleting projection history prior to " + day_text(dates.previous_period_start) + " ...");
    std::string& history = files_->bytes(store_path("KVDHIST"));
    history = purge_history(history, dates.previous_period_start);
  });
}

void CloseJob::clear_pos_totals() {
  std::string& pos = files_->bytes(store_path("KVDPOS"));
  // Whole records are counted: bytes for two and a half records give 2, and the rest stays as it
  // is. Decoding and encoding in place keeps the other fields of each record.
  const std::size_t records = pos.size() / storefiles::kPosRecordLength;
  for (std::size_t r = 0; r < records; ++r) {
    char* record = pos.data() + r * storefiles::kPosRecordLength;
    storefiles::PosTotal total = storefiles::decode_pos_record(record);
    total.count = 0;
    total.amount = 0;
    storefiles::encode_pos_record(total, record);
  }
}

// Runs after the last pass, whether it closed something or not. Its report of a bad calendar comes
// before the statement that sets the next program and closes the files.
void CloseJob::end_of_job() {
  Block& b = block();
  operation("END");
  if (calendar_bad_) {
    // One statement per device, so that a printer retried after ENTER
    // prints its line once.
    const std::string line = "***FIN PERIOD FILE - NOT DEFINED CORRECTLY - STORE " + store_ext_;
    stmt(2000, [&] { screen().print_line(line); });
    stmt(2010, [&] { env().printer->write(line + "\r\n"); });
    stmt(2020, [&] { env().speaker->tone(500, 5); });
    stmt(2030, [&] { env().printer->write("\x0C"); });
  }
  stmt(2100, [&] {
    b.next_program = "KV0000";
    if (!interactive_) {
      b.next_program = kQueueProgram;
      b.queue_mode = 99;
      b.store_ext.clear();
      if (auto* row = b.store_row(); row && !(*row)[kDetourField].empty() && (*row)[kDetourField][0] == '*') {
        (*row)[kDetourField].erase(0, 1);
      }
    }
    close_all_files();
  });
  hand_off(interactive_ ? "kv0000" : b.next_program);
}

int run_close_job(platform::Env& env, Block& block) {
  CloseJob job(env, block);
  return run_job(job);
}

}  // namespace kv::close
