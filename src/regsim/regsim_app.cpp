/*
 * Runs the simulator from command line to exit status. Arguments are parsed into a RegsimCommand,
 * which either carries text to print or asks to serve. Before serving, regsim_setup_error tries
 * out the faults and tables, so that mistakes end the program before a port is opened. The server
 * then listens, its port is announced on standard output and in the optional port file, and run
 * serves until it returns or a signal handler stops it through g_server.
 */
#include "regsim/regsim_app.h"

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "frame/command_line.h"
#include "regsim/register_faults.h"
#include "regsim/register_table_files.h"
#include "regsim/rfc2217_server_socket.h"

namespace kv::regsim {
namespace {

// A signal handler receives no context of its own, so it finds the server here. The pointer is set
// before the handlers are installed and cleared once run returns.
RegsimServer* g_server = nullptr;

extern "C" void on_stop_signal(int) {
  if (g_server) g_server->stop();
}

bool parse_number(const std::string& text, double& out) {
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  // The whole text must be used up, so "5x" is refused. strtod also accepts "nan" and "inf", which
  // the callers' range tests have to turn away.
  return !text.empty() && end && *end == '\0';
}

bool parse_port(const std::string& text, int& out) {
  // At most five digits keeps the value within atoi's range, so 99999 is still converted and then
  // refused by the limit below. Port 0 passes.
  if (text.empty() || text.size() > 5) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  out = std::atoi(text.c_str());
  return out <= 65535;
}

// "NAME", "NAME=VALUE", several joined by commas.
void add_faults(const std::string& text, std::map<std::string, std::string>& faults) {
  std::size_t start = 0;
  // "noise=7:20,silence" stores noise with "7:20" and silence with an empty value. Empty items
  // between commas are skipped, and a name given again replaces its earlier value. After the last
  // item start is one past the size, which ends the loop.
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    const std::string item = text.substr(start, comma - start);
    if (!item.empty()) {
      const std::size_t eq = item.find('=');
      if (eq == std::string::npos)
        faults[item] = "";
      else
        faults[item.substr(0, eq)] = item.substr(eq + 1);
    }
    start = comma + 1;
  }
}

// Writes the port number so that a reader never sees half a file.
bool write_port_file(const std::string& path, int port) {
  const std::string temp = path + ".tmp";
  {
    // The inner scope closes the stream, and so flushes it, before the rename puts the file under
    // its final name.
    std::ofstream out(temp, std::ios::trunc);
    out << port << "\n";
    if (!out) return false;
  }
  return std::rename(temp.c_str(), path.c_str()) == 0;
}

}  // namespace

