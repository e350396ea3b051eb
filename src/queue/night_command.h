// kv0dque's night mode and its return leg.
//
//   kv0dque night --config FILE    runs the night of the installation
//
// A kv0dque that a chain of the night hands control to finds KV_NIGHT_RETURN
// set: it writes the block it received to that file and ends, which gives
// the night back to the supervisor.
#pragma once

#include <string>

#include "frame/block.h"
#include "platform/env.h"

namespace kv::tools {

// The night with the settings in `config_path`. Returns the exit status.
int run_night_command(const std::string& config_path);

// The return leg: the block into `return_path` (replaced atomically).
int run_night_return(platform::Env& env, Block& block, const std::string& return_path);

}  // namespace kv::tools
