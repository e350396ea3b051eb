/*
 * Shows how far the night has come, either as plain lines or as a frame redrawn in place on a
 * terminal. The calls for started and ended work keep running_, with one step per store, and
 * ended_, and each redraw builds its lines from these in frame. What an ended call teaches, its
 * bytes and its speed, goes into call_bytes_ and line_rate_, from which seconds_left estimates the
 * rest. So step_ended has to come before store_ended, which drops the step without reading it.
 */
#include "night/night_progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "night/night_summary.h"

namespace kv::night {
namespace {

// A frame line longer than the terminal would wrap and spoil the redraw.
constexpr std::size_t kFrameWidth = 79;

std::string fit(std::string line) {
  if (line.size() > kFrameWidth) line.resize(kFrameWidth);
  return line;
}

std::string three_digits(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%03d", n);
  return text;
}

}  // namespace

std::string clock_text(double seconds) {
  // 3725 seconds give 1:02:05; a clock that went back gives 0:00:00 rather than a negative time.
  const long s = std::max(0L, std::lround(seconds));
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  return text;
}

void NightProgress::night_started(const std::string& date_text, const std::vector<int>& stores, int lines,
                                  int desk_jobs, double now) {
  date_ = date_text;
  stores_ = stores;
  // At least 1 each, as seconds_left divides by both.
  lines_ = std::max(lines, 1);
  desk_jobs_ = std::max(desk_jobs, 1);
  started_ = now;
  draw(now);
}

void NightProgress::event(const std::string& line) {
  if (style_ == ProgressStyle::Lines) out_ << line << std::flush;
}

void NightProgress::poll_started(int store, int call, int line, const std::string& comm_log,
                                 const std::string& transcript, const std::string& table_index, double now) {
  Step step;
  step.poll = true;
  step.call = call;
  step.line = line;
  step.comm_log = comm_log;
  step.transcript = transcript;
  step.table_index = table_index;
  // The transcript may already hold text from before this call, so its size now marks where the
  // call's own part begins.
  step.transcript_from =
      fs_.exists(transcript, platform::PathMode::Exact) ? fs_.size(transcript, platform::PathMode::Exact) : 0;
  step.started = now;
  running_[store] = step;
  draw(now);
}

void NightProgress::desk_started(int store, const std::string& job, double now) {
  Step step;
  step.job = job;
  step.started = now;
  running_[store] = step;
  desk_reached_[store] = true;
  draw(now);
}

void NightProgress::step_ended(int store, double now) {
  auto it = running_.find(store);
  if (it == running_.end()) return;
  Step& step = it->second;
  if (step.poll) {
    // Read once more before the step goes, since its figures may be as old as the last refresh.
    read_live(step);
    if (step.live.sizes_known && step.live.bytes_total > 0) call_bytes_.push_back(step.live.bytes_total);
    // The rate replaces the line's earlier one: 60000 bytes in 600 seconds set it to 100 a second.
    if (step.live.bytes_received > 0 && now > step.started)
      line_rate_[step.line] = static_cast<double>(step.live.bytes_received) / (now - step.started);
  } else {
    desk_seconds_[store] += now - step.started;
  }
  running_.erase(it);
}

void NightProgress::store_ended(int store, const std::string& state, const std::string& stamp, double now, bool quiet) {
  running_.erase(store);
  ended_[store] = state;
  if (quiet) return;
  const std::string line = stamp + " store " + std::to_string(store) + " " + state + " (" + done_text() + ")\n";
  // The frame is taken off, the line written where it stood, and frame_lines_ set to 0 so that
  // draw puts the new frame below the line and does not erase it.
  erase_frame();
  out_ << line;
  frame_lines_ = 0;
  draw(now);
}

void NightProgress::refresh(double now) {
  if (style_ != ProgressStyle::Terminal) return;
  for (auto& [store, step] : running_)
    if (step.poll) read_live(step);
  draw(now);
}

void NightProgress::night_ended(double now) {
  if (style_ != ProgressStyle::Terminal) return;
  running_.clear();
  draw(now);
  // Moves below the last frame, which stays on the screen; frame_lines_ at 0 keeps a later draw
  // from erasing it.
  out_ << "\n" << std::flush;
  frame_lines_ = 0;
}

void NightProgress::read_live(Step& step) {
  try {
    const auto log = fs_.read_file(step.comm_log, platform::PathMode::Exact);
    auto transcript = fs_.read_file(step.transcript, platform::PathMode::Exact);
    std::string_view shown;
    if (transcript && transcript->size() >= step.transcript_from)
      shown = std::string_view(*transcript).substr(step.transcript_from);
    const auto index = fs_.read_file(step.table_index, platform::PathMode::Exact);
    step.live = read_poll_progress(log ? *log : "", shown, index ? *index : "");
  } catch (const std::exception&) {
    // A file between two writes of the poller: the figures stay as they were.
  }
}

std::string NightProgress::done_text() const {
  return std::to_string(ended_.size()) + " of " + count_text(static_cast<int>(stores_.size()), "store") + " done";
}

// Gives seconds, 0 when no store is open, and -1 while there is no basis for an estimate. With 2
// lines at 100 bytes a second, one call with 2000 bytes to go and 3 stores waiting at a mean of
// 5000 bytes, the polls take (20 + 150) / 2 = 85 seconds; a desk time of 10 seconds a store makes
// it 95.
double NightProgress::seconds_left(double now) const {
  (void)now;
  // A call's speed is its bytes over its whole time, the quiet waits the
  // dialogue makes before every table included: they, not the baud rate,
  // set the pace of a call. Until a call has ended no speed is known. A
  // line that has not shown its own is taken at the others' mean.
  double rate_sum = 0;
  for (const auto& [line, rate] : line_rate_) rate_sum += rate;
  const double average_rate = line_rate_.empty() ? 0 : rate_sum / static_cast<double>(line_rate_.size());
  auto rate_of = [&](int line) {
    auto it = line_rate_.find(line);
    return it != line_rate_.end() && it->second > 0 ? it->second : average_rate;
  };

  // A call whose tables' sizes are not all known yet (a store polled for the
  // first time has no table index) is taken at the size of the calls that ended.
  double ended_mean = 0;
  for (long b : call_bytes_) ended_mean += static_cast<double>(b);
  if (!call_bytes_.empty()) ended_mean /= static_cast<double>(call_bytes_.size());

  std::vector<long> sizes = call_bytes_;
  double running_seconds = 0;
  for (const auto& [store, step] : running_) {
    if (!step.poll) continue;
    double total = static_cast<double>(step.live.bytes_total);
    if (step.live.sizes_known) {
      sizes.push_back(step.live.bytes_total);
    } else if (!call_bytes_.empty()) {
      // The mean can be less than what has come in already; the larger of the two keeps the
      // remainder from going below 0.
      total = std::max(ended_mean, static_cast<double>(step.live.bytes_received));
    } else {
      // Neither this call's size nor that of an ended one is known: -1 marks the sum as unknown,
      // and the test below keeps later calls from adding to it.
      running_seconds = -1;
      continue;
    }
    // rate_of gives 0 while no line has a rate; the quotient is then no finite number, and the
    // test of average_rate further down returns -1 before it is used.
    if (running_seconds >= 0)
      running_seconds += (total - static_cast<double>(step.live.bytes_received)) / rate_of(step.line);
  }
  int waiting = 0, open = 0;
  for (int store : stores_) {
    if (ended_.count(store)) continue;
    ++open;
    const auto run = running_.find(store);
    const bool polling = run != running_.end() && run->second.poll;
    if (!polling && !desk_reached_.count(store)) ++waiting;
  }
  if (open == 0) return 0;
  double desk_per_store = 0;
  int desk_stores = 0;
  // Only ended stores count, as the others may have jobs to come and would pull the mean down.
  for (const auto& [store, seconds] : desk_seconds_)
    if (ended_.count(store)) {
      desk_per_store += seconds;
      ++desk_stores;
    }
  if (desk_stores) desk_per_store /= desk_stores;

  double poll_seconds = 0;
  if (waiting > 0 || running_seconds != 0) {
    if (average_rate <= 0 || running_seconds < 0 || (waiting > 0 && sizes.empty())) return -1;
    double mean = 0;
    for (long b : sizes) mean += static_cast<double>(b);
    if (!sizes.empty()) mean /= static_cast<double>(sizes.size());
    poll_seconds = (running_seconds + waiting * mean / average_rate) / lines_;
  }
  // The desk takes the open stores desk_jobs at a time.
  const int desk_rounds = (open + desk_jobs_ - 1) / desk_jobs_;
  // The later of two ends: the last poll followed by one store's desk work, or the desk busy
  // throughout. Nine open stores at 4 a time are 3 rounds.
  return std::max(poll_seconds + desk_per_store, desk_per_store * desk_rounds);
}

std::vector<std::string> NightProgress::frame(double now) const {
  std::vector<std::string> out;
  int finished = 0;
  // The state is matched by its start only, so words after "finished" make no difference.
  for (const auto& [store, state] : ended_) finished += state.rfind("finished", 0) == 0 ? 1 : 0;
  std::string head = "Night of " + date_ + ": " + done_text() + " (" + std::to_string(finished) + " finished), " +
                     clock_text(now - started_);
  const bool all_done = !stores_.empty() && ended_.size() >= stores_.size();
  // The time left on a line of its own: on the head it would be cut off
  // at the terminal's edge.
  if (all_done) {
    out.push_back(fit(head + " in all"));
  } else {
    out.push_back(fit(head + " so far"));
    const double left = seconds_left(now);
    out.push_back(left < 0 ? "  time left: not known before the first call ends"
                           : "  time left: about " + clock_text(left));
  }
  if (all_done) {
    for (int store : stores_) out.push_back(fit("  store " + std::to_string(store) + ": " + ended_.at(store)));
    return out;
  }
  for (int line = 0; line < lines_; ++line) {
    std::string text = "  line " + std::to_string(line + 1) + ": ";
    const Step* step = nullptr;
    int store = 0;
    for (const auto& [s, st] : running_)
      if (st.poll && st.line == line) {
        step = &st;
        store = s;
      }
    if (!step) {
      out.push_back(text + "idle");
      continue;
    }
    text += "store " + std::to_string(store) + " call " + std::to_string(step->call);
    const PollProgress& p = step->live;
    if (p.table < 0) {
      text += ", calling";
    } else {
      text += ", table " + three_digits(p.table) + ", blocks " + std::to_string(p.blocks) + ", NAKs " +
              std::to_string(p.naks);
      if (p.bytes_total > 0)
        text += ", " + std::to_string(p.bytes_received) + " of " + std::to_string(p.bytes_total) + " bytes";
    }
    out.push_back(fit(text));
  }
  for (const auto& [store, step] : running_)
    if (!step.poll) out.push_back(fit("  desk: store " + std::to_string(store) + " " + step.job));
  return out;
}

void NightProgress::erase_frame() {
  if (style_ != ProgressStyle::Terminal || frame_lines_ == 0) return;
  out_ << "\r";
  // The cursor rests at the end of the last frame line, as draw writes no final line end, so a
  // frame of 4 lines needs 3 steps up. The code after it clears to the end of the screen, which
  // also removes what a longer frame left.
  if (frame_lines_ > 1) out_ << "\x1b[" << frame_lines_ - 1 << "A";
  out_ << "\x1b[J";
}

void NightProgress::draw(double now) {
  if (style_ != ProgressStyle::Terminal) return;
  erase_frame();
  const auto lines = frame(now);
  for (std::size_t i = 0; i < lines.size(); ++i) out_ << (i ? "\n" : "") << lines[i];
  out_ << std::flush;
  frame_lines_ = lines.size();
  last_draw_ = now;
}

}  // namespace kv::night