namespace {

const std::string& faults_text() {
  // Static because texts() passes on a pointer to these characters, which must stay valid as long
  // as the program's texts are used.
  static const std::string text =
      "Faults (--fault NAME[=VALUE]; repeat the option or join faults with commas).\n"
      "Line faults:\n"
      "  silence                nothing reaches the poller\n"
      "  silent-register        the modem answers, the register never\n"
      "  no-answer-2400         nothing crosses the line at 2400 baud\n"
      "  no-carrier             the dial never brings carrier\n"
      "  reset-error[=N]        N resets (default all) answer ERROR\n"
      "  drop-after-blocks=N    carrier drops after N data blocks\n"
      "  block-bytes=N          the register's data blocks carry N bytes\n"
      "  noise=SEED[:N]         N characters in 1000 (default 10) lost or changed, seeded\n"
      "  silence-after-blocks=N[:S]  nothing crosses the line for S seconds (default 8)\n"
      "                         once N data blocks went out\n"
      "Register faults:\n" +
      fault_help();
  return text;
}

const platform::ProgramTexts& texts() {
  static const platform::ProgramTexts t{
      "regsim", "[OPTION]...",
      "Simulated NCR 2160 register behind a modem or a direct line, served as a\n"
      "network serial port (RFC 2217) on loopback; point KV_COM1 at\n"
      "rfc2217://127.0.0.1:PORT. The tables and the faults are checked before it listens.\n",
      nullptr, faults_text().c_str()};
  return t;
}

constexpr platform::OptionSpec kOptions[] = {
    {"listen", 0, "[HOST:]PORT", "IPv4 loopback address and port (default 127.0.0.1, any free port)"},
    {"port-file", 0, "FILE", "write the chosen port number to FILE"},
    {"mode", 0, "modem|direct", "Hayes modem (carrier after the dial) or direct line (carrier at once)"},
    {"echo", 0, "on|off", "modem command echo after a reset; default on"},
    {"scale", 0, "N", "line time runs N times faster (pacing, dial, timers)"},
    {"dial-seconds", 0, "S", "line seconds from the dial command to carrier; default 2"},
    {"tables", 0, "PATH", "the register's tables: a directory or a store-day file"},
    {"fault", 0, "NAME[=VALUE]", "a scripted fault (below)"},
    {"fault-calls", 0, "N", "the faults strike only the first N connections (default: every one)"},
    {"once", 0, nullptr, "serve one connection, then end"},
};

// The first line of a message the reader wrote, without the program name.
std::string first_message(const std::string& text) {
  // Without a line break the whole text is taken. "regsim: bad value" followed by further lines
  // becomes "bad value".
  std::string line = text.substr(0, text.find('\n'));
  const std::string prefix = "regsim: ";
  return line.rfind(prefix, 0) == 0 ? line.substr(prefix.size()) : line;
}

}  // namespace

std::string regsim_help_text() {
  std::ostringstream out, err;
  // Runs the ordinary reader on --help and keeps what it prints, so this text cannot differ from
  // what the option shows.
  platform::read_command_line({"--help"}, texts(), kOptions, out, err);
  return out.str();
}

RegsimCommand parse_regsim_command_line(const std::vector<std::string>& args) {
  RegsimCommand cmd;
  RegsimOptions& o = cmd.options;
  // Returns a copy of cmd, so a failed command still carries the options read up to that point.
  auto fail = [&cmd](const std::string& message) {
    cmd.action = RegsimCommand::Action::Error;
    cmd.message = message;
    return cmd;
  };
  std::ostringstream out, err;
  const platform::CommandLine line = platform::read_command_line(args, texts(), kOptions, out, err);
  // A set exit status means the reader has already dealt with the line: nonzero for an error, zero
  // for help or version.
  if (line.exit_status) {
    if (*line.exit_status != 0) return fail(first_message(err.str()));
    // Help and version are told apart only by the opening word of the output, so this test depends
    // on the reader's help starting with "Usage:".
    cmd.action = out.str().rfind("Usage:", 0) == 0 ? RegsimCommand::Action::Help : RegsimCommand::Action::Version;
    cmd.message = out.str();
    return cmd;
  }
  if (!line.operands.empty()) return fail("takes no arguments, got '" + line.operands.front() + "'");
  for (const auto& [name, value] : line.given) {
    if (name == "once") {
      o.once = true;
    } else if (name == "listen") {
      std::string port = value;
      if (const std::size_t colon = value.rfind(':'); colon != std::string::npos) {
        o.listen_host = value.substr(0, colon);
        port = value.substr(colon + 1);
      }
      if (!parse_port(port, o.listen_port)) return fail("bad port in --listen " + value);
    } else if (name == "port-file") {
      o.port_file = value;
    } else if (name == "mode") {
      if (value == "modem")
        o.mode = LineMode::Modem;
      else if (value == "direct")
        o.mode = LineMode::Direct;
      else
        return fail("--mode is modem or direct");
    } else if (name == "echo") {
      if (value == "on")
        o.echo = true;
      else if (value == "off")
        o.echo = false;
      else
        return fail("--echo is on or off");
    } else if (name == "scale") {
      // Written as a negated comparison because every comparison with NaN is false: "nan" would
      // slip through a test for scale <= 0 but fails this one.
      if (!parse_number(value, o.scale) || !(o.scale > 0) || o.scale > 1e6) return fail("bad --scale " + value);
    } else if (name == "dial-seconds") {
      if (!parse_number(value, o.dial_seconds) || !(o.dial_seconds >= 0) || o.dial_seconds > 3600)
        return fail("bad --dial-seconds " + value);
    } else if (name == "tables") {
      o.tables = value;
    } else if (name == "fault") {
      add_faults(value, o.faults);
    } else if (name == "fault-calls") {
      double calls = 0;
      // The upper bound keeps huge values away from the cast, and comparing with the cast value
      // refuses fractions such as 2.5.
      if (!parse_number(value, calls) || calls < 1 || calls > 1e6 || calls != static_cast<int>(calls))
        return fail("bad --fault-calls " + value);
      o.fault_calls = static_cast<int>(calls);
    }
  }
  return cmd;
}

