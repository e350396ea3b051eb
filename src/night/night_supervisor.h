// The night of an installation: every store's chain of jobs run as a child
// program, polls on up to as many lines at once as the night has, the other
// jobs of up to desk_jobs stores at once as soon as a store's poll is done
// (each store's in their order), a second call at the
// end for the stores whose first call failed, a state log that lets a
// stopped night be started again, and a summary.
//
// Each step starts the job's program with the store's own block file
// (night_dir/store-NN.blk). The chain hands control on by exec as always;
// when it reaches kv0dque, that kv0dque finds KV_NIGHT_RETURN and writes the
// block there, which tells the supervisor that the step came back. A chain
// that ends anywhere else (the menu after an error screen, a crash, a kill,
// a program that cannot start, the time limit) ends its child without that
// file: the store's night stops there and the others go on.
#pragma once

#include <map>
#include <ostream>
#include <string>

#include "night/night_config.h"
#include "night/night_progress.h"
#include "platform/clock/clock.h"
#include "platform/diagnostics.h"
#include "platform/files/files.h"
#include "platform/process/processes.h"

namespace kv::night {

// What the night reaches outside itself.
struct NightHost {
  platform::FileSystem& fs;
  platform::Clock& clock;
  platform::Processes& processes;
  platform::Diagnostics& diagnostics;
  std::ostream& out;         // progress and the summary
  bool pass_clock = false;   // KV_NOW was set: each step starts at the suite's time
  std::string default_line;  // KV_COM1 of the environment, for a night without lines
  // A terminal: a status drawn in place; else one plain line per event.
  ProgressStyle progress = ProgressStyle::Lines;
  std::ostream* errors = nullptr;  // the night's own error messages; nullptr: `out`
  std::ostream& err() const { return errors ? *errors : out; }
  int process_id = 0;  // the night's own, named to a second night that meets it
};

// Exit statuses a scheduler acts on.
constexpr int kNightFinished = 0;
constexpr int kNightUnfinished = 1;
constexpr int kNightBadSettings = 2;
// The exit status of kv0dque's return leg when the night's own file (the
// step's return file) cannot be written: the step is retried when the night
// is started again, and is not the chain's failure.
constexpr int kNightFilesFailed = 75;

// Runs (or, with its state log there, goes on with) the night. Every
// setting is checked first: each one the night cannot use is a line on
// err(), and the night gives kNightBadSettings with nothing run.
int run_night(NightHost& host, const NightConfig& config);

// The night's own directory: night_dir/YYYYMMDD/.
std::string night_directory(const NightConfig& config);

}  // namespace kv::night
