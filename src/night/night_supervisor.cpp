#include "night/night_supervisor.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <set>
#include <sstream>

#include "base/run_error.h"
#include "frame/block_file.h"
#include "night/call_log.h"
#include "night/day_capture.h"
#include "night/installation_lock.h"
#include "night/night_files.h"
#include "night/night_journal.h"
#include "night/night_report.h"
#include "night/night_settings_check.h"
#include "night/night_summary.h"
#include "night/replay.h"
#include "night/schedule.h"
#include "night/step_errors.h"
#include "night/step_outcome.h"
#include "night/store_calendar.h"
#include "night/trading_day.h"
#include "platform/files/locked_files.h"
#include "report/store_day_reader.h"

namespace kv::night {
namespace {

constexpr const char* kCloseJob = "KV0CLOSE";
constexpr const char* kConvertJob = "KV0DNCR3";
// The close of the days before the trading day that a missed night left
// open, run before the store's first desk job (its program is the close).
constexpr const char* kCatchUp = "catch-up";
// The state log's record of a store whose calendar does not let the night
// book the trading day.
constexpr const char* kBooks = "books";
// A night started again waits this long for the chains of the stopped one
// (they keep its lock) before it gives up.
constexpr double kLockWait = 120;

constexpr Number kQueuedRunMode = 99;

std::string seconds_stamp(const platform::LocalTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return text;
}

std::string upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The MM-DD-YYYY days named in a text.
std::vector<std::string> days_in(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at + 10 <= text.size(); ++at) {
    const std::string part = text.substr(at, 10);
    bool day = part[2] == '-' && part[5] == '-';
    for (std::size_t i : {0, 1, 3, 4, 6, 7, 8, 9}) day = day && std::isdigit(static_cast<unsigned char>(part[i]));
    if (day) {
      out.push_back(part);
      at += 9;
    }
  }
  return out;
}

std::string day_list(const std::vector<std::string>& days) {
  std::string out;
  for (const auto& d : days) out += (out.empty() ? "" : " ") + d;
  return out;
}

std::string stamp(const platform::LocalTime& t) {
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.year, t.month, t.day, t.hour, t.minute,
                t.second, std::clamp(static_cast<int>(t.fraction * 1000), 0, 999));
  return text;
}

struct Running {
  StepKey key;
  int line = -1;  // polls only
  double deadline = 0;
  bool timed_out = false;
  bool night_files_failed = false;  // the return leg said the night's file could not be written
};

// Runs the night: starts what the schedule says, learns each step's end
// and what it means for its store, and keeps what the night must know
// again (the state log, each store's day, the calls' logs).
class Night : private InterruptedSteps {
 public:
  Night(NightHost& host, const NightConfig& config, Block installation, const std::vector<int>& stores)
      : host_(host),
        config_(config),
        installation_(std::move(installation)),
        files_(config),
        lines_(config.lines.empty() ? std::vector<std::string>{host.default_line} : config.lines),
        schedule_(config, lines_.size()),
        progress_(host.fs, host.out, host.progress) {
    while (first_desk_ < config.jobs.size() && is_poll(config.jobs[first_desk_])) ++first_desk_;
    for (const auto& job : config.jobs)
      if (same_job(job, "KV0INT") || same_job(job, "KV0FIN4") || same_job(job, kCloseJob)) books_in_chain_ = true;
    for (int store : stores) {
      StoreNight s;
      s.store = store;
      s.ext = installation_.store_table[static_cast<std::size_t>(store)][7];
      stores_.push_back(s);
    }
  }

  bool started() const { return started_; }

