// kvblock: makes and edits block files so shell scripts can drive the suite.
//
//   kvblock [--file F] new [--data-dir D] [--program-dir P] [--force] [KEY=VALUE ...]
//   kvblock [--file F] get KEY ...
//   kvblock [--file F] set KEY=VALUE ...
//   kvblock [--file F] show
//
// The file is F, else KV_BLOCK, else KVBLOCK in the current directory.
// Values are in the block file's written form (\xHH escapes, \\). `new`
// writes over an existing file only with --force; get, set and show need
// the file to exist. Items with a fixed range (run_state, store_number, the
// colours, ...) are checked on new and set (docs/frame.md lists them).
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "frame/block.h"
#include "platform/files/files.h"

namespace kv::tools {

// A complete default block for an installation: run state 2, colours, F1 as
// exit key and F2 as help key, the data and program directories.
Block default_block(const std::string& data_dir, const std::string& program_dir);

// What is wrong with `value` for the block item `key` (in the written
// form), by the item's range; nullopt when it is fine or the item has none.
std::optional<std::string> block_item_range_error(const std::string& key, const std::string& value);

// Runs kvblock with its arguments (without the program name). `default_file`
// is KV_BLOCK or "KVBLOCK"; `program_dir` the default program directory.
int run_kvblock(platform::FileSystem& fs, const std::vector<std::string>& args, const std::string& default_file,
                const std::string& program_dir, std::ostream& out, std::ostream& err);

}  // namespace kv::tools
