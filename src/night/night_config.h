// The night's settings: a text file of "key = value" lines ("#" starts a
// comment line), read once when the night starts.
//
//   block = /srv/kv/KVBLOCK        the installation's job state block
//   stores = 1 2 3                 default: every store with an extension
//   jobs = KV0PNCR3 KV0DNCR3 KV0INT KV0CLOSE
//   lines = /dev/ttyS0 rfc2217://10.0.0.5:4001
//   store_lines = 3:1 4:2            store 3 only on line 1 (its own cable), 4 on line 2
//   poll_date = 0104               default: the suite's date
//   year_text = 1988               default: the suite's year
//   night_dir = night              the night's own files go in night_dir/YYYYMMDD/
//   second_call = yes              call the failed stores again at the end
//   poll_limit = 3000              seconds a poll may take before it is stopped
//   job_limit = 900                seconds any other job's chain may take
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "frame/block.h"

namespace kv::night {

constexpr const char* kPollJob = "KV0PNCR3";

struct NightConfig {
  std::string block_path = "KVBLOCK";
  std::vector<int> stores;  // empty: from the store table
  std::vector<std::string> jobs = {kPollJob, "KV0DNCR3", "KV0INT", "KV0CLOSE"};
  std::vector<std::string> lines;  // empty: one line, KV_COM1 as the environment has it
  std::map<int, int> store_lines;  // store -> the one line (from 1) it is polled on
  std::string poll_date;           // MMDD
  std::string year_text;           // YYYY
  std::string night_dir = "night";
  bool second_call = true;
  double poll_limit = 3000;
  double job_limit = 900;
  std::string settings_path;  // the file these came from, for the commands the report suggests
};

class ConfigError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws ConfigError naming the line for anything it cannot take.
NightConfig parse_night_config(const std::string& text);

// The stores of the night: the named ones, or every store 1-32 whose store
// table row has an extension (field 7). A named store without an extension
// is a ConfigError.
std::vector<int> night_stores(const NightConfig& config, const Block& installation);

bool is_poll(const std::string& job);

}  // namespace kv::night
