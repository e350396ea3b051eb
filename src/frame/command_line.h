// One way of reading a program's command line, for every program of the
// suite: GNU conventions through glibc's getopt_long.
//
//   --opt=value and --opt value, -o value; options anywhere among the
//   operands; "--" ends the options; -h/--help anywhere prints the help;
//   --version prints "NAME (kvsuite X.Y.Z)" and the job's own version tag;
//   an unknown option or a missing value is named on standard error with
//   exit status 2.
//
// A program lists its options and makes one call:
//
//   constexpr platform::OptionSpec kOptions[] = {
//       {"data-dir", 'd', "DIR", "the store's data directory"},
//       {"force", 0, nullptr, "write over an existing file"},
//   };
//   const platform::CommandLine line = platform::read_command_line(args, kTexts, kOptions, out, err);
//   if (line.exit_status) return *line.exit_status;
//   ... line.value("data-dir"), line.has("force"), line.operands() ...
#pragma once

#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kv::platform {

struct OptionSpec {
  const char* name;             // long name without "--": "data-dir"
  char short_name = 0;          // 0: a long name only
  const char* value = nullptr;  // what the value is ("DIR"); nullptr for an option without one
  const char* help = "";        // one line for --help
};

struct ProgramTexts {
  const char* name;                   // "kvblock"
  const char* usage;                  // what follows the name on the usage line
  const char* description;            // the lines under it (each ending in LF)
  const char* version_tag = nullptr;  // a job's own version ("6.0:031")
  const char* epilog = nullptr;       // lines after the options (each ending in LF)
};

struct CommandLine {
  // Set when the program is done: 0 after --help or --version, 2 after a
  // usage error (already reported).
  std::optional<int> exit_status;
  std::vector<std::pair<std::string, std::string>> given;  // long name, value; in order
  std::vector<std::string> operands;

  bool has(std::string_view name) const;
  // The last value given for the option, else `fallback`.
  std::string value(std::string_view name, const std::string& fallback = {}) const;
  // Every value given for a repeatable option, in order.
  std::vector<std::string> values(std::string_view name) const;
};

// Reads `args` (without the program name). Help goes to `out`, messages to
// `err`.
CommandLine read_command_line(const std::vector<std::string>& args, const ProgramTexts& texts,
                              std::span<const OptionSpec> options, std::ostream& out, std::ostream& err);
// The same for a main's argc and argv, with standard output and error.
CommandLine read_command_line(int argc, char** argv, const ProgramTexts& texts, std::span<const OptionSpec> options);

// Reports a usage error the program found itself (a bad value, a missing
// operand) the way the reader does, and gives 2.
int usage_error(const ProgramTexts& texts, const std::string& message, std::ostream& err);

// Standard output and error as streams over the C library's stdout and
// stderr (what std::cout and std::cerr write through), made on first use:
// a program that starts, works and hands on without printing through them
// does not pay for the standard streams and their locale at its start.
std::ostream& standard_output();
std::ostream& standard_error();

// "kvsuite 0.2.0"
std::string suite_version();
// "kv0pncr3 (kvsuite 0.2.0) job 6.0:031", or without the tag "kvdump (kvsuite 0.2.0)".
std::string version_line(const ProgramTexts& texts);

// A directory option as a path prefix (the suite joins directory and name
// as they stand): "d" and "d/" both give "d/"; empty stays empty (the
// current directory).
std::string directory_prefix(std::string dir);

}  // namespace kv::platform
