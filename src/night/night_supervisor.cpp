#include "night/night_supervisor.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "base/run_error.h"
#include "frame/block_file.h"
#include "night/call_log.h"
#include "night/day_capture.h"
#include "night/night_files.h"
#include "night/night_journal.h"
#include "night/night_report.h"
#include "night/night_summary.h"
#include "night/replay.h"
#include "night/schedule.h"
#include "night/step_outcome.h"
#include "platform/files/locked_files.h"
#include "report/store_day_reader.h"

namespace kv::night {
namespace {

constexpr const char* kCloseJob = "KV0CLOSE";
constexpr const char* kConvertJob = "KV0DNCR3";
// A night started again waits this long for the chains of the stopped one
// (they keep its lock) before it gives up.
constexpr double kLockWait = 120;

constexpr Number kQueuedRunMode = 99;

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
  std::uint64_t error_log_size = 0;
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
        schedule_(config, lines_.size()) {
    for (int store : stores) {
      StoreNight s;
      s.store = store;
      s.ext = installation_.store_table[static_cast<std::size_t>(store)][7];
      stores_.push_back(s);
    }
  }

  bool started() const { return started_; }

  int run() {
    platform::make_directories(files_.dir());
    auto lock = platform::take_lock(files_.lock(), kLockWait);
    if (!lock) {
      host_.out << "kv0dque: the night in " << files_.dir() << " is still running (its lock is taken)\n";
      return kNightBadSettings;
    }
    started_ = true;
    const bool again = host_.fs.exists(files_.journal(), platform::PathMode::Exact);
    log(std::string(again ? "night started again" : "night started") + ": stores " + store_list() + ", " +
        std::to_string(lines_.size()) + (lines_.size() == 1 ? " line" : " lines"));
    if (again) replay();
    loop();
    for (auto& s : stores_) {
      const std::string flags = store_block(s.store).polled_flags[static_cast<std::size_t>(s.store)];
      s.figures.tables = static_cast<int>(std::count(flags.begin(), flags.end(), 'X'));
    }
    keep_store_rows();
    const auto summary = night_summary(config_, stores_) + "Day report: " + report_result() + "\n";
    host_.fs.replace_file(files_.summary(), summary, platform::PathMode::Exact);
    log("night finished: " + finished_count(), true);
    host_.out << summary;
    for (const auto& s : stores_) {
      if (s.finished(config_))
        host_.diagnostics.notice(syslog_line(config_, s));
      else
        host_.diagnostics.failure(syslog_line(config_, s));
    }
    return std::all_of(stores_.begin(), stores_.end(), [&](const StoreNight& s) { return s.finished(config_); })
               ? kNightFinished
               : kNightUnfinished;
  }

 private:
  // Only a step's start waits for the disk: a step that may have run must
  // be known after a power failure. A lost end is found again from the
  // return file, the conversion's stamp or by running a step that is safe
  // to repeat; and the next start's sync takes every line before it along.
  void log(const std::string& text, bool sync = false) {
    const std::string line = stamp(host_.clock.now()) + " " + text + "\n";
    platform::append_whole(files_.journal(), line, sync);
    host_.out << line << std::flush;
  }

  std::string store_list() const {
    std::string out;
    for (const auto& s : stores_) out += (out.empty() ? "" : " ") + std::to_string(s.store);
    return out;
  }
  std::string finished_count() const {
    int n = 0;
    for (const auto& s : stores_) n += s.finished(config_) ? 1 : 0;
    return std::to_string(n) + " of " + std::to_string(stores_.size()) + " stores finished";
  }

  StoreNight& store(int number) {
    for (auto& s : stores_)
      if (s.store == number) return s;
    throw std::logic_error("no store " + std::to_string(number));
  }

  Block store_block(int store) {
    if (!host_.fs.exists(files_.block_path(store), platform::PathMode::Exact)) return installation_;
    return load_block(host_.fs, files_.block_path(store));
  }

