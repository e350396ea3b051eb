/*
 * Reads a program's options and operands with getopt_long and prints its help, version and usage
 * errors. read_command_line builds the getopt tables from the OptionSpec list and collects what
 * was given in a CommandLine, which has, value and values then search by long name. It sets
 * exit_status when the program has to end: 0 after help or version, 2 after a usage error. getopt
 * works on global state, so two command lines must not be read at the same time.
 */
#include "frame/command_line.h"

#include <getopt.h>

#include <cstdio>
#include <ostream>
#include <streambuf>
#include <string>

#ifndef KV_SUITE_VERSION
#error "KV_SUITE_VERSION comes from the build (the project version)"
#endif

namespace kv::platform {
namespace {

// Writes straight into a C stream, unbuffered itself, so its text keeps its
// place among the printf output around it.
class StdioBuffer : public std::streambuf {
 public:
  explicit StdioBuffer(std::FILE* file) : file_(file) {}

 protected:
  // No put area is ever set, so single characters arrive here at once. An eof argument carries
  // nothing to write and is answered with success.
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    return std::fputc(traits_type::to_char_type(c), file_) == EOF ? traits_type::eof() : c;
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    // A short write returns fewer than count, which the stream turns into its error state.
    return static_cast<std::streamsize>(std::fwrite(text, 1, static_cast<std::size_t>(count), file_));
  }
  int sync() override { return std::fflush(file_) == 0 ? 0 : -1; }

 private:
  std::FILE* file_;
};

constexpr int kHelp = 'h';
// Codes from 0x100 up lie outside the range of a character, so they cannot collide with a short
// option or with the 1, ":" and "?" that getopt_long returns itself.
constexpr int kVersion = 0x100;
constexpr int kFirstLong = 0x101;  // long-only option i has the code kFirstLong + i

std::string help_text(const ProgramTexts& texts, std::span<const OptionSpec> options) {
  std::string text = std::string("Usage: ") + texts.name + " " + texts.usage + "\n" + texts.description;
  text += "\nOptions:\n";
  auto line = [&text](char short_name, const std::string& name, const char* value, const char* help) {
    // Six spaces stand in for "  -x, ", so long names line up. A left part under 28 characters is
    // padded to that column; a longer one is followed by two spaces.
    std::string left = short_name ? std::string("  -") + short_name + ", " : std::string("      ");
    left += "--" + name;
    if (value) left += std::string("=") + value;
    if (left.size() < 28)
      left.resize(28, ' ');
    else
      left += "  ";
    text += left + help + "\n";
  };
  for (const OptionSpec& o : options) line(o.short_name, o.name, o.value, o.help);
  line('h', "help", nullptr, "show this help and end");
  line(0, "version", nullptr, "show the version and end");
  if (texts.epilog) text += std::string("\n") + texts.epilog;
  return text;
}

// Reverses the code given out in read_command_line, and the two rules must stay the same: a short
// name is its own code, and a long-only option at index 2 has 0x103.
const OptionSpec* find_by_code(std::span<const OptionSpec> options, int code) {
  for (std::size_t i = 0; i < options.size(); ++i) {
    if (options[i].short_name ? options[i].short_name == code : static_cast<int>(kFirstLong + i) == code)
      return &options[i];
  }
  return nullptr;
}

}  // namespace

bool CommandLine::has(std::string_view name) const {
  for (const auto& [n, v] : given)
    if (n == name) return true;
  return false;
}

std::string CommandLine::value(std::string_view name, const std::string& fallback) const {
  std::string found = fallback;
  // The last one given wins. An option given without a value holds "", which replaces the fallback
  // too.
  for (const auto& [n, v] : given)
    if (n == name) found = v;
  return found;
}

std::vector<std::string> CommandLine::values(std::string_view name) const {
  std::vector<std::string> found;
  for (const auto& [n, v] : given)
    if (n == name) found.push_back(v);
  return found;
}

int usage_error(const ProgramTexts& texts, const std::string& message, std::ostream& err) {
  err << texts.name << ": " << message << "\nUsage: " << texts.name << " " << texts.usage << "\nTry '" << texts.name
      << " --help' for more information.\n";
  return 2;
}

std::string suite_version() { return std::string("kvsuite ") + KV_SUITE_VERSION; }

std::string version_line(const ProgramTexts& texts) {
  std::string line = std::string(texts.name) + " (" + suite_version() + ")";
  if (texts.version_tag && *texts.version_tag) line += std::string(" job ") + texts.version_tag;
  return line;
}