  int run() {
    const LockHolder me{absolute_night_dir(files_.dir()), seconds_stamp(host_.clock.now()), host_.process_id};
    const auto lock_paths = installation_lock_paths(installation_.data_dir, config_.block_path);
    auto lock = take_installation_lock(
        host_.fs, host_.clock, lock_paths, me, kLockWait,
        [&](const LockHolder& holder) {
          host_.out << "kv0dque: waiting for the night started at " << holder.started << " by process "
                    << holder.process << " (its jobs still hold the installation), at most "
                    << static_cast<int>(kLockWait) << " s\n"
                    << std::flush;
        });
    if (lock.refused_by) {
      const LockHolder& other = *lock.refused_by;
      host_.err() << "kv0dque: another night runs on this installation: the night in " << other.night
                << (other.process ? ", started at " + other.started + " by process " + std::to_string(other.process)
                                  : std::string())
                << "; this night (" << files_.dir() << ") does not start\n";
      return kNightBadSettings;
    }
    if (lock.timed_out) {
      host_.err() << "kv0dque: the night in " << files_.dir() << " is still running: its jobs held the installation for "
                  << static_cast<int>(kLockWait) << " s; see kv0dque night --config "
                  << (config_.file.empty() ? "FILE" : config_.file) << " --status\n";
      return kNightBadSettings;
    }
    // Made once the installation is this night's: a night refused leaves nothing.
    try {
      platform::make_directories(files_.dir());
    } catch (const RunError& e) {
      SettingFault fault{config_.file, 0, "", "", "the night's directory " + files_.dir() + " cannot be made: " + e.what(),
                         "set night_dir = a directory the night may write"};
      if (auto it = config_.given.find("night_dir"); it != config_.given.end())
        fault = {config_.file, it->second.line, "night_dir", it->second.value, fault.problem, fault.instead};
      host_.err() << "kv0dque: " << fault_text(fault) << "\n";
      return kNightBadSettings;
    }
    started_ = true;
    const bool again = host_.fs.exists(files_.journal(), platform::PathMode::Exact);
    progress_.night_started(
        config_.poll_date.substr(0, 2) + "-" + config_.poll_date.substr(2, 2) + "-" + config_.year_text,
        store_numbers(), static_cast<int>(lines_.size()), config_.desk_jobs, host_.clock.monotonic());
    log(std::string(again ? "night started again" : "night started") + ": trading day " + trading_day_text(config_) +
        ", stores " + store_list() + ", " + count_text(static_cast<int>(lines_.size()), "line"));
    // Also without a log: a log moved aside is gone by what the steps left.
    replay();
    if (config_.again) call_again();
    for (const auto& s : stores_)
      if (s.stopped || s.finished(config_))
        progress_.store_ended(s.store, store_state_text(config_, s), "", host_.clock.monotonic(), true);
    loop();
    progress_.night_ended(host_.clock.monotonic());
    for (auto& s : stores_) {
      const std::string flags = store_block(s.store).polled_flags[static_cast<std::size_t>(s.store)];
      s.figures.tables = static_cast<int>(std::count(flags.begin(), flags.end(), 'X'));
    }
    keep_store_rows();
    const auto summary = night_summary(config_, stores_) + "Day report: " + report_result() + "\n";
    host_.fs.replace_file(files_.summary(), summary, platform::PathMode::Exact);
    log("night finished: " + finished_count(), true);
    host_.out << summary;
    // A finished night printed again has told the system log already.
    if (!finished_before_ || ran_any_) {
      for (const auto& s : stores_) {
        if (s.finished(config_))
          host_.diagnostics.notice(syslog_line(config_, s));
        else
          host_.diagnostics.failure(syslog_line(config_, s));
      }
    }
    // Every chain of the night has ended: nothing of it holds the locks now.
    leave_installation_lock(host_.fs, lock, lock_paths);
    return exit_status();
  }

 private:
  int exit_status() const {
    return std::all_of(stores_.begin(), stores_.end(), [&](const StoreNight& s) { return s.finished(config_); })
               ? kNightFinished
               : kNightUnfinished;
  }

  // Only a step's start waits for the disk: a step that may have run must
  // be known after a power failure. A lost end is found again from the
  // return file, the conversion's stamp or by running a step that is safe
  // to repeat; and the next start's sync takes every line before it along.
  void log(const std::string& text, bool sync = false) {
    const std::string line = stamp(host_.clock.now()) + " " + text + "\n";
    platform::append_whole(files_.journal(), line, sync);
    progress_.event(line);
  }

  std::vector<int> store_numbers() const {
    std::vector<int> out;
    for (const auto& s : stores_) out.push_back(s.store);
    return out;
  }

  std::string store_list() const {
    std::string out;
    for (const auto& s : stores_) out += (out.empty() ? "" : " ") + std::to_string(s.store);
    return out;
  }
  std::string finished_count() const {
    int n = 0;
    for (const auto& s : stores_) n += s.finished(config_) ? 1 : 0;
    return std::to_string(n) + " of " + count_text(static_cast<int>(stores_.size()), "store") + " finished";
  }

  StoreNight& store(int number) {
    for (auto& s : stores_)
      if (s.store == number) return s;
    throw std::logic_error("no store " + std::to_string(number));
  }

