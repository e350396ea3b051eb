#include "poller/poller_job.h"

#include <cstring>

#include "base/numeric.h"
#include "base/picture.h"
#include "frame/color_pair.h"
#include "frame/error_handler.h"
#include "frame/failure_report.h"
#include "poller/modem.h"
#include "poller/poll_files.h"
#include "poller/poll_screen.h"
#include "storefiles/poll_setup.h"
#include "storefiles/polled_flags.h"
#include "storefiles/register_table_file.h"
#include "storefiles/store_path.h"
#include "storefiles/table_index.h"
#include "wire/framing.h"

namespace kv::poller {
namespace {

// Line and device errors that a second try can cure.
bool retryable(int number) {
  return number == kDeviceTimeout || number == kDeviceFault || number == kDeviceIoError ||
         number == kCommBufferOverflow;
}

}  // namespace

PollerJob::PollerJob(platform::Env& env, Block& block)
    : Job(env, block, kProgramName, kVersion),
      log_(*env.fs, statements_),
      line_(*env.clock, *env.keyboard, *env.screen, log_, statements_, times_),
      dialogue_(line_, *env.screen, log_, *env.fs, statements_, env.access_code) {}

void PollerJob::body() {
  times_.time_limit = clock().monotonic() + kCallTimeLimit;
  times_.call_start = clock().monotonic();
  screen().cls();
  try {
    // A colour the block cannot hold fails the poll through the trap like
    // any other error, with the completion line and the hand-off.
    stmt(120, [&] { show_banner(screen(), block_colours(block(), 1), block_colours(block(), 2)); });
    call();
  } catch (const PollFailure&) {
    block().poll_result = "N";
  } catch (const RunError&) {
    // Raised outside every statement: the poll fails like for any error that
    // a retry cannot cure.
    block().poll_result = "N";
  }
  completion();
}

void PollerJob::call() {
  auto& row = store_row();
  settle_flags(val(row[1]) == 1);
  open_port();
  block().store_ext = row[7];
  block().poll_result.clear();
  times_.call_start = clock().monotonic();
  stmt(170, [&] { open_comm_log(); });
  log_.line("Store: " + block().store_ext + " Date: " + date_text() + " Time: " + time_text() + " Call #: " + row[1]);
  draw_status_box(screen());
  connect();
  run_dialogue();
}

void PollerJob::settle_flags(bool first_call) {
  Text& flags = block().polled_flags[static_cast<std::size_t>(block().store_number)];
  const auto day = storefiles::block_poll_day(block());
  // Marks of another poll day are not this day's: a call that was cut off
  // (a kill, a power cut) never wrote its block back, so the block still
  // holds the flags of the last call that did.
  const bool stale = day && storefiles::flags_poll_day(flags) != *day;
  if (stale && !first_call && env().diagnostics)
    env().diagnostics->notice("store " + store_row()[7] + ": the polled-table flags are not of the poll of " + *day +
                              " (a call of another day, or one that was cut off, left them): every table is fetched");
  if (first_call || stale) flags = std::string(storefiles::kFlagLength, '0');
  if (day) storefiles::stamp_poll_day(flags, *day);
}

std::array<Text, kStoreFields>& PollerJob::store_row() {
  std::array<Text, kStoreFields>* row = nullptr;
  stmt(140, [&] {
    row = block().store_row();
    if (!row) throw RunError(kSubscriptOutOfRange, "store number");
  });
  return *row;
}

std::string PollerJob::store_path(const std::string& stem) {
  std::string path;
  stmt(180, [&] { path = storefiles::store_file_path(block().data_dir, stem, block().store_ext); });
  return path;
}

void PollerJob::open_port() {
  if (block().serial_port != "2") block().serial_port = "1";
  line_.timed_wait(3);
  const int port = block().serial_port == "2" ? 2 : 1;
  stmt(160, [&] { line_.attach(env().serial->open(port, block().serial_options)); });
}

void PollerJob::connect() {
  const std::string& number = store_row()[6];
  if (number.compare(0, 6, "DIRECT") == 0) {
    log_.line("    Direct Connect  - Timer:" + item(line_.elapsed()));
    return;
  }
  speed_fallbacks_ = dial(line_, screen(), log_, number, block().modem_reset_suffix).speed_fallbacks;
  log_.line("    Dial Successful -connected to Modem - Timer:" + item(line_.elapsed()));
}

void PollerJob::open_poll_files() {
  const std::string index_path = store_path("KVDINDX");
  const std::string setup_path = store_path("KVD055");
  stmt(200, [&] {
    for (const std::string& path : {index_path, setup_path}) storefiles::refuse_unplain_store_file(fs(), path);
    index_ = fs().open_records(index_path, storefiles::kIndexRecordLength);
    // An index without its 81 records as the poller writes them (cut short,
    // or written by something else) would skip tables as empty or ask for
    // lengths no header gave: it is built anew.
    std::string content(storefiles::kIndexRecords * storefiles::kIndexRecordLength, '\0');
    index_->read_many(1, storefiles::kIndexRecords, content.data());
    index_new_ = !storefiles::index_complete(content);
  });
  stmt(210, [&] { setup_ = fs().open_records(setup_path, storefiles::kSetupRecordLength); });
}

void PollerJob::run_dialogue() {
  open_poll_files();
  dialogue_.logon(speed_fallbacks_);
  log_.write("    Tables to poll: ");
  if (index_new_) write_index(dialogue_.build_index());
  const PollList list = read_poll_list();
  show_poll_list(list);
  if (!lists_a_table(list)) {
    refuse_empty_list();
    return;
  }
  try {
    fetch_tables(list);
    if (list.end_of_day && block().poll_result != "N") dialogue_.end_of_day();
  } catch (const PollFailure& failure) {
    if (!failure.logoff) throw;
    block().poll_result = "N";
  }
  dialogue_.logoff(block().poll_result);
}

void PollerJob::write_index(const std::vector<std::string>& records) {
  std::string all;
  for (const auto& record : records) all += record;
  stmt(400, [&] { index_->write_many(1, static_cast<std::int64_t>(records.size()), all.data()); });
}

PollList PollerJob::read_poll_list() {
  std::array<char, storefiles::kSetupRecordLength> record{};
  stmt(500, [&] { setup_->read(storefiles::kPollListRecord, record.data()); });
  entries_ = storefiles::poll_list_entries(record.data());
  const PollList list = build_poll_list(entries_, index_new_, block().labour_option == "Y");
  setup_.reset();
  return list;
}

// A list with no table is a set-up fault, not a poll: nothing is fetched,
// the end-of-day is not asked for (the register would clear a day nobody
// received), and the call ends unsuccessful with the cause.
void PollerJob::refuse_empty_list() {
  const std::string cause = no_table_cause(entries_, index_new_, block().labour_option == "Y");
  line_.report("No tables to poll: " + cause);
  block().poll_result = "N";
  failure_cause_ = "store " + block().store_ext + ": " + cause + " (poll set-up KVD055." + block().store_ext + ")";
  dialogue_.logoff(block().poll_result);
}

void PollerJob::show_poll_list(const PollList& list) {
  show_at(screen(), 10, 8, "Tables to poll: ");
  for (int t : list.logged) {
    log_.write(item(t));
    if (t == kEndOfDayCode) continue;
    const char* picture = t < 10 ? "# " : t < 99 ? "## " : "### ";
    screen().print(format_picture(picture, {static_cast<float>(t)}));
  }
  log_.line(" ");
  show_at(screen(), 11, 8, std::string("** End-of-Day will ") + (list.end_of_day ? "" : "NOT ") + "be performed. **");
}

void PollerJob::fetch_tables(const PollList& list) {
  for (const FetchStep& step : fetch_order(list)) {
    const int t = step.table;
    if (already_polled(step.position)) {
      log_.line("    Skipping Table " + storefiles::table_digits(t) +
                "; Already polled - Timer: " + item(line_.elapsed()));
      continue;
    }
    const int byte_count = indexed_byte_count(t);
    if (byte_count == 0) {
      log_.line("    Skipping Table " + item(t) + ", 0 bytes indicated by header - Timer" + item(line_.elapsed()));
      continue;
    }
    dialogue_.fetch_table(t, byte_count, store_path(storefiles::register_table_stem(t)));
    mark_polled(step.position);
    log_.line("    Table Received: " + storefiles::table_digits(t) + " - Timer: " + item(line_.elapsed()));
  }
}

int PollerJob::indexed_byte_count(int table) {
  // The register's tables are 0-80, records 1-81 of the index; any other
  // number in the poll list names a table that has no bytes.
  if (table < 0 || table >= storefiles::kIndexRecords) return 0;
  int byte_count = 0;
  stmt(600, [&] {
    std::array<char, storefiles::kIndexRecordLength> record{};
    index_->read(table + 1, record.data());
    if (!storefiles::well_formed_index_record(record.data()))
      throw RunError(kTypeMismatch, "table index record " + std::to_string(table + 1));
    byte_count = static_cast<int>(storefiles::parse_index_record(record.data()).byte_count);
  });
  return byte_count;
}

bool PollerJob::already_polled(int position) {
  const Text& flags = block().polled_flags[static_cast<std::size_t>(block().store_number)];
  return position >= 1 && static_cast<std::size_t>(position) <= flags.size() &&
         flags[static_cast<std::size_t>(position - 1)] == 'X';
}

void PollerJob::mark_polled(int position) {
  Text& flags = block().polled_flags[static_cast<std::size_t>(block().store_number)];
  // A flag text never reset by a first call may be too short for the mark.
  if (flags.size() < static_cast<std::size_t>(position)) flags.resize(static_cast<std::size_t>(position), '0');
  flags[static_cast<std::size_t>(position - 1)] = 'X';
}

void PollerJob::open_comm_log() {
  if (env().comm_log.empty())
    log_.open(block().data_dir + "KVDCOMX");
  else
    log_.open(env().comm_log, platform::PathMode::Exact);
}

void PollerJob::completion() {
  completing_ = true;
  if (!log_.is_open()) stmt(800, [&] { open_comm_log(); });
  if (line_.past_time_limit()) log_.line("    Max Time Expired");
  const float elapsed = static_cast<float>(line_.elapsed());
  log_.line(std::string("    Poll Completed - Status: ") +
            (block().poll_result == "Y" ? "Successful!!!" : "Unsuccessful.") + " - Timer:" + item(elapsed) + " (" +
            item(elapsed / 60.0f) + " minutes)");
  if (block().poll_result != "Y") {
    // The night's record of the call: the log's own reason first.
    note_night_error(*this, failure_number_, failure_line_,
                     !line_.last_report().empty() ? line_.last_report()
                     : !failure_detail_.empty()   ? failure_detail_
                                                  : "the call to the register did not complete");
  }
  if (block().poll_result != "Y" && env().diagnostics) {
    if (failure_cause_.empty())
      failure_cause_ = failure_cause(block(), RunError(0, "the call to the register did not complete"), 0);
    env().diagnostics->failure("poll unsuccessful: " + failure_cause_);
  }
  finish();
}

TrapAction PollerJob::trap(const RunError& error, int line) {
  if (completing_) {
    // The completion only writes its log lines and hands control on; a log
    // line that cannot be written is passed over, a failed hand-off ends.
    if (line == 0) trap_hand_off(block().next_program);
    return TrapAction::Resume;
  }
  if (line_.past_time_limit()) {
    block().poll_result = "N";
    throw PollFailure{};
  }
  if (error.number() == kDeviceUnavailable) {
    block().poll_result = "N";
    note_night_error(*this, error.number(), line, error.detail());
    report_failure(*this, error, line);
    trap_hand_off(block().next_program);
  }
  if (retryable(error.number()) && line != 0) {
    line_.timed_wait(1);
    return TrapAction::Retry;
  }
  block().poll_result = "N";
  failure_cause_ = failure_cause(block(), error, line, env().port_name);
  failure_number_ = error.number();
  failure_line_ = line;
  failure_detail_ = error.detail();
  throw PollFailure{};
}

void PollerJob::close_all_files() {
  log_.close();
  line_.close();
  index_.reset();
  setup_.reset();
}

int poller_main(int argc, char** argv) {
  return job_main(
      argc, argv,
      {"kv0pncr3", "register poller: one call to one store's NCR 2160", kVersion, platform::make_system_serial_ports},
      [](platform::Env& env, Block& block) {
        PollerJob job(env, block);
        return run_job(job);
      });
}

}  // namespace kv::poller