std::string directory_prefix(std::string dir) {
  // An empty name stays empty and so means the current directory; adding a slash would make it the
  // root.
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

CommandLine read_command_line(const std::vector<std::string>& args, const ProgramTexts& texts,
                              std::span<const OptionSpec> options, std::ostream& out, std::ostream& err) {
  CommandLine line;
  std::vector<option> long_options;
  // '-': operands come back in order wherever they stand (whatever
  // POSIXLY_CORRECT says); ':': a missing value is told apart from an
  // unknown option.
  std::string short_options = "-:h";
  for (std::size_t i = 0; i < options.size(); ++i) {
    const OptionSpec& o = options[i];
    const int code = o.short_name ? o.short_name : static_cast<int>(kFirstLong + i);
    // The null flag pointer makes getopt_long return the code instead of storing it.
    long_options.push_back({o.name, o.value ? required_argument : no_argument, nullptr, code});
    if (o.short_name) {
      short_options += o.short_name;
      if (o.value) short_options += ':';
    }
  }
  long_options.push_back({"help", no_argument, nullptr, kHelp});
  long_options.push_back({"version", no_argument, nullptr, kVersion});
  // getopt_long finds the end of the table by this all-zero entry.
  long_options.push_back({nullptr, 0, nullptr, 0});

  std::vector<std::string> storage;
  storage.reserve(args.size() + 1);
  // getopt skips the first word as the program name, and args does not contain one.
  storage.push_back(texts.name);
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // Pointers are taken only once storage is complete, since a growing vector would move its
  // strings and leave them dangling.
  for (auto& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(storage.size());

  // getopt keeps its place in globals: start afresh, report nothing itself.
  optind = 0;
  opterr = 0;
  bool help = false, version = false;
  for (;;) {
    const int code = getopt_long(argc, argv.data(), short_options.c_str(), long_options.data(), nullptr);
    if (code == -1) break;
    // argv[optind - 1] is the word getopt just read (for a separate value,
    // the value: the option is the word before it).
    const std::string word = optind - 1 < argc ? argv[static_cast<std::size_t>(optind - 1)] : "";
    if (code == 1) {
      line.operands.emplace_back(optarg);
    } else if (code == kHelp) {
      // Only noted here: a usage error later on the line still takes precedence, and help comes
      // before version if both are given.
      help = true;
    } else if (code == kVersion) {
      version = true;
    } else if (code == ':') {
      // For a missing value optopt holds the option's code, so the message can show the long name
      // even when the short one was typed.
      const OptionSpec* o = find_by_code(options, optopt);
      line.exit_status = usage_error(
          texts, std::string("option '") + (o ? std::string("--") + o->name : word) + "' needs a value", err);
      return line;
    } else if (code == '?') {
      const bool is_long = word.rfind("--", 0) == 0;
      // optopt is 0 for an unknown long option but holds the code of a known one that was given an
      // unwanted value, as in --help=x. That tells the two messages apart.
      const OptionSpec* o = optopt ? find_by_code(options, optopt) : nullptr;
      if (is_long && (o || optopt == kHelp || optopt == kVersion)) {
        line.exit_status = usage_error(texts, "option '" + word.substr(0, word.find('=')) + "' takes no value", err);
      } else if (is_long) {
        line.exit_status = usage_error(texts, "unknown option '" + word.substr(0, word.find('=')) + "'", err);
      } else {
        line.exit_status = usage_error(texts, std::string("unknown option '-") + static_cast<char>(optopt) + "'", err);
      }
      return line;
    } else if (const OptionSpec* o = find_by_code(options, code)) {
      // Stored under the long name whichever form was typed, so lookups need only one name.
      line.given.emplace_back(o->name, o->value && optarg ? optarg : "");
    }
  }
  // Operands before a "--" were collected in the loop; what remains here are the words after it.
  for (int i = optind; i < argc; ++i) line.operands.emplace_back(argv[static_cast<std::size_t>(i)]);
  if (help) {
    out << help_text(texts, options);
    line.exit_status = 0;
  } else if (version) {
    out << version_line(texts) << "\n";
    line.exit_status = 0;
  }
  return line;
}

CommandLine read_command_line(int argc, char** argv, const ProgramTexts& texts, std::span<const OptionSpec> options) {
  // With argc 0 there is no program name to skip, and starting at argv + 1 would put the start of
  // the range past its end.
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  // A hand-off starts a job with no arguments: nothing to read or print.
  if (args.empty()) return {};
  return read_command_line(args, texts, options, standard_output(), standard_error());
}

std::ostream& standard_output() {
  // Built before the stream that uses it, and so destroyed after it.
  static StdioBuffer buffer(stdout);
  static std::ostream stream(&buffer);
  return stream;
}

std::ostream& standard_error() {
  static StdioBuffer buffer(stderr);
  // Tied as std::cerr is: what was printed before a message comes out first.
  static std::ostream stream(&buffer);
  // The static initialiser sets the tie once. Writing to this stream then flushes standard_output,
  // whose sync calls fflush on stdout and so brings out earlier printf text as well.
  static const bool tied = (stream.tie(&standard_output()), true);
  (void)tied;
  return stream;
}

}  // namespace kv::platform
