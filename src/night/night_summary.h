// Where each store's night stands, and the summary a person reads in the
// morning: one row per store on standard output and in summary.txt, one
// line per store in the system log.
#pragma once

#include <string>
#include <vector>

#include "night/night_config.h"
#include "night/night_journal.h"

namespace kv::night {

struct StoreNight {
  int store = 0;
  std::string ext;
  std::size_t next = 0;     // the job of the list that runs next
  int calls = 0;            // poll calls made
  std::string poll_result;  // of the last call
  bool waiting_second_call = false;
  bool running = false;
  bool queued_first = false;
  bool stopped = false;
  std::string why;  // why the night stopped for this store
  bool closed = false;
  bool books_checked = false;             // its calendar was found on the trading day
  std::vector<std::string> no_poll_days;  // MM-DD-YYYY: closed before the trading day, nothing posted
  bool has_figures = false;
  std::string note;  // said after "finished": a morning's call of a store already finished
  StoreFigures figures;

  bool finished(const NightConfig& config) const { return !stopped && next >= config.jobs.size(); }
  void stop(const std::string& reason) {
    stopped = true;
    why = reason;
  }
};

// "1 store", "3 stores".
std::string count_text(int n, const std::string& noun);

// "finished", "finished, with a note", "not finished: why".
std::string store_state_text(const NightConfig& config, const StoreNight& store);
std::string night_summary(const NightConfig& config, const std::vector<StoreNight>& stores);
std::string syslog_line(const NightConfig& config, const StoreNight& store);
// "12-29-2026", or "not known" when the poll date set is no date.
std::string trading_day_text(const NightConfig& config);

}  // namespace kv::night