  Block store_block(int store) {
    if (!host_.fs.exists(files_.block_path(store), platform::PathMode::Exact)) return installation_;
    return read_block(files_.block_path(store));
  }

  // A block file the night cannot read is named with its line.
  Block read_block(const std::string& path) {
    try {
      return load_block(host_.fs, path);
    } catch (const BlockFileError& e) {
      throw BlockFileError(e.line(), path + ":" + std::to_string(e.line()) + ": " + e.what());
    }
  }

  // What the jobs changed in a store's row of the store table and in its
  // polled-table flags (the close ends a "*" report request, the poller
  // marks the tables it got) goes back into the installation's block, as
  // it would have with one block for the whole night. Nothing else of the
  // installation's block is touched.
  void keep_store_rows() {
    Block installation = read_block(config_.block_path);
    bool changed = false;
    for (const auto& s : stores_) {
      if (!host_.fs.exists(files_.block_path(s.store), platform::PathMode::Exact)) continue;
      const Block mine = read_block(files_.block_path(s.store));
      const auto row = static_cast<std::size_t>(s.store);
      if (installation.store_table[row] != mine.store_table[row] ||
          installation.polled_flags[row] != mine.polled_flags[row]) {
        installation.store_table[row] = mine.store_table[row];
        installation.polled_flags[row] = mine.polled_flags[row];
        changed = true;
      }
    }
    if (changed) save_block(host_.fs, config_.block_path, installation);
  }

  // ---- starting a step
  void start(StoreNight& s, int line) {
    const std::string job = config_.jobs[s.next];
    const bool poll = is_poll(job);
    if ((poll ? s.calls == 0 : s.next == first_desk_) && !books_allow(s, poll)) return;
    launch(s, StepKey{s.store, job, poll ? s.calls + 1 : 0}, job, line, config_.poll_date, config_.year_text, "");
  }

  // Where the store's calendar stands against the trading day, before its
  // first call and before its first desk job. False when the step is not to
  // start: the store stopped, or the close of the days before the trading
  // day started in its place.
  bool books_allow(StoreNight& s, bool before_poll) {
    if (!books_in_chain_ || !config_.trading_day || (!before_poll && s.books_checked)) return true;
    CalendarCheck check;
    try {
      check = check_store_calendar(host_.fs, store_block(s.store).data_dir, s.ext, *config_.trading_day);
    } catch (const RunError&) {
      return true;  // a calendar that cannot be read: the jobs say so in their own words
    }
    if (check.stand == CalendarStand::Ahead) {
      const std::string why = "the trading day " + trading_day_text(config_) +
                              " is closed already (the calendar's business day is " + shown_date(check.business_day) +
                              "): an earlier night booked it; nothing " + (before_poll ? "polled or " : "") + "posted";
      log(step_line({s.store, kBooks, 0}, StepEvent::Failed, why));
      s.stop(why);
      return false;
    }
    if (check.stand == CalendarStand::Behind) {
      if (before_poll) return true;
      std::vector<std::string> days;
      for (const auto& day : check.skipped) days.push_back(shown_date(day));
      if (s.no_poll_days.empty()) s.no_poll_days = days;
      launch(s, StepKey{s.store, kCatchUp, 0}, kCloseJob, -1, mmdd(*config_.trading_day), yyyy(*config_.trading_day),
             "(closing " + day_list(s.no_poll_days) + ", nothing posted)");
      return false;
    }
    if (!before_poll) s.books_checked = true;
    return true;
  }

