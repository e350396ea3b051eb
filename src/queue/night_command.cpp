/*
 * Turns a parsed kv0dque night command into a status report, a new night or a repeat of an earlier
 * one. The settings file is checked and read first, and its faults stop a run but not a status
 * report. The night's day comes from the command, from the last night found or from the settings,
 * and is carried as a year text and a month-day text. Operands must have been checked beforehand,
 * since the dates are cut up here without another look. A separate entry saves the block to a
 * return file when a store's jobs come back.
 */
#include "queue/night_command.h"

#include <unistd.h>

#include <cstdlib>
#include <ostream>

#include "base/run_error.h"
#include "frame/block_file.h"
#include "frame/command_line.h"
#include "night/installation_lock.h"
#include "night/night_settings_check.h"
#include "night/night_status.h"
#include "night/night_supervisor.h"
#include "platform/clock/clock.h"
#include "platform/diagnostics.h"
#include "platform/files/file_kind.h"
#include "platform/process/processes.h"

namespace kv::tools {
namespace {

// An empty string is refused as well, so a text that passes can go to std::stoi without it finding
// no number.
bool all_digits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Reports on the day named in the command, or on the last night found when none is named. Only the
// state log of that night is needed; the block is read just to find the data directory for the
// lock paths.
int show_status(const night::NightConfig& config, const NightCommand& command, platform::FileSystem& fs) {
  std::string date = command.date;
  if (date.empty()) date = night::last_night_date(config.night_dir);
  if (date.empty()) {
    platform::standard_error() << "kv0dque: no night in " << config.night_dir << " yet (no YYYYMMDD/state.log there)\n";
    return night::kNightBadSettings;
  }
  night::NightConfig dated = config;
  // "19880104" splits into year text "1988" and poll date "0104", which together select the
  // night's directory.
  dated.year_text = date.substr(0, 4);
  dated.poll_date = date.substr(4, 4);
  const std::string dir = night::night_directory(dated);
  auto text = fs.read_file(dir + "state.log", platform::PathMode::Exact);
  if (!text) {
    platform::standard_error() << "kv0dque: no night of " << date << ": " << dir << "state.log is not there\n";
    return night::kNightBadSettings;
  }
  // The installation's lock is in its data directory and beside its block.
  std::string data_dir;
  try {
    data_dir = load_block(fs, config.block_path).data_dir;
  } catch (const std::exception&) {
    // The block's own lock still tells.
  }
  const auto locks = night::installation_lock_paths(data_dir, config.block_path);
  platform::standard_output() << night::night_status_text(*text, dated, night::night_running(fs, locks, dir));
  return 0;
}

}  // namespace

// The operand at index 0 is not looked at; those after it must be stores. On false the command may
// already hold the stores that came before the refused one.
bool read_night_operands(const std::vector<std::string>& operands, NightCommand& command, std::ostream& err) {
  for (std::size_t i = 1; i < operands.size(); ++i) {
    const std::string& w = operands[i];
    // The order matters: digits and length are tested before std::stoi, so it can neither throw
    // nor overflow. "07" is taken as 7, while "0", "33" and "007" are refused.
    if (!command.again || !all_digits(w) || w.size() > 2 || std::stoi(w) < 1 || std::stoi(w) > 32) {
      err << "kv0dque: " << (command.again ? "not a store 1-32: " : "stores are named only with --again: ") << w
          << "\n";
      return false;
    }
    command.stores.push_back(std::stoi(w));
  }
  // This fixes the form that the later substr calls rely on: eight digits, four for the year and
  // four for month and day.
  if (!command.date.empty() && (command.date.size() != 8 || !all_digits(command.date))) {
    err << "kv0dque: --date takes the night's day as YYYYMMDD, e.g. --date 19880104: " << command.date << "\n";
    return false;
  }
  return true;
}

int run_night_command(const NightCommand& command) {
  const std::string& config_path = command.config_path;
  std::optional<platform::LocalTime> start;
  // An empty KV_NOW counts as unset, and start then stays without a value. A malformed one stops
  // the command rather than letting it go on with the system's time.
  if (const char* now = std::getenv("KV_NOW"); now && *now) {
    start = platform::parse_kv_now(now);
    if (!start) {
      platform::standard_error() << "kv0dque: KV_NOW: malformed date and time \"" << now << "\"\n";
      return night::kNightBadSettings;
    }
  }
  // The night draws nothing of the suite's screen: its own progress goes to
  // standard output, its errors to standard error.
  auto fs = platform::make_posix_file_system();
  auto clock = platform::make_system_clock(start);
  night::NightSettings settings;
  try {
    switch (platform::file_kind(config_path)) {
      case platform::FileKind::Regular:
        break;
      case platform::FileKind::Missing:
        platform::standard_error() << "kv0dque: no night settings file " << config_path
                  << " (a text file of key = value lines, see demo/night.conf)\n";
        return night::kNightBadSettings;
      case platform::FileKind::Directory:
      case platform::FileKind::Other:
        // Never opened: a FIFO would hold the night up, a device feed it
        // without end.
        platform::standard_error() << "kv0dque: " << config_path
                  << " is not a night settings file: give --config a text file of key = value lines (see "
                     "demo/night.conf)\n";
        return night::kNightBadSettings;
    }
    auto text = fs->read_file(config_path, platform::PathMode::Exact);
    // A file that gives no text is read as an empty one, so the settings reader decides what is at
    // fault in it.
    settings = night::read_night_settings(text ? *text : "", config_path);
  } catch (const RunError& e) {
    platform::standard_error() << "kv0dque: " << config_path << ": " << e.what() << "\n";
    return night::kNightBadSettings;
  }
  // Comes before the faults are allowed to stop anything: a past night can still be shown with a
  // faulty settings file. The faults are printed, and the report uses the values that were read.
  if (command.status) {
    for (const auto& f : settings.faults) platform::standard_error() << "kv0dque: " << night::fault_text(f) << "\n";
    return show_status(settings.config, command, *fs);
  }
  auto processes = platform::make_posix_processes();
  if (!settings.faults.empty()) {
    // Every fault at once: the ones of the file's lines, then what the
    // values that could be read lead to.
    std::vector<night::SettingFault> faults = settings.faults;
    for (auto& f : night::check_night_settings(settings.config, *fs, *processes).faults) faults.push_back(f);
    // Two separate checks filled the list, so it is put in order before printing.
    night::order_faults(faults, config_path);
    for (const auto& f : faults) platform::standard_error() << "kv0dque: " << night::fault_text(f) << "\n";
    return night::kNightBadSettings;
  }
  night::NightConfig config = settings.config;
  if (command.again) {
    std::string date = command.date;
    // Without a date, the repeat goes to the last night on disk, not to the day in the settings. A
    // named date is used as it stands.
    if (date.empty()) date = night::last_night_date(config.night_dir);
    if (date.empty()) {
      platform::standard_error() << "kv0dque: --again: no night in " << config.night_dir << " to call again\n";
      return night::kNightBadSettings;
    }
    config.year_text = date.substr(0, 4);
    config.poll_date = date.substr(4, 4);
    config.again = true;
    config.again_stores = command.stores;
  } else if (!command.date.empty()) {
    // With neither a repeat nor a date, the year and poll date from the settings stay as they were
    // read.
    config.year_text = command.date.substr(0, 4);
    config.poll_date = command.date.substr(4, 4);
  }
  auto diagnostics = platform::make_system_diagnostics("kv0dque");
  const char* com1 = std::getenv("KV_COM1");
  // The host is told whether the clock was given a start time through KV_NOW. An empty KV_COM1
  // counts as unset and gives /dev/ttyS0.
  night::NightHost host{
      *fs, *clock, *processes, *diagnostics, platform::standard_output(), start.has_value(), com1 && *com1 ? com1 : "/dev/ttyS0"};
  // Progress is drawn for a terminal only when standard output is one; into a file or a pipe it
  // goes out as lines.
  host.progress = ::isatty(STDOUT_FILENO) ? night::ProgressStyle::Terminal : night::ProgressStyle::Lines;
  host.errors = &platform::standard_error();
  host.process_id = static_cast<int>(getpid());
  return night::run_night(host, config);
}

// The block is saved before anything is shown, so the message that the store is back appears only
// once the return file is written. A failed save gives a status of its own instead of 0.
int run_night_return(platform::Env& env, Block& block, const std::string& return_path) {
  try {
    save_block(*env.fs, return_path, block);
  } catch (const RunError& e) {
    platform::standard_error() << "kv0dque: the night's return file " << return_path << " cannot be written: " << e.what() << "\n";
    return night::kNightFilesFailed;
  }
  env.screen->print_line("kv0dque: store " + std::to_string(static_cast<int>(block.store_number)) +
                         " back with the night");
  env.screen->dump();
  return 0;
}

}  // namespace kv::tools