  // What the jobs changed in a store's row of the store table and in its
  // polled-table flags (the close ends a "*" report request, the poller
  // marks the tables it got) goes back into the installation's block, as
  // it would have with one block for the whole night. Nothing else of the
  // installation's block is touched.
  void keep_store_rows() {
    Block installation = load_block(host_.fs, config_.block_path);
    bool changed = false;
    for (const auto& s : stores_) {
      if (!host_.fs.exists(files_.block_path(s.store), platform::PathMode::Exact)) continue;
      const Block mine = load_block(host_.fs, files_.block_path(s.store));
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
    StepKey key{s.store, job, poll ? s.calls + 1 : 0};
    const auto row = static_cast<std::size_t>(s.store);

    Block block = store_block(s.store);
    block.store_number = static_cast<Number>(s.store);
    block.poll_date = config_.poll_date;
    block.year_text = config_.year_text;
    block.conversion_date = "DAY" + config_.poll_date;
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
    }
    save_block(host_.fs, files_.block_path(s.store), block);
    if (host_.fs.exists(files_.return_path(key), platform::PathMode::Exact))
      host_.fs.remove(files_.return_path(key), platform::PathMode::Exact);

    platform::SpawnRequest request;
    request.program_dir = block.program_dir;
    request.name = lower(job);
    request.output_path = files_.output_path(s.store);
    request.env["KV_BLOCK"] = files_.block_path(s.store);
    request.env["KV_NIGHT_RETURN"] = files_.return_path(key);
    request.env["KV_NIGHT_STEP"] = files_.step_id(key);
    request.env["KV_KEYS"] = "";  // unattended: no key will come
    if (host_.pass_clock) request.env["KV_NOW"] = platform::kv_now_text(host_.clock.now());
    if (poll) {
      request.env["KV_COM1"] = lines_[static_cast<std::size_t>(line)];
      request.env["KV_COMM_LOG"] = files_.comm_log_path(key);
    }

    Running running;
    running.key = key;
    running.line = poll ? line : -1;
    running.deadline = host_.clock.monotonic() + (poll ? config_.poll_limit : config_.job_limit);
    running.error_log_size = host_.fs.size("KVDELOG");
    if (poll) s.calls = key.call;
    log(step_line(key, StepEvent::Started, poll ? "on line " + std::to_string(line + 1) : ""), true);
    int pid = 0;
    try {
      pid = host_.processes.spawn(request);
    } catch (const RunError& e) {
      step_ended(running, false, std::string("cannot start ") + request.name + ": " + e.what());
      return;
    }
    s.running = true;
    if (poll) schedule_.take_line(static_cast<std::size_t>(line));
    running_[pid] = running;
  }

  // ---- a step that ended (or was found ended when the night went on)
  void step_ended(const Running& running, bool returned, const std::string& why) {
    const StepKey& key = running.key;
    StoreNight& s = store(key.store);
    s.running = false;
    const Block block = store_block(key.store);
    StepEvidence evidence;
    evidence.returned = returned;
    evidence.why = why;
    if (is_poll(key.job)) {
      if (running.line >= 0) schedule_.free_line(static_cast<std::size_t>(running.line));
      keep_call_log(host_.fs, files_.comm_log_path(key), block.data_dir);
      evidence.poll_result = block.poll_result;
    } else if (returned) {
      evidence.error_logged = host_.fs.size("KVDELOG") > running.error_log_size;
    }
    const StepOutcome outcome = step_outcome(key, evidence, config_);
    log(step_line(key, outcome.event, outcome.detail));
    apply_outcome(s, key, outcome);
    if (outcome.move == StoreMove::Advance) advance(s, block);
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
      const StoreDay day = read_store_day(host_.fs, block.data_dir, s.ext, config_.year_text + config_.poll_date);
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
    for (auto& s : stores_) {
      if (auto f = state.figures.find(s.store); f != state.figures.end()) {
        s.figures = f->second;
        s.has_figures = true;
      }
      replay_store(s, state, config_, *this);
      if (waits_for_desk(s, config_)) schedule_.enqueue_desk(s.store);
    }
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

  bool desk_busy() const {
    for (const auto& [pid, r] : running_)
      if (!is_poll(r.key.job)) return true;
    return false;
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
    // The other jobs one at a time: they share the installation's own files
    // (the error log, the inventory switch file) as the suite always has.
    while (!desk_busy()) {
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
      const double wait = std::max(0.0, soonest - host_.clock.monotonic());
      auto exit = host_.processes.wait_any(wait);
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
      const bool returned = host_.fs.exists(files_.return_path(r.key), platform::PathMode::Exact);
      step_ended(r, returned, why(r, *exit));
    }
  }

  std::string why(const Running& r, const platform::ChildExit& exit) {
    if (r.timed_out)
      return "stopped after its time limit of " +
             std::to_string(static_cast<int>(is_poll(r.key.job) ? config_.poll_limit : config_.job_limit)) + " s";
    if (exit.signalled) return "ended by signal " + std::to_string(exit.code);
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
  bool started_ = false;
};

}  // namespace

std::string night_directory(const NightConfig& config) {
  std::string dir = config.night_dir;
  if (dir.back() != '/') dir += '/';
  return dir + config.year_text + config.poll_date + "/";
}

int run_night(NightHost& host, const NightConfig& given) {
  NightConfig config = given;
  const auto today = host.clock.now();
  if (config.poll_date.empty()) config.poll_date = two_digits(today.month) + two_digits(today.day);
  if (config.year_text.empty()) config.year_text = std::to_string(today.year);
  Block installation;
  std::vector<int> stores;
  try {
    if (!host.fs.exists(config.block_path, platform::PathMode::Exact))
      throw ConfigError("no block file " + config.block_path);
    installation = load_block(host.fs, config.block_path);
    stores = night_stores(config, installation);
  } catch (const ConfigError& e) {
    host.out << "kv0dque: " << e.what() << "\n";
    return kNightBadSettings;
  } catch (const BlockFileError& e) {
    host.out << "kv0dque: " << config.block_path << ":" << e.line() << ": " << e.what() << "\n";
    return kNightBadSettings;
  }
  Night night(host, config, std::move(installation), stores);
  try {
    return night.run();
  } catch (const RunError& e) {
    // The night's own files failed it (a full disk, a lost directory): what
    // it had recorded stands, and the same command goes on from there.
    host.out << "kv0dque: " << e.what() << "\n";
    return night.started() ? kNightUnfinished : kNightBadSettings;
  }
}

}  // namespace kv::night
