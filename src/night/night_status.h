// Where a night stands, read from its state log alone, for
// `kv0dque night --status`: a person asks while the night runs, or in the
// morning after it stopped.
#pragma once

#include <string>
#include <vector>

#include "night/night_config.h"
#include "platform/files/files.h"

namespace kv::night {

// The newest night in `night_dir` that has a state log (YYYYMMDD), or "".
std::string last_night_date(const std::string& night_dir);

// A night runs while the installation's lock (`lock_paths`, see
// night/installation_lock.h) is held for it, by it or by a chain it started.
bool night_running(platform::FileSystem& fs, const std::vector<std::string>& lock_paths,
                   const std::string& night_directory);

// The state, the stores done of all and each store's last event.
std::string night_status_text(const std::string& journal, const NightConfig& config, bool running);

}  // namespace kv::night