  void launch(StoreNight& s, const StepKey& key, const std::string& job, int line, const std::string& poll_date,
              const std::string& year_text, const std::string& started_detail) {
    const bool poll = is_poll(job);
    const auto row = static_cast<std::size_t>(s.store);

    Block block = store_block(s.store);
    block.store_number = static_cast<Number>(s.store);
    block.poll_date = poll_date;
    block.year_text = year_text;
    // The conversion works on the trading day (its weekday's record).
    block.conversion_date = "DAY" + (config_.trading_day ? mmdd(*config_.trading_day) : config_.poll_date);
    block.next_program = "kv0dque";
    block.run_state = 2;
    // A queued run: with one block for the whole night every store after
    // the first close found the close's 99 here, and the posting replaces
    // the day's fields only then. Each store's block starts from the
    // installation's, which would leave the register's totals unposted.
    block.queue_mode = kQueuedRunMode;
    if (poll) {
      block.store_table[row][1] = std::to_string(key.call);
      block.serial_port = "1";
      // A morning's call of a finished store fetches every table again.
      auto& flags = block.polled_flags[row];
      if (repoll_.count(s.store)) flags = std::string(flags.size(), '0');
    }
    save_block(host_.fs, files_.block_path(s.store), block);
    for (const auto& old : {files_.return_path(key), files_.errors_path(key)})
      if (host_.fs.exists(old, platform::PathMode::Exact)) host_.fs.remove(old, platform::PathMode::Exact);

    platform::SpawnRequest request;
    request.program_dir = block.program_dir;
    request.name = lower(job);
    request.output_path = files_.output_path(s.store);
    request.env["KV_BLOCK"] = files_.block_path(s.store);
    request.env["KV_NIGHT_RETURN"] = files_.return_path(key);
    request.env["KV_NIGHT_STEP"] = files_.step_id(key);
    request.env["KV_NIGHT_ERRORS"] = files_.errors_path(key);
    request.env["KV_KEYS"] = "";  // unattended: no key will come
    if (host_.pass_clock) request.env["KV_NOW"] = platform::kv_now_text(host_.clock.now());
    if (poll) {
      request.env["KV_COM1"] = lines_[static_cast<std::size_t>(line)];
      request.env["KV_COMM_LOG"] = files_.comm_log_path(key);
      request.env["KV_PORT_NAME"] = line_name(line);
    }

    Running running;
    running.key = key;
    running.line = poll ? line : -1;
    running.deadline = host_.clock.monotonic() + (poll ? config_.poll_limit : config_.job_limit);
    if (poll) s.calls = key.call;
    log(step_line(key, StepEvent::Started, poll ? "on line " + std::to_string(line + 1) : started_detail), true);
    ran_any_ = true;
    int pid = 0;
    try {
      pid = host_.processes.spawn(request);
    } catch (const RunError& e) {
      step_ended(running, false,
                 "program " + upper(job) +
                     (e.number() == kFileNotFound ? " not found" : " cannot start: " + e.detail()) + " (error " +
                     std::to_string(e.number()) + ")");
      return;
    }
    s.running = true;
    if (poll) {
      schedule_.take_line(static_cast<std::size_t>(line));
      progress_.poll_started(s.store, key.call, line, files_.comm_log_path(key), request.output_path,
                             host_.fs.resolve(block.data_dir + "KVDINDX." + s.ext), host_.clock.monotonic());
    } else {
      progress_.desk_started(s.store, job, host_.clock.monotonic());
    }
    running_[pid] = running;
  }

  // "line 2 of the night's lines, rfc2217://10.0.0.5:4001": how the person
  // who set the night up names the port.
  std::string line_name(int line) const {
    return "line " + std::to_string(line + 1) + " of the night's lines, " + lines_[static_cast<std::size_t>(line)];
  }

  // The step's own error record in words; empty when it has none.
  std::string step_error(const StepKey& key) {
    const auto text = host_.fs.read_file(files_.errors_path(key), platform::PathMode::Exact);
    if (!text) return "";
    const auto errors = parse_step_errors(*text);
    if (errors.empty()) return "";
    const StepError& first = errors.front();
    // A call's reason is the communications log's own line.
    if (is_poll(key.job)) return first.cause.empty() ? error_words(first) : first.cause;
    return error_words(first);
  }

  // ---- a step that ended (or was found ended when the night went on)
  void step_ended(const Running& running, bool returned, const std::string& why) {
    const StepKey& key = running.key;
    StoreNight& s = store(key.store);
    s.running = false;
    progress_.step_ended(key.store, host_.clock.monotonic());
    if (key.job == kCatchUp) return catch_up_ended(s, key, returned, why);
    const Block block = store_block(key.store);
    StepEvidence evidence;
    evidence.returned = returned;
    evidence.why = why;
    evidence.night_files_failed = running.night_files_failed;
    evidence.error = step_error(key);
    if (!returned && !evidence.night_files_failed) {
      if (auto refused = step_block_refused(key.store)) {
        evidence.night_files_failed = true;
        evidence.why += "; its block cannot be written now: " + *refused;
      }
    }
    if (is_poll(key.job)) {
      if (running.line >= 0) {
        schedule_.free_line(static_cast<std::size_t>(running.line));
        const std::string name = line_name(running.line);
        if (!evidence.error.empty() && evidence.error.find(name) == std::string::npos)
          evidence.error += " (" + name + ")";
      }
      keep_call_log(host_.fs, files_.comm_log_path(key), block.data_dir);
      evidence.poll_result = block.poll_result;
    }
    const StepOutcome outcome = step_outcome(key, evidence, config_);
    log(step_line(key, outcome.event, outcome.detail));
    if (is_poll(key.job) && repoll_.count(s.store)) {
      repoll_ended(s, key, outcome);
      progress_.store_ended(s.store, store_state_text(config_, s), stamp(host_.clock.now()), host_.clock.monotonic());
      return;
    }
    apply_outcome(s, key, outcome);
    if (outcome.move == StoreMove::Advance) advance(s, block);
    if (s.stopped || s.finished(config_))
      progress_.store_ended(s.store, store_state_text(config_, s), stamp(host_.clock.now()), host_.clock.monotonic());
  }

