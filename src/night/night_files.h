// The night's own files in night_dir/YYYYMMDD/: the state log, and per
// store its block, its kept day, the output of its chains, the return file
// of each step and the communications log of each call.
#pragma once

#include <string>

#include "night/night_config.h"
#include "night/night_journal.h"

namespace kv::night {

std::string two_digits(int n);
// The jobs are named in capitals in the settings and started by their
// lower-case program names; a name compares without regard to case.
bool same_job(const std::string& a, const char* b);
std::string lower(std::string s);

class NightFiles {
 public:
  explicit NightFiles(const NightConfig& config);

  const std::string& dir() const { return dir_; }
  std::string journal() const { return dir_ + "state.log"; }
  std::string summary() const { return dir_ + "summary.txt"; }
  std::string store_base(int store) const { return dir_ + "store-" + two_digits(store); }
  std::string block_path(int store) const { return store_base(store) + ".blk"; }
  std::string day_path(int store) const { return store_base(store) + ".day"; }
  std::string output_path(int store) const { return store_base(store) + ".out"; }
  std::string return_path(const StepKey& key) const;
  std::string comm_log_path(const StepKey& key) const;
  // The step's own record of its errors (KV_NIGHT_ERRORS).
  std::string errors_path(const StepKey& key) const;
  // The id a step is started with (KV_NIGHT_STEP); the conversion stamps it
  // into KVDNIGHT with its changes.
  std::string step_id(const StepKey& key) const;

 private:
  const NightConfig& config_;
  std::string dir_;
};

}  // namespace kv::night
