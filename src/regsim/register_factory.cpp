// The simulator's register: tables from --tables, faults from --fault, the
// access code from KV_ACCESS_CODE (as the poller takes it).
#include "regsim/register_factory.h"

#include <cstdlib>
#include <iostream>

#include "regsim/register_peer.h"
#include "regsim/register_table_files.h"

namespace kv::regsim {

std::unique_ptr<LinePeer> make_register(const RegsimOptions& options) {
  RegisterSettings settings;
  settings.tables = load_register_tables(options.tables);
  if (const char* code = std::getenv("KV_ACCESS_CODE")) settings.access_code = code;
  settings.faults = register_faults(options.faults);
  settings.line_scale = options.scale > 0 ? options.scale : 1.0;
  settings.block_bytes = options.fault_number("block-bytes", settings.block_bytes, settings.block_bytes);
  settings.on_event = [](const std::string& text) { std::cerr << "regsim: register: " << text << std::endl; };
  return std::make_unique<RegisterPeer>(std::move(settings));
}

}  // namespace kv::regsim