  // A chain that did not come back may have failed on the night's own
  // files (a full night_dir) rather than on its work: the block it hands
  // back is written again as it stands, as its hand-off would write it. Why
  // it cannot be, if it cannot.
  std::optional<std::string> step_block_refused(int store) {
    const std::string path = files_.block_path(store);
    try {
      const auto text = host_.fs.read_file(path, platform::PathMode::Exact);
      if (text) host_.fs.replace_file(path, *text, platform::PathMode::Exact);
      return std::nullopt;
    } catch (const RunError& e) {
      return std::string(e.what());
    }
  }

  // The days before the trading day are closed: the store's first desk job
  // follows, now that the calendar's business day is the trading day.
  void catch_up_ended(StoreNight& s, const StepKey& key, bool returned, const std::string& why) {
    std::string failure;
    if (const std::string error = step_error(key); !error.empty())
      failure = error;
    else if (!returned)
      failure = "KV0CLOSE did not come back: " + why;
    if (failure.empty()) {
      const auto check = check_store_calendar(host_.fs, store_block(s.store).data_dir, s.ext, *config_.trading_day);
      if (check.stand != CalendarStand::OnDay)
        failure = "the calendar's business day is " + shown_date(check.business_day) + ", not the trading day";
    }
    if (!failure.empty()) {
      log(step_line(key, StepEvent::Failed, failure));
      s.stop("the close of the days before the trading day " + trading_day_text(config_) + " failed: " + failure);
      return;
    }
    log(step_line(key, StepEvent::Done, "(" + day_list(s.no_poll_days) + " closed, nothing posted)"));
    s.books_checked = true;
    schedule_.enqueue_desk(s.store);
  }

  void advance(StoreNight& s, const Block& block) {
    const std::string job = config_.jobs[s.next];
    ++s.next;
    s.waiting_second_call = false;
    if (!is_poll(job) && !same_job(job, kCloseJob)) capture_day(s, block);
    if (s.next < config_.jobs.size()) schedule_.enqueue_desk(s.store);
  }

  void capture_day(StoreNight& s, const Block& block) {
    try {
      const KeptDay day = read_store_day(host_.fs, block.data_dir, s.ext, config_.year_text + config_.poll_date);
      const StoreFigures figures = day_figures(day, block.polled_flags[static_cast<std::size_t>(s.store)]);
      if (!s.has_figures || !(figures == s.figures)) log(figures_line(s.store, figures));
      s.figures = figures;
      s.has_figures = true;
      keep_store_day(host_.fs, files_.day_path(s.store), day);
    } catch (const RunError& e) {
      // The figures are for the summary and the pages: a file that cannot
      // be read leaves them out, and the night goes on.
      host_.diagnostics.failure("night " + config_.year_text + config_.poll_date + " store " + std::to_string(s.store) +
                                ": its day could not be read for the report: " + e.what());
    }
  }

  // The report is for the morning: a page that cannot be written is said
  // so in the summary, and the night's summary and exit status stand.
  std::string report_result() {
    try {
      write_night_report(host_.fs, files_, config_, stores_, [this](int store) { return store_block(store); });
      return files_.dir() + "index.html";
    } catch (const RunError& e) {
      host_.diagnostics.failure("night " + config_.year_text + config_.poll_date +
                                ": the day report could not be written: " + e.what());
      return std::string("not written (") + e.what() + ")";
    }
  }

