// kv0dque's night mode and its return leg.
//
//   kv0dque night --config FILE                        runs the night of the installation
//   kv0dque night --config FILE --status [--date D]    where the last night (or D's) stands
//   kv0dque night --config FILE --again [--date D] [STORE...]
//                                                       calls again the stores that did not finish
//
// A kv0dque that a chain of the night hands control to finds KV_NIGHT_RETURN
// set: it writes the block it received to that file and ends, which gives
// the night back to the supervisor.
#pragma once

#include <string>
#include <vector>

#include "frame/block.h"
#include "platform/env.h"

namespace kv::tools {

struct NightCommand {
  std::string config_path;
  bool status = false;
  bool again = false;
  std::string date;         // YYYYMMDD; empty: the last night (--status, --again) or the settings' day
  std::vector<int> stores;  // --again: these stores
};

// Reads the operands after "night": store numbers for --again. A message on
// err and false for anything else.
bool read_night_operands(const std::vector<std::string>& operands, NightCommand& command, std::ostream& err);

// The night with the settings in the command's file. Returns the exit status.
int run_night_command(const NightCommand& command);

// The return leg: the block into `return_path` (replaced atomically). A
// return file that cannot be written is the night's own file failing, not
// the chain's: kNightFilesFailed tells the night so.
int run_night_return(platform::Env& env, Block& block, const std::string& return_path);

}  // namespace kv::tools
