/*
 * Runs the kvblock command: it makes a new job state block, or loads one to print or change it.
 * run_kvblock checks the command word and its options before it touches the file, then works on a
 * Block in memory. apply_assignments puts KEY=VALUE words into that block, with
 * block_item_range_error as the check on each value. The block is saved after all assignments have
 * passed, so a wrong one leaves the file as it was. Messages go to `err`, and the return value is
 * the exit status.
 */
#include "tools/kvblock.h"

#include <cstdlib>
#include <ostream>

#include "frame/block_file.h"
#include "frame/command_line.h"

namespace kv::tools {
namespace {

constexpr platform::ProgramTexts kTexts{
    "kvblock", "[--file F] COMMAND [ARGUMENT]...",
    "Makes and edits the job state block file (default: KV_BLOCK, else ./KVBLOCK).\n"
    "  new [KEY=VALUE]...   a new block for an installation (run state 2, colours, keys)\n"
    "  get KEY...           print items, one a line\n"
    "  set KEY=VALUE...     change items\n"
    "  show                 print the whole block\n"
    "Values are written as in the block file: \\\\ for a backslash, \\xHH for other bytes.\n"};

constexpr platform::OptionSpec kOptions[] = {
    {"file", 'f', "F", "the block file"},
    {"data-dir", 0, "DIR", "new: the data directory (with or without a trailing /)"},
    {"program-dir", 0, "DIR", "new: the program directory (default: kvblock's own)"},
    {"force", 0, nullptr, "new: write over an existing block file"},
};

// An item's range: the whole numbers from `low` to `high`, or one of the
// texts in `texts` (joined by '|').
struct ItemRange {
  const char* key;
  int low, high;
  const char* texts;
};

// `low` and `high` are ignored where `texts` is set. A leading bar makes the empty text one of the
// choices: "|N|Y" takes an empty value, N or Y.
constexpr ItemRange kRanges[] = {
    {"run_state", 0, 3, nullptr},   {"store_number", 1, 32, nullptr}, {"recalc_request", 0, 1, nullptr},
    {"queue_mode", 0, 99, nullptr}, {"normal_fg", 0, 31, nullptr},    {"normal_bg", 0, 7, nullptr},
    {"title_fg", 0, 31, nullptr},   {"title_bg", 0, 7, nullptr},      {"pair3_fg", 0, 31, nullptr},
    {"pair3_bg", 0, 7, nullptr},    {"pair4_fg", 0, 31, nullptr},     {"pair4_bg", 0, 7, nullptr},
    {"serial_port", 0, 0, "1|2"},   {"poll_result", 0, 0, "|N|Y"},    {"labour_option", 0, 0, "|Y|N"},
};

bool whole_number_in(const std::string& text, int low, int high) {
  // On empty text strtol stops at the closing NUL with 0, which would pass as a number wherever 0
  // is in range.
  if (text.empty()) return false;
  char* end = nullptr;
  const long n = std::strtol(text.c_str(), &end, 10);
  // The test of `end` refuses trailing characters, as in 7x. A number too big for a long comes
  // back as the largest long, which is above the ranges used here.
  return *end == '\0' && n >= low && n <= high;
}

// Looks for Y in "|N|Y" by comparing the empty text, then N, then Y. Whole choices are compared,
// so "N|Y" does not match. After the last bar the length runs past the end, and substr cuts it
// there.
bool one_of(const std::string& value, const std::string& texts) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = texts.find('|', start);
    if (texts.substr(start, bar - start) == value) return true;
    if (bar == std::string::npos) return false;
    start = bar + 1;
  }
}

// Stops at the first wrong word and returns a status other than 0 for a refused item. The block
// may then be partly changed, so the caller must drop it and not save.
int apply_assignments(Block& block, const std::vector<std::string>& args, std::size_t from, std::ostream& err) {
  for (std::size_t i = from; i < args.size(); ++i) {
    const auto eq = args[i].find('=');
    if (eq == std::string::npos) return platform::usage_error(kTexts, "expected KEY=VALUE, got '" + args[i] + "'", err);
    // Split at the first equals sign, so a value may hold more of them: a=b=c is key a with value
    // b=c.
    const std::string key = args[i].substr(0, eq), value = args[i].substr(eq + 1);
    try {
      set_block_item(block, key, value);
    } catch (const BlockFileError& e) {
      err << "kvblock: " << e.what() << "\n";
      return 2;
    }
    // Checked after the item is set, so text that set_block_item refuses is reported with its
    // message, not as a range error.
    if (auto wrong = block_item_range_error(key, value)) {
      err << "kvblock: " << *wrong << "\n";
      return 2;
    }
  }
  return 0;
}

}  // namespace