  // ---- going on with a night that was stopped
  void replay() {
    const auto text = host_.fs.read_file(files_.journal(), platform::PathMode::Exact);
    const JournalState state = read_journal(text ? *text : "");
    finished_before_ = state.finished;
    for (auto& s : stores_) {
      if (auto f = state.figures.find(s.store); f != state.figures.end()) {
        s.figures = f->second;
        s.has_figures = true;
      }
      replay_store(s, state, config_, *this);
      replay_books(s, state);
      if (waits_for_desk(s, config_)) schedule_.enqueue_desk(s.store);
    }
  }

  // The morning's call: the stores that did not finish (or the ones named)
  // go on from where they stopped, with a call of their own when it was
  // their poll that failed. A store that finished is called again only
  // when named, and its chain is not run again: the day it booked and
  // closed would be booked a second time.
  void call_again() {
    std::string called;
    for (auto& s : stores_) {
      const auto& named = config_.again_stores;
      const bool listed = std::find(named.begin(), named.end(), s.store) != named.end();
      if (!named.empty() && !listed) continue;
      if (s.finished(config_)) {
        if (!listed || config_.jobs.empty() || !is_poll(config_.jobs[0])) continue;
        repoll_.insert(s.store);
        s.next = 0;
        s.waiting_second_call = true;
      } else if (s.stopped) {
        s.stopped = false;
        s.why.clear();
        if (s.next == 0 && is_poll(config_.jobs[0]))
          s.waiting_second_call = true;
        else
          schedule_.enqueue_desk(s.store);
      } else {
        continue;  // not under way yet: it runs as any stopped night goes on
      }
      called += (called.empty() ? "" : " ") + std::to_string(s.store);
    }
    log("night called again: stores " + (called.empty() ? std::string("none") : called), true);
  }

  // The end of a morning's call of a store that had finished: the call
  // stands in the state log and the store's row, nothing more runs.
  void repoll_ended(StoreNight& s, const StepKey& key, const StepOutcome& outcome) {
    repoll_.erase(s.store);
    s.next = config_.jobs.size();
    s.waiting_second_call = false;
    s.stopped = false;
    s.note = outcome.poll_result == "Y" ? "polled again (call " + std::to_string(key.call) + ")"
                                        : "polled again, call " + std::to_string(key.call) + " failed";
    s.poll_result = "Y";
  }

  // What the stopped night learnt of the store's calendar: a check made is
  // not made again (the close that followed has moved the calendar on).
  void replay_books(StoreNight& s, const JournalState& state) {
    if (auto it = state.steps.find({s.store, kCatchUp, 0}); it != state.steps.end()) {
      s.no_poll_days = days_in(it->second.detail);
      if (it->second.event == StepEvent::Done) s.books_checked = true;
      if (it->second.event == StepEvent::Failed && !s.stopped)
        s.stop("the close of the days before the trading day " + trading_day_text(config_) +
               " failed: " + it->second.detail);
    }
    for (std::size_t j = first_desk_; j < config_.jobs.size(); ++j)
      if (state.steps.count({s.store, config_.jobs[j], 0})) s.books_checked = true;
    if (auto it = state.steps.find({s.store, kBooks, 0}); it != state.steps.end() && !s.stopped)
      s.stop(it->second.detail);
  }

  bool resolve(StoreNight& s, const StepKey& key) override {
    Running running;
    running.key = key;
    if (host_.fs.exists(files_.return_path(key), platform::PathMode::Exact)) {
      step_ended(running, true, "");
      return !s.stopped && !s.waiting_second_call;
    }
    if (is_poll(key.job)) {
      step_ended(running, false, "the night stopped during the call");
      return false;
    }
    if (same_job(key.job, kConvertJob) && conversion_stamped(s, key)) {
      step_ended(running, true, "");
      return true;
    }
    // The conversion puts its changes in place as a whole or not at all and
    // the other jobs are safe to run again: the step runs once more.
    log(step_line(key, StepEvent::Failed, "the night stopped during the step; it runs again"));
    return false;
  }

  bool left_its_end(StoreNight& s, const StepKey& key) override {
    return host_.fs.exists(files_.return_path(key), platform::PathMode::Exact) ||
           (same_job(key.job, kConvertJob) && conversion_stamped(s, key));
  }

  // The conversion writes the step id it was started with into KVDNIGHT
  // together with its other changes.
  bool conversion_stamped(StoreNight& s, const StepKey& key) {
    const Block block = store_block(s.store);
    auto text = host_.fs.read_file(block.data_dir + "KVDNIGHT." + s.ext);
    if (!text) return false;
    std::string id = *text;
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r')) id.pop_back();
    return id == files_.step_id(key);
  }

