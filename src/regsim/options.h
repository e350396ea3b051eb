// The simulator's settings, from its command line (regsim --help lists
// them). Both sides of the simulated line read them: the line side (modem,
// pacing, line faults) and the register.
#pragma once

#include <map>
#include <string>

namespace kv::regsim {

enum class LineMode {
  Modem,   // a Hayes-command modem: AT commands, carrier after the dial
  Direct,  // a cable straight to the register: carrier up at once
};

struct RegsimOptions {
  std::string listen_host = "127.0.0.1";  // loopback only
  int listen_port = 0;                    // 0: any free port
  std::string port_file;                  // the chosen port is written here
  LineMode mode = LineMode::Modem;
  bool echo = true;           // the modem's command echo after a reset (E1)
  double scale = 1.0;         // line time runs this many times faster
  double dial_seconds = 2.0;  // line time from the dial command to carrier
  std::string tables;         // the register's tables: a directory or a store-day file
  bool once = false;          // serve one connection, then end
  int fault_calls = 0;        // the faults strike only the first N connections; 0: every one

  // Scripted faults, --fault NAME or NAME=VALUE, in one map for both sides.
  // The line side reads: silence, silent-register, no-answer-2400,
  // no-carrier, reset-error=N, drop-after-blocks=N. The register reads its
  // own names; a name nobody reads is ignored.
  std::map<std::string, std::string> faults;

  bool has_fault(const std::string& name) const { return faults.count(name) != 0; }
  // The fault's value as a whole number; `absent` when the fault is not
  // given, `bare` when it is given without a value (or with one that is not
  // a number).
  int fault_number(const std::string& name, int absent, int bare = 1) const;
  // The fault's value as text; empty when absent or bare.
  std::string fault_text(const std::string& name) const;
};

// The faults the line side plays (and block-bytes, the register's block
// size), as --fault names them.
bool is_line_fault(const std::string& name);

}  // namespace kv::regsim