Block default_block(const std::string& data_dir, const std::string& program_dir) {
  Block block;
  block.run_state = 2;
  // The length 2 is needed: without it the text would end at the leading NUL and be empty.
  block.exit_key = std::string("\0;", 2);
  block.help_key = std::string("\0<", 2);
  block.data_dir = data_dir;
  block.program_dir = program_dir;
  block.normal_fg = 7, block.normal_bg = 0;
  block.title_fg = 15, block.title_bg = 1;
  block.pair3_fg = 14, block.pair3_bg = 1;
  block.pair4_fg = 0, block.pair4_bg = 7;
  block.serial_port = "1";
  block.store_number = 1;
  block.next_program = "KV0000";
  return block;
}

// A key with no row in kRanges has no limit here and passes. Otherwise the message names the
// range: "run_state=5 is out of range (0-3)".
std::optional<std::string> block_item_range_error(const std::string& key, const std::string& value) {
  for (const ItemRange& r : kRanges) {
    if (key != r.key) continue;
    if (r.texts ? one_of(value, r.texts) : whole_number_in(value, r.low, r.high)) return std::nullopt;
    std::string allowed;
    if (r.texts) {
      for (char c : std::string(r.texts)) allowed += c == '|' ? std::string(", ") : std::string(1, c);
      // "|N|Y" has become ", N, Y" by now; the leading comma stands for the empty choice, so the
      // message reads "empty, N, Y".
      if (allowed.rfind(", ", 0) == 0) allowed = "empty" + allowed;
    } else {
      allowed = std::to_string(r.low) + "-" + std::to_string(r.high);
    }
    return key + "=" + value + " is out of range (" + allowed + ")";
  }
  return std::nullopt;
}

int run_kvblock(platform::FileSystem& fs, const std::vector<std::string>& args, const std::string& default_file,
                const std::string& program_dir, std::ostream& out, std::ostream& err) {
  const platform::CommandLine line = platform::read_command_line(args, kTexts, kOptions, out, err);
  // The test is whether a status is there, not its value: a status of 0 ends the run too.
  if (line.exit_status) return *line.exit_status;
  const std::string file = line.value("file", default_file);
  const std::vector<std::string>& words = line.operands;
  if (words.empty()) return platform::usage_error(kTexts, "a command is needed (new, get, set or show)", err);
  const std::string& command = words[0];
  if (command != "new" && command != "get" && command != "set" && command != "show")
    return platform::usage_error(kTexts, "unknown command '" + command + "'", err);
  if (command != "new") {
    for (const char* only_new : {"data-dir", "program-dir", "force"})
      if (line.has(only_new))
        return platform::usage_error(kTexts, std::string("--") + only_new + " goes with new only", err);
  }
  if (command == "show" && words.size() > 1)
    return platform::usage_error(kTexts, "show takes no arguments, got '" + words[1] + "'", err);
  try {
    if (command == "new") {
      if (fs.exists(file, platform::PathMode::Exact) && !line.has("force")) {
        err << "kvblock: " << file << " exists; --force writes over it\n";
        return 1;
      }
      Block block = default_block(platform::directory_prefix(line.value("data-dir")),
                                  platform::directory_prefix(line.value("program-dir", program_dir)));
      // The words after "new" are applied over the defaults, before anything is written.
      if (const int status = apply_assignments(block, words, 1, err)) return status;
      save_block(fs, file, block);
      return 0;
    }
    if (!fs.exists(file, platform::PathMode::Exact)) {
      err << "kvblock: " << file << ": no such block file (kvblock new makes one)\n";
      return 1;
    }
    Block block = load_block(fs, file);
    if (command == "show") {
      out << format_block(block);
    } else if (command == "get") {
      // Items are printed as they are read, so if a later key throws, the earlier ones are already
      // out. With no key this prints nothing and returns 0.
      for (std::size_t i = 1; i < words.size(); ++i) out << get_block_item(block, words[i]) << "\n";
    } else {
      if (const int status = apply_assignments(block, words, 1, err)) return status;
      save_block(fs, file, block);
    }
    return 0;
  } catch (const BlockFileError& e) {
    // Line 0: an item named on the command line, not a line of the file.
    err << "kvblock: " << file;
    if (e.line() > 0) err << ":" << e.line();
    err << ": " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    // Other failures give status 1, the same as a missing block file; errors in the block or its
    // items give 2.
    err << "kvblock: " << file << ": " << e.what() << "\n";
    return 1;
  }
}

}  // namespace kv::tools
