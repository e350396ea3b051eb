// Every setting of a night checked before anything runs: the settings file's
// own values, the block file it names, the store table and the job programs.
// A night with a fault runs nothing and changes no file.
#pragma once

#include <vector>

#include "frame/block.h"
#include "night/night_config.h"
#include "platform/files/files.h"
#include "platform/process/processes.h"

namespace kv::night {

struct CheckedNight {
  Block installation;
  std::vector<int> stores;
  std::vector<SettingFault> faults;  // empty: the night can run
};

// `config` as read (its poll date and year text may still be empty: the
// night's clock gives them).
CheckedNight check_night_settings(const NightConfig& config, platform::FileSystem& fs, platform::Processes& processes);

}  // namespace kv::night
