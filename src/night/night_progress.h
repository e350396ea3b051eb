// What the person who started the night sees while it runs.
//
// On a terminal: a status that is drawn again in place every second, with
// the stores done of all, each line's store, table, blocks and NAKs, the
// time so far and an estimate of the time left (the bytes still to come, by
// their headers' byte counts, at the speed each line has shown), and a line
// above it for each store that ended. Off a terminal (cron, the journal):
// the state log's lines as they are written and a line for each store that
// ended, with no control codes.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "night/poll_progress.h"
#include "platform/files/files.h"

namespace kv::night {

enum class ProgressStyle { Terminal, Lines };

class NightProgress {
 public:
  NightProgress(platform::FileSystem& fs, std::ostream& out, ProgressStyle style) : fs_(fs), out_(out), style_(style) {}

  // Seconds between two refreshes; 0: nothing to refresh.
  double refresh_interval() const { return style_ == ProgressStyle::Terminal ? 1.0 : 0.0; }

  // `date_text` as the summary has it ("01-04-1988"); times are monotonic.
  // `desk_jobs`: how many stores' jobs after the poll run at once.
  void night_started(const std::string& date_text, const std::vector<int>& stores, int lines, int desk_jobs,
                     double now);
  // A line of the state log, with its stamp and line end.
  void event(const std::string& line);
  // `transcript` is the poll's screen output, `comm_log` its call's log,
  // `table_index` the store's KVDINDX.
  void poll_started(int store, int call, int line, const std::string& comm_log, const std::string& transcript,
                    const std::string& table_index, double now);
  void desk_started(int store, const std::string& job, double now);
  void step_ended(int store, double now);
  // `stamp` is the time as the state log writes it. A store ended in a
  // night that stopped earlier is counted with `quiet`.
  void store_ended(int store, const std::string& state, const std::string& stamp, double now, bool quiet = false);
  void refresh(double now);
  void night_ended(double now);

  // The terminal's status as it would be drawn now, line by line.
  std::vector<std::string> frame(double now) const;
  // Seconds left as estimated now; negative when nothing is known yet.
  double seconds_left(double now) const;

 private:
  struct Step {
    bool poll = false;
    int call = 0;
    int line = -1;
    std::string job;
    std::string comm_log, transcript, table_index;
    std::uint64_t transcript_from = 0;
    double started = 0;
    PollProgress live;
  };
  void read_live(Step& step);
  void draw(double now);
  void erase_frame();
  std::string done_text() const;

  platform::FileSystem& fs_;
  std::ostream& out_;
  ProgressStyle style_;
  std::string date_;
  std::vector<int> stores_;
  int lines_ = 1;
  int desk_jobs_ = 1;
  double started_ = 0;
  std::map<int, Step> running_;         // by store
  std::map<int, std::string> ended_;    // store -> how its night ended
  std::map<int, double> desk_seconds_;  // store -> time its jobs after the poll took
  std::map<int, bool> desk_reached_;    // store -> its poll is behind it
  std::map<int, double> line_rate_;     // line -> bytes a second it has shown
  std::vector<long> call_bytes_;        // bytes of each call whose headers were read
  std::size_t frame_lines_ = 0;         // of the frame on the terminal now
  double last_draw_ = -1;
};

// "0:02:31".
std::string clock_text(double seconds);

}  // namespace kv::night
