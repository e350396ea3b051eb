#include "tools/kvblock.h"

#include <ostream>

#include "frame/block_file.h"

namespace kv::tools {
namespace {

constexpr const char* kUsage =
    "Usage: kvblock [--file F] new [--data-dir D] [--program-dir P] [KEY=VALUE ...]\n"
    "       kvblock [--file F] get KEY ...\n"
    "       kvblock [--file F] set KEY=VALUE ...\n"
    "       kvblock [--file F] show\n"
    "Makes and edits the job state block file (default: KV_BLOCK, else ./KVBLOCK).\n"
    "Values are written as in the block file: \\\\ for a backslash, \\xHH for other bytes.\n";

bool apply_assignments(Block& block, const std::vector<std::string>& args, std::size_t from, std::ostream& err) {
  for (std::size_t i = from; i < args.size(); ++i) {
    const auto eq = args[i].find('=');
    if (eq == std::string::npos) {
      err << "kvblock: expected KEY=VALUE, got " << args[i] << "\n";
      return false;
    }
    try {
      set_block_item(block, args[i].substr(0, eq), args[i].substr(eq + 1));
    } catch (const BlockFileError& e) {
      err << "kvblock: " << e.what() << "\n";
      return false;
    }
  }
  return true;
}

}  // namespace

Block default_block(const std::string& data_dir, const std::string& program_dir) {
  Block block;
  block.run_state = 2;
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

int run_kvblock(platform::FileSystem& fs, const std::vector<std::string>& args, const std::string& default_file,
                const std::string& program_dir, std::ostream& out, std::ostream& err) {
  std::size_t i = 0;
  std::string file = default_file;
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    out << kUsage;
    return 0;
  }
  if (!args.empty() && args[0] == "--version") {
    out << "kvblock 1.0\n";
    return 0;
  }
  if (i + 1 < args.size() && args[i] == "--file") {
    file = args[i + 1];
    i += 2;
  }
  if (i >= args.size()) {
    err << kUsage;
    return 2;
  }
  const std::string command = args[i++];
  try {
    if (command == "new") {
      std::string data_dir, prog_dir = program_dir;
      while (i + 1 < args.size() && (args[i] == "--data-dir" || args[i] == "--program-dir")) {
        (args[i] == "--data-dir" ? data_dir : prog_dir) = args[i + 1];
        i += 2;
      }
      Block block = default_block(data_dir, prog_dir);
      if (!apply_assignments(block, args, i, err)) return 2;
      save_block(fs, file, block);
      return 0;
    }
    Block block = load_block(fs, file);
    if (command == "show") {
      out << format_block(block);
      return 0;
    }
    if (command == "get") {
      for (; i < args.size(); ++i) out << get_block_item(block, args[i]) << "\n";
      return 0;
    }
    if (command == "set") {
      if (!apply_assignments(block, args, i, err)) return 2;
      save_block(fs, file, block);
      return 0;
    }
  } catch (const BlockFileError& e) {
    err << "kvblock: " << file << ":" << e.line() << ": " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    err << "kvblock: " << e.what() << "\n";
    return 1;
  }
  err << "kvblock: unknown command " << command << "\n" << kUsage;
  return 2;
}

}  // namespace kv::tools
