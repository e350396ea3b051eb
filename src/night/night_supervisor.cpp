#include "night/night_supervisor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <limits>

#include "base/run_error.h"
#include "frame/block_file.h"
#include "night/night_journal.h"
#include "night/night_settings_check.h"
#include "night/night_summary.h"
#include "platform/files/locked_files.h"
#include "report/day_totals.h"
#include "report/store_day_file.h"
#include "report/store_day_reader.h"

namespace kv::night {
namespace {

constexpr const char* kCloseJob = "KV0CLOSE";
constexpr const char* kConvertJob = "KV0DNCR3";
// A night started again waits this long for the chains of the stopped one
// (they keep its lock) before it gives up.
constexpr double kLockWait = 120;

bool same_job(const std::string& a, const char* b) {
  if (a.size() != std::char_traits<char>::length(b)) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != b[i]) return false;
  return true;
}

constexpr Number kQueuedRunMode = 99;

std::string two_digits(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

std::string stamp(const platform::LocalTime& t) {
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.year, t.month, t.day, t.hour, t.minute,
                t.second, std::clamp(static_cast<int>(t.fraction * 1000), 0, 999));
  return text;
}

std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

struct Running {
  StepKey key;
  int line = -1;  // polls only
  double deadline = 0;
  bool timed_out = false;
  std::uint64_t error_log_size = 0;
};

class Night {
 public:
  Night(NightHost& host, const NightConfig& config, Block installation, const std::vector<int>& stores)
      : host_(host), config_(config), installation_(std::move(installation)), dir_(night_directory(config)) {
    for (int store : stores) {
      StoreNight s;
      s.store = store;
      s.ext = installation_.store_table[static_cast<std::size_t>(store)][7];
      stores_.push_back(s);
    }
    lines_ = config.lines;
    if (lines_.empty()) lines_.push_back(host.default_line);
    line_busy_.assign(lines_.size(), false);
  }

  bool started() const { return started_; }

