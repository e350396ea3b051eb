// The simulator program: command line, listening, serving.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "regsim/options.h"
#include "regsim/register_factory.h"

namespace kv::regsim {

struct RegsimCommand {
  enum class Action { Serve, Help, Version, Error } action = Action::Serve;
  RegsimOptions options;
  std::string message;  // Error: what is wrong
};

// The arguments after the program name.
RegsimCommand parse_regsim_command_line(const std::vector<std::string>& args);
std::string regsim_help_text();
// What is wrong with the tables or the faults, checked before the simulator
// listens (an unknown or malformed fault, tables that cannot be read).
std::optional<std::string> regsim_setup_error(const RegsimOptions& options);

// The whole program: prints "regsim: listening on 127.0.0.1:PORT" on
// standard output once it listens (and writes PORT to --port-file), then
// serves until SIGINT/SIGTERM, or one connection with --once. Exit status 0,
// 2 for a bad command line (bad tables and faults included), 1 when it
// cannot listen.
int regsim_main(int argc, char** argv, const RegisterFactory& factory);

}  // namespace kv::regsim