  // ---- the loop
  bool first_call_running() const {
    for (const auto& [pid, r] : running_)
      if (is_poll(r.key.job) && r.key.call == 1) return true;
    return false;
  }

  int desk_running() const {
    int n = 0;
    for (const auto& [pid, r] : running_)
      if (!is_poll(r.key.job)) ++n;
    return n;
  }

  void start_ready() {
    schedule_.queue_first_desk_jobs(stores_);
    for (std::size_t line = 0; line < schedule_.lines(); ++line) {
      if (schedule_.line_busy(line)) continue;
      StoreNight* s = schedule_.next_poll(stores_, line, first_call_running());
      if (!s) continue;
      s->waiting_second_call = false;
      start(*s, static_cast<int>(line));
    }
    // The other jobs of up to desk_jobs stores side by side. Each store's
    // jobs keep their order, and stores share no file but the error log,
    // whose entries are written whole.
    while (desk_running() < config_.desk_jobs) {
      StoreNight* s = schedule_.next_desk(stores_);
      if (!s) break;
      start(*s, -1);
    }
  }

  void loop() {
    for (;;) {
      start_ready();
      if (running_.empty()) {
        if (schedule_.poll_ready(stores_, first_call_running()) || schedule_.desk_waiting()) continue;
        return;
      }
      double soonest = std::numeric_limits<double>::max();
      for (const auto& [pid, r] : running_) soonest = std::min(soonest, r.deadline);
      double wait = std::max(0.0, soonest - host_.clock.monotonic());
      // A live status wakes to be drawn again.
      const double refresh = progress_.refresh_interval();
      if (refresh > 0) wait = std::min(wait, std::max(0.0, last_refresh_ + refresh - host_.clock.monotonic()));
      auto exit = host_.processes.wait_any(wait);
      if (refresh > 0 && host_.clock.monotonic() >= last_refresh_ + refresh) {
        last_refresh_ = host_.clock.monotonic();
        progress_.refresh(last_refresh_);
      }
      if (!exit) {
        const double now = host_.clock.monotonic();
        for (auto& [pid, r] : running_)
          if (!r.timed_out && r.deadline <= now) {
            r.timed_out = true;
            host_.processes.kill(pid);
          }
        continue;
      }
      auto it = running_.find(exit->pid);
      if (it == running_.end()) continue;
      Running r = it->second;
      running_.erase(it);
      r.night_files_failed = !exit->signalled && exit->code == kNightFilesFailed;
      const bool returned = host_.fs.exists(files_.return_path(r.key), platform::PathMode::Exact);
      step_ended(r, returned, why(r, *exit));
    }
  }

  std::string why(const Running& r, const platform::ChildExit& exit) {
    if (r.timed_out)
      return "stopped after its time limit of " +
             std::to_string(static_cast<int>(is_poll(r.key.job) ? config_.poll_limit : config_.job_limit)) + " s";
    if (exit.signalled) return "ended by signal " + std::to_string(exit.code);
    if (exit.code == kNightFilesFailed)
      return "kv0dque could not write the step's return file into " + files_.dir() + " (see " +
             files_.output_path(r.key.store) + ")";
    const Block block = store_block(r.key.store);
    return "exit status " + std::to_string(exit.code) + " without coming back to kv0dque (next program \"" +
           block.next_program + "\")";
  }

  NightHost& host_;
  const NightConfig& config_;
  Block installation_;
  NightFiles files_;
  std::vector<StoreNight> stores_;
  std::vector<std::string> lines_;
  Schedule schedule_;
  std::map<int, Running> running_;
  NightProgress progress_;
  std::set<int> repoll_;  // finished stores called again this morning
  double last_refresh_ = 0;
  std::size_t first_desk_ = 0;   // the first job of the list that is not the poll
  bool books_in_chain_ = false;  // the jobs post or close: the calendar must be on the trading day
  bool started_ = false;
  bool finished_before_ = false;  // the state log holds the night's end already
  bool ran_any_ = false;
};

bool begins_with_night_started(const std::string& log) {
  // "YYYY-MM-DD HH:MM:SS.mmm night started"
  const auto space = log.find(' ', 11);
  return space != std::string::npos && log.compare(space + 1, 13, "night started") == 0;
}