  int run() {
    platform::make_directories(dir_);
    auto lock = platform::take_lock(dir_ + "night.lock", kLockWait);
    if (!lock) {
      host_.err() << "kv0dque: the night in " << dir_ << " is still running (its lock is taken)\n";
      return kNightBadSettings;
    }
    started_ = true;
    const bool again = host_.fs.exists(journal(), platform::PathMode::Exact);
    log(std::string(again ? "night started again" : "night started") + ": stores " + store_list() + ", " +
        count_text(static_cast<int>(lines_.size()), "line"));
    if (again) replay();
    loop();
    for (auto& s : stores_) {
      const std::string flags = store_block(s.store).polled_flags[static_cast<std::size_t>(s.store)];
      s.figures.tables = static_cast<int>(std::count(flags.begin(), flags.end(), 'X'));
    }
    keep_store_rows();
    const auto summary = night_summary(config_, stores_) + "Day report: " + report_result() + "\n";
    host_.fs.replace_file(dir_ + "summary.txt", summary, platform::PathMode::Exact);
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
  // ---- files of the night
  std::string journal() const { return dir_ + "state.log"; }
  std::string store_base(int store) const { return dir_ + "store-" + two_digits(store); }
  std::string block_path(int store) const { return store_base(store) + ".blk"; }
  std::string day_path(int store) const { return store_base(store) + ".day"; }
  std::string return_path(const StepKey& key) const {
    return store_base(key.store) + "-" + lower(key.job) + (key.call ? "-call" + std::to_string(key.call) : "") +
           ".return";
  }
  std::string comm_log_path(const StepKey& key) const {
    return store_base(key.store) + "-call" + std::to_string(key.call) + ".comx";
  }
  std::string step_id(const StepKey& key) const {
    return config_.year_text + config_.poll_date + "-" + two_digits(key.store) + "-" + key.job +
           (key.call ? "-" + std::to_string(key.call) : "");
  }

  // Only a step's start waits for the disk: a step that may have run must
  // be known after a power failure. A lost end is found again from the
  // return file, the conversion's stamp or by running a step that is safe
  // to repeat; and the next start's sync takes every line before it along.
  void log(const std::string& text, bool sync = false) {
    const std::string line = stamp(host_.clock.now()) + " " + text + "\n";
    platform::append_whole(journal(), line, sync);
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
    return std::to_string(n) + " of " + count_text(static_cast<int>(stores_.size()), "store") + " finished";
  }

  StoreNight& store(int number) {
    for (auto& s : stores_)
      if (s.store == number) return s;
    throw std::logic_error("no store " + std::to_string(number));
  }

  Block store_block(int store) {
    if (!host_.fs.exists(block_path(store), platform::PathMode::Exact)) return installation_;
    return load_block(host_.fs, block_path(store));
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
      if (!host_.fs.exists(block_path(s.store), platform::PathMode::Exact)) continue;
      const Block mine = load_block(host_.fs, block_path(s.store));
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
    save_block(host_.fs, block_path(s.store), block);
    if (host_.fs.exists(return_path(key), platform::PathMode::Exact))
      host_.fs.remove(return_path(key), platform::PathMode::Exact);

    platform::SpawnRequest request;
    request.program_dir = block.program_dir;
    request.name = lower(job);
    request.output_path = store_base(s.store) + ".out";
    request.env["KV_BLOCK"] = block_path(s.store);
    request.env["KV_NIGHT_RETURN"] = return_path(key);
    request.env["KV_NIGHT_STEP"] = step_id(key);
    request.env["KV_KEYS"] = "";  // unattended: no key will come
    if (host_.pass_clock) request.env["KV_NOW"] = platform::kv_now_text(host_.clock.now());
    if (poll) {
      request.env["KV_COM1"] = lines_[static_cast<std::size_t>(line)];
      request.env["KV_COMM_LOG"] = comm_log_path(key);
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
    if (poll) line_busy_[static_cast<std::size_t>(line)] = true;
    running_[pid] = running;
  }

  // ---- a step that ended (or was found ended when the night went on)
  void step_ended(const Running& running, bool returned, const std::string& why) {
    const StepKey& key = running.key;
    StoreNight& s = store(key.store);
    s.running = false;
    const Block block = store_block(key.store);
    if (is_poll(key.job)) {
      if (running.line >= 0) line_busy_[static_cast<std::size_t>(running.line)] = false;
      keep_call_log(key, block.data_dir);
      const std::string result = returned && block.poll_result == "Y" ? "Y" : "N";
      s.poll_result = result;
      if (returned)
        log(step_line(key, StepEvent::Done, result));
      else
        log(step_line(key, StepEvent::Failed, why));
      if (result == "Y") {
        advance(s, block);
      } else if (key.call == 1 && config_.second_call) {
        s.waiting_second_call = true;
      } else {
        s.stop("poll failed");
      }
      return;
    }
    if (!returned) {
      log(step_line(key, StepEvent::Failed, why));
      s.stop(key.job + " did not come back");
      return;
    }
    const bool error_logged = host_.fs.size("KVDELOG") > running.error_log_size;
    if (error_logged) s.errors_logged = true;
    log(step_line(key, StepEvent::Done, error_logged ? "with an error in KVDELOG" : ""));
    if (same_job(key.job, kCloseJob)) s.closed = true;
    advance(s, block);
  }

  void advance(StoreNight& s, const Block& block) {
    const std::string job = config_.jobs[s.next];
    ++s.next;
    s.waiting_second_call = false;
    if (!is_poll(job) && !same_job(job, kCloseJob)) {
      try {
        const StoreDay day = read_store_day(host_.fs, block.data_dir, s.ext, config_.year_text + config_.poll_date);
        note_figures(s, day, block.polled_flags[static_cast<std::size_t>(s.store)]);
        keep_store_day(s, day);
      } catch (const RunError& e) {
        // The figures are for the summary and the pages: a file that cannot
        // be read leaves them out, and the night goes on.
        host_.diagnostics.failure("night " + config_.year_text + config_.poll_date + " store " +
                                  std::to_string(s.store) + ": its day could not be read for the report: " + e.what());
      }
    }
    if (s.next < config_.jobs.size()) enqueue_desk(s.store);
  }

  // The summary's figures of the store: its day's hours summed.
  void note_figures(StoreNight& s, const StoreDay& day, const std::string& polled_flags) {
    const DayTotals totals = day_totals(day);
    // In cents, as the state log keeps them: a night started again compares
    // what it reads back with what it finds.
    auto cents = [](double v) { return std::round(v * 100) / 100; };
    StoreFigures figures{cents(totals.net_sales), std::round(totals.transactions), cents(totals.labour_hours),
                         cents(totals.labour_cost),
                         static_cast<int>(std::count(polled_flags.begin(), polled_flags.end(), 'X'))};
    if (!s.has_figures || !(figures == s.figures)) log(figures_line(s.store, figures));
    s.figures = figures;
    s.has_figures = true;
  }

  // The day as the store files hold it now, for the manager's page: the
  // close that may follow resets the day's figures. On the disk before the
  // close starts: after a power cut during the close, the day it reset
  // could not be read anew.
  void keep_store_day(const StoreNight& s, const StoreDay& day) {
    const std::string kept = day_path(s.store) + ".new";
    host_.fs.write_synced(kept, format_store_day(day), platform::PathMode::Exact);
    host_.fs.rename(kept, day_path(s.store), platform::PathMode::Exact);
    host_.fs.sync_directory(day_path(s.store), platform::PathMode::Exact);
  }

  // The report is for the morning: a page that cannot be written is said
  // so in the summary, and the night's summary and exit status stand.
  std::string report_result() {
    try {
      write_report();
      return dir_ + "index.html";
    } catch (const RunError& e) {
      host_.diagnostics.failure("night " + config_.year_text + config_.poll_date +
                                ": the day report could not be written: " + e.what());
      return std::string("not written (") + e.what() + ")";
    }
  }

  // A page per store and the night's index, from the days kept and what
  // the night saw of each store.
  void write_report() {
    NightReport report;
    report.date = config_.year_text + config_.poll_date;
    for (const auto& s : stores_) {
      StoreReport r;
      r.store = s.store;
      r.ext = s.ext;
      r.poll_result = s.poll_result;
      r.calls = s.calls;
      r.closed = s.closed;
      r.finished = s.finished(config_);
      r.state = store_state_text(config_, s);
      const Block block = store_block(s.store);
      try {
        if (s.calls > 0)
          r.tables_not_received =
              tables_not_received(host_.fs, block.data_dir, s.ext,
                                  block.polled_flags[static_cast<std::size_t>(s.store)], block.labour_option == "Y");
      } catch (const RunError&) {
        // The poll set-up cannot be read: the page says nothing of the tables.
      }
      if (auto text = host_.fs.read_file(day_path(s.store), platform::PathMode::Exact)) r.day = parse_store_day(*text);
      report.stores.push_back(std::move(r));
    }
    for (const auto& r : report.stores)
      host_.fs.replace_file(dir_ + store_page_name(r.store), store_page(report, r), platform::PathMode::Exact);
    host_.fs.replace_file(dir_ + "index.html", index_page(report), platform::PathMode::Exact);
  }

  void enqueue_desk(int store) {
    if (std::find(desk_.begin(), desk_.end(), store) == desk_.end()) desk_.push_back(store);
  }

  // The call's own log goes onto the end of KVDCOMX in one write under the
  // file's lock, so that calls on other lines never cut into it. A night
  // stopped between the append and the removal finds it already there.
  void keep_call_log(const StepKey& key, const std::string& data_dir) {
    const std::string path = comm_log_path(key);
    auto text = host_.fs.read_file(path, platform::PathMode::Exact);
    if (!text) return;
    if (!text->empty()) {
      const std::string target = host_.fs.resolve(data_dir + "KVDCOMX");
      auto existing = host_.fs.read_file(target, platform::PathMode::Exact);
      const bool already = existing && existing->size() >= text->size() &&
                           existing->compare(existing->size() - text->size(), text->size(), *text) == 0;
      if (!already) platform::append_whole(target, *text, true);
    }
    host_.fs.remove(path, platform::PathMode::Exact);
  }

  // ---- going on with a night that was stopped
  void replay() {
    const auto text = host_.fs.read_file(journal(), platform::PathMode::Exact);
    const JournalState state = read_journal(text ? *text : "");
    for (auto& s : stores_) {
      if (auto f = state.figures.find(s.store); f != state.figures.end()) {
        s.figures = f->second;
        s.has_figures = true;
      }
      replay_store(s, state);
      if (!s.stopped && !s.waiting_second_call && s.next < config_.jobs.size() && s.next > 0) enqueue_desk(s.store);
    }
  }

  void replay_store(StoreNight& s, const JournalState& state) {
    while (s.next < config_.jobs.size()) {
      const std::string& job = config_.jobs[s.next];
      const bool poll = is_poll(job);
      StepKey key{s.store, job, poll ? std::max(s.calls, 1) : 0};
      auto it = state.steps.find(key);
      if (poll && it != state.steps.end() && key.call == 1 && it->second.event != StepEvent::Started) {
        // Call 1 ended; call 2 may have followed.
        StepKey second{s.store, job, 2};
        if (auto it2 = state.steps.find(second); it2 != state.steps.end()) {
          key = second;
          it = it2;
        }
      }
      if (it == state.steps.end()) return;
      if (poll) s.calls = key.call;
      const StepRecord& record = it->second;
      Running running;
      running.key = key;
      if (record.event == StepEvent::Started) {
        if (!resolve_interrupted(s, running)) return;
        continue;
      }
      if (poll) {
        s.poll_result = record.event == StepEvent::Done ? record.detail : "N";
        if (s.poll_result == "Y") {
          ++s.next;
          continue;
        }
        if (key.call == 1 && config_.second_call)
          s.waiting_second_call = true;
        else
          s.stop("poll failed");
        return;
      }
      if (record.event == StepEvent::Failed) {
        s.stop(job + " did not come back");
        return;
      }
      if (record.detail.find("KVDELOG") != std::string::npos) s.errors_logged = true;
      if (same_job(job, kCloseJob)) s.closed = true;
      ++s.next;
    }
  }

  // A step the stopped night had started and not seen end. Its chain has
  // ended (it held the night's lock until then). True when the step counts
  // as ended; false when it is to run again.
  bool resolve_interrupted(StoreNight& s, const Running& running) {
    const StepKey& key = running.key;
    if (host_.fs.exists(return_path(key), platform::PathMode::Exact)) {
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
    return id == step_id(key);
  }

  // ---- the loop
  bool first_calls_outstanding() const {
    for (const auto& s : stores_)
      if (!s.stopped && s.calls == 0 && s.next == 0 && !config_.jobs.empty() && is_poll(config_.jobs[0])) return true;
    for (const auto& [pid, r] : running_)
      if (is_poll(r.key.job) && r.key.call == 1) return true;
    return false;
  }

  // A store wired to its own port is polled only there.
  bool may_use(const StoreNight& s, std::size_t line) const {
    auto pin = config_.store_lines.find(s.store);
    return pin == config_.store_lines.end() || static_cast<std::size_t>(pin->second - 1) == line;
  }

  StoreNight* next_poll(std::size_t line) {
    for (auto& s : stores_)
      if (!s.stopped && !s.running && s.next == 0 && s.calls == 0 && is_poll(config_.jobs[0]) && may_use(s, line))
        return &s;
    if (first_calls_outstanding()) return nullptr;
    for (auto& s : stores_)
      if (!s.stopped && !s.running && s.waiting_second_call && may_use(s, line)) return &s;
    return nullptr;
  }

  bool poll_ready() {
    for (std::size_t line = 0; line < lines_.size(); ++line)
      if (!line_busy_[line] && next_poll(line)) return true;
    return false;
  }

  bool desk_busy() const {
    for (const auto& [pid, r] : running_)
      if (!is_poll(r.key.job)) return true;
    return false;
  }

  void start_ready() {
    // Stores without a poll in the list start at the desk.
    if (!is_poll(config_.jobs[0]))
      for (auto& s : stores_)
        if (s.next == 0 && !s.queued_first && !s.stopped) {
          s.queued_first = true;
          enqueue_desk(s.store);
        }
    for (std::size_t line = 0; line < lines_.size(); ++line) {
      if (line_busy_[line]) continue;
      StoreNight* s = next_poll(line);
      if (!s) continue;
      s->waiting_second_call = false;
      start(*s, static_cast<int>(line));
    }
    // The other jobs one at a time: they share the installation's own files
    // (the error log, the inventory switch file) as the suite always has.
    while (!desk_busy() && !desk_.empty()) {
      StoreNight& s = store(desk_.front());
      desk_.pop_front();
      if (s.stopped || s.running || s.next >= config_.jobs.size() || is_poll(config_.jobs[s.next])) continue;
      start(s, -1);
    }
  }

  void loop() {
    for (;;) {
      start_ready();
      if (running_.empty()) {
        if (poll_ready() || !desk_.empty()) continue;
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
      const bool returned = host_.fs.exists(return_path(r.key), platform::PathMode::Exact);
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
  std::string dir_;
  std::vector<StoreNight> stores_;
  std::vector<std::string> lines_;
  std::vector<bool> line_busy_;
  std::map<int, Running> running_;
  std::deque<int> desk_;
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
  CheckedNight checked = check_night_settings(config, host.fs, host.processes);
  if (!checked.faults.empty()) {
    for (const auto& f : checked.faults) host.err() << "kv0dque: " << fault_text(f) << "\n";
    return kNightBadSettings;
  }
  Night night(host, config, std::move(checked.installation), checked.stores);
  try {
    return night.run();
  } catch (const RunError& e) {
    // The night's own files failed it (a full disk, a lost directory): what
    // it had recorded stands, and the same command goes on from there.
    host.err() << "kv0dque: " << e.what() << "\n";
    return night.started() ? kNightUnfinished : kNightBadSettings;
  }
}

}  // namespace kv::night
