// Where a night stands, read from its state log alone, for
// `kv0dque night --status`: a person asks while the night runs, or in the
// morning after it stopped.
#pragma once

#include <string>

#include "night/night_config.h"

namespace kv::night {

// The newest night in `night_dir` that has a state log (YYYYMMDD), or "".
std::string last_night_date(const std::string& night_dir);

// A night runs while its lock is held (by it or by a chain it started).
bool night_running(const std::string& night_directory);

// The state, the stores done of all and each store's last event.
std::string night_status_text(const std::string& journal, const NightConfig& config, bool running);

}  // namespace kv::night
