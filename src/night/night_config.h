// The night's settings: a text file of "key = value" lines ("#" starts a
// comment line), read once when the night starts.
//
//   block = /srv/kv/KVBLOCK        the installation's job state block
//   stores = 1 2 3                 default: every store with an extension
//   jobs = KV0PNCR3 KV0DNCR3 KV0INT KV0CLOSE
//   lines = /dev/ttyS0 rfc2217://10.0.0.5:4001
//   store_lines = 3:1 4:2            store 3 only on line 1 (its own cable), 4 on line 2
//   day_ends = 12:00               a night started before it books the day before its date
//   poll_date = 0105               default: the day after the trading day (night/trading_day.h)
//   year_text = 1988               default: the year of that day
//   night_dir = night              the night's own files go in night_dir/YYYYMMDD/
//   second_call = yes              call the failed stores again at the end
//   poll_limit = 3000              seconds a poll may take before it is stopped
//   job_limit = 900                seconds any other job's chain may take
//   desk_jobs = 4                  stores whose jobs after the poll run at once
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "frame/block.h"

namespace kv::night {

constexpr const char* kPollJob = "KV0PNCR3";

struct SettingPlace {
  int line = 0;
  std::string value;
};

struct NightConfig {
  std::string block_path = "KVBLOCK";
  std::vector<int> stores;  // empty: from the store table
  std::vector<std::string> jobs = {kPollJob, "KV0DNCR3", "KV0INT", "KV0CLOSE"};
  std::vector<std::string> lines;  // empty: one line, KV_COM1 as the environment has it
  std::map<int, int> store_lines;  // store -> the one line (from 1) it is polled on
  int day_ends = 12 * 60;          // minutes after midnight, night/trading_day.h
  std::string poll_date;           // MMDD
  std::string year_text;           // YYYY
  std::string night_dir = "night";
  bool second_call = true;
  double poll_limit = 3000;
  double job_limit = 900;
  // The jobs after the poll of this many stores run side by side: most of
  // their time is spent waiting for the disk to keep their files.
  int desk_jobs = 4;
  // From the command line: the morning's call of the night's stores that
  // did not finish, or of `again_stores`.
  bool again = false;
  std::vector<int> again_stores;
  // Where each setting was read: the settings file, and per key its line
  // and value as written, so that a fault names them.
  std::string file;
  std::map<std::string, SettingPlace> given;
  // Resolved when the night starts (night/trading_day.h): the day it books;
  // none when the poll date set by hand is no date.
  std::optional<std::chrono::year_month_day> trading_day;
};

// A setting the night cannot use: where it is, what is wrong with it and
// what to write instead.
struct SettingFault {
  std::string file;
  int line = 0;  // 0: not from a line of the file
  std::string key;
  std::string value;
  std::string problem;
  std::string instead;
};

// "night.conf:7: poll_date = 1331: month 13 is not a month; write ..."
std::string fault_text(const SettingFault& fault);
// The settings file's faults by their lines, then those of other files (the
// block file) by theirs: the order they are mended in.
void order_faults(std::vector<SettingFault>& faults, const std::string& settings_file);

struct NightSettings {
  NightConfig config;
  std::vector<SettingFault> faults;  // every line the night cannot take
};

// Reads every line; a line it cannot take is a fault and leaves its key as
// it was.
NightSettings read_night_settings(const std::string& text, const std::string& file);

class ConfigError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws ConfigError naming the line of the first fault.
NightConfig parse_night_config(const std::string& text);

// The stores of the night: the named ones, or every store 1-32 whose store
// table row has an extension (field 7). A named store without an extension
// is a ConfigError.
std::vector<int> night_stores(const NightConfig& config, const Block& installation);

bool is_poll(const std::string& job);

}  // namespace kv::night
