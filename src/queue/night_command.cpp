#include "queue/night_command.h"

#include <cstdlib>
#include <iostream>

#include "base/run_error.h"
#include "frame/block_file.h"
#include "night/night_supervisor.h"
#include "platform/process/processes.h"

namespace kv::tools {

int run_night_command(const std::string& config_path) {
  std::unique_ptr<platform::SystemEnv> system;
  try {
    system = std::make_unique<platform::SystemEnv>(nullptr, "kv0dque");
  } catch (const std::invalid_argument& e) {
    std::cerr << "kv0dque: " << e.what() << "\n";
    return night::kNightBadSettings;
  }
  platform::Env& env = system->env();
  night::NightConfig config;
  try {
    auto text = env.fs->read_file(config_path, platform::PathMode::Exact);
    if (!text) {
      std::cerr << "kv0dque: no night settings file " << config_path << "\n";
      return night::kNightBadSettings;
    }
    config = night::parse_night_config(*text);
    config.settings_path = config_path;
  } catch (const night::ConfigError& e) {
    std::cerr << "kv0dque: " << config_path << ": " << e.what() << "\n";
    return night::kNightBadSettings;
  } catch (const RunError& e) {
    std::cerr << "kv0dque: " << config_path << ": " << e.what() << "\n";
    return night::kNightBadSettings;
  }
  auto processes = platform::make_posix_processes();
  const char* com1 = std::getenv("KV_COM1");
  night::NightHost host{*env.fs,
                        *env.clock,
                        *processes,
                        *env.diagnostics,
                        std::cout,
                        env.pass_clock,
                        com1 && *com1 ? com1 : "/dev/ttyS0"};
  return night::run_night(host, config);
}

int run_night_return(platform::Env& env, Block& block, const std::string& return_path) {
  try {
    save_block(*env.fs, return_path, block);
  } catch (const RunError& e) {
    std::cerr << "kv0dque: " << return_path << ": " << e.what() << "\n";
    return 1;
  }
  env.screen->print_line("kv0dque: store " + std::to_string(static_cast<int>(block.store_number)) +
                         " back with the night");
  env.screen->dump();
  return 0;
}

}  // namespace kv::tools