std::optional<std::string> regsim_setup_error(const RegsimOptions& options) {
  // Unknown names must be caught here, since register_faults passes over names that are not its
  // own.
  for (const auto& [name, value] : options.faults) {
    if (!is_line_fault(name) && !is_register_fault(name)) return "unknown fault '" + name + "' (see --help)";
  }
  try {
    // The result is dropped; the call is made for the exception that a malformed setting throws.
    register_faults(options.faults);
  } catch (const std::invalid_argument& e) {
    return std::string(e.what());
  }
  if (options.tables.empty()) return std::nullopt;
  std::error_code ec;
  // With the error_code form, a path that cannot be examined is reported as missing and does not
  // throw.
  if (!std::filesystem::exists(options.tables, ec)) return "--tables " + options.tables + ": no such file or directory";
  try {
    // A trial load whose tables are thrown away. Catching std::exception covers file system errors
    // as well as malformed content.
    load_register_tables(options.tables);
  } catch (const std::exception& e) {
    return "--tables " + options.tables + ": " + e.what();
  }
  return std::nullopt;
}

int regsim_main(int argc, char** argv, const RegisterFactory& factory) {
  // Skips the program name only if there is one, so an argc of 0 gives an empty list.
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const RegsimCommand cmd = parse_regsim_command_line(args);
  switch (cmd.action) {
    case RegsimCommand::Action::Help:
    case RegsimCommand::Action::Version:
      std::cout << cmd.message;
      return 0;
    case RegsimCommand::Action::Error:
      return platform::usage_error(texts(), cmd.message, std::cerr);
    case RegsimCommand::Action::Serve:
      break;
  }
  // A server that would fail every call fails now, before anyone dials it.
  if (auto wrong = regsim_setup_error(cmd.options)) return platform::usage_error(texts(), *wrong, std::cerr);
  RegsimServer server(cmd.options, factory);
  try {
    server.listen();
  } catch (const std::exception& e) {
    std::cerr << "regsim: cannot listen on " << cmd.options.listen_host << ":" << cmd.options.listen_port << ": "
              << e.what() << "\n";
    return 1;
  }
  const std::string host = cmd.options.listen_host == "localhost" ? "127.0.0.1" : cmd.options.listen_host;
  // Prints the port the server reports, which matters when a free one was chosen. endl flushes, so
  // a program reading through a pipe sees the line before run starts serving.
  std::cout << "regsim: listening on " << host << ":" << server.port() << std::endl;
  // Written after listen has succeeded, so whoever finds the file can already connect.
  if (!cmd.options.port_file.empty() && !write_port_file(cmd.options.port_file, server.port())) {
    std::cerr << "regsim: cannot write " << cmd.options.port_file << "\n";
    return 1;
  }
  g_server = &server;
  // The zeroed flags leave out SA_RESTART, so a blocking system call that a stop signal interrupts
  // can return early instead of being resumed. Ignoring SIGPIPE turns a write to a closed
  // connection into an error return; by default it would end the program.
  struct sigaction sa {};
  sa.sa_handler = on_stop_signal;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGINT, &sa, nullptr);
  ::sigaction(SIGTERM, &sa, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
  server.run();
  g_server = nullptr;
  return 0;
}

}  // namespace kv::regsim