// The stores of every "night started" line, in the order they first came.
std::vector<int> logged_stores(const std::string& log) {
  std::vector<int> out;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    const auto at = line.find(" night started");
    // "night started: trading day 01-03-1988, stores 1 2 3, 2 lines"
    const auto list = line.find(" stores ", at == std::string::npos ? line.size() : at);
    if (at == std::string::npos || list == std::string::npos) continue;
    std::istringstream words(line.substr(list + 8));
    for (std::string w; words >> w;) {
      int store = 0;
      auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), store);
      if (ec != std::errc() || store < 1 || store > 32) break;  // ", 2 lines"
      if (std::find(out.begin(), out.end(), store) == out.end()) out.push_back(store);
      if (end != w.data() + w.size()) break;  // "3,"
    }
  }
  return out;
}

}  // namespace

std::string night_directory(const NightConfig& config) {
  std::string dir = config.night_dir;
  if (dir.back() != '/') dir += '/';
  return dir + config.year_text + config.poll_date + "/";
}

int run_night(NightHost& host, const NightConfig& given) {
  NightConfig config = given;
  const auto today = host.clock.now();
  if (config.poll_date.empty()) {
    const NightDay day = night_day_at(today, config.day_ends);
    config.poll_date = day.poll_date;
    if (config.year_text.empty()) config.year_text = day.year_text;
  }
  if (config.year_text.empty()) config.year_text = std::to_string(today.year);
  config.trading_day = night_day_of_poll_date(config.poll_date, config.year_text).trading;
  CheckedNight checked = check_night_settings(config, host.fs, host.processes);
  if (!checked.faults.empty()) {
    order_faults(checked.faults, config.file);
    for (const auto& f : checked.faults) host.err() << "kv0dque: " << fault_text(f) << "\n";
    return kNightBadSettings;
  }
  const std::string journal = night_directory(config) + "state.log";
  std::optional<std::string> log;
  try {
    log = host.fs.read_file(journal, platform::PathMode::Exact);
  } catch (const RunError& e) {
    host.err() << "kv0dque: " << journal << ": " << e.what() << "\n";
    return kNightBadSettings;
  }
  if (log && !begins_with_night_started(*log)) {
    // Going by such a log would run again what the night ran already.
    host.err() << "kv0dque: " << journal << " does not begin with \"night started\": it was emptied or cut, and "
               << "the night cannot go by it. Put back a copy of it, or move it aside (mv " << journal << " " << journal
               << ".cut): the night then goes by the steps' return files and the conversions' stamps\n";
    return kNightBadSettings;
  }
  if (config.again && !log) {
    host.err() << "kv0dque: --again: no night of " << config.year_text << config.poll_date << " to call again ("
               << journal << " is not there)\n";
    return kNightBadSettings;
  }
  // The night's stores are every store it ever had: a run with fewer stores
  // named never makes its summary and pages smaller.
  std::vector<int> stores = log ? logged_stores(*log) : std::vector<int>{};
  for (int store : checked.stores)
    if (std::find(stores.begin(), stores.end(), store) == stores.end()) stores.push_back(store);
  std::erase_if(
      stores, [&](int store) { return checked.installation.store_table[static_cast<std::size_t>(store)][7].empty(); });
  for (int store : config.again_stores) {
    if (checked.installation.store_table[static_cast<std::size_t>(store)][7].empty()) {
      host.err() << "kv0dque: --again: store " << store << " has no extension in the store table (" << config.block_path
                 << ")\n";
      return kNightBadSettings;
    }
    if (std::find(stores.begin(), stores.end(), store) == stores.end()) stores.push_back(store);
  }
  Night night(host, config, std::move(checked.installation), stores);
  try {
    return night.run();
  } catch (const RunError& e) {
    // The night's own files failed it (a full disk, a lost directory): what
    // it had recorded stands, and the same command goes on from there.
    if (!night.started()) {
      host.err() << "kv0dque: " << e.what() << "\n";
      return kNightBadSettings;
    }
    host.err() << "kv0dque: the night stopped: " << e.what()
               << "; start it again with the same command once night_dir can be written\n";
    return kNightUnfinished;
  } catch (const BlockFileError& e) {
    host.err() << "kv0dque: the night stopped: " << e.what()
               << "; mend the block file, or move a store's block of night_dir aside (the night then goes by the "
                  "steps' return files), and start the night again\n";
    return night.started() ? kNightUnfinished : kNightBadSettings;
  }
}

}  // namespace kv::night
