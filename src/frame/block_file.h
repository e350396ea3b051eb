// The block file: the job state block as text, one key=value item per line.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "frame/block.h"
#include "platform/files/files.h"

namespace kv {

class BlockFileError : public std::runtime_error {
 public:
  BlockFileError(int line, const std::string& what) : std::runtime_error(what), line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

std::string format_block(const Block& block);
// Throws BlockFileError with the line number and what is wrong.
Block parse_block(std::string_view text);

inline constexpr std::uint64_t kLargestBlockFile = 1 << 20;

// A missing file gives an empty block; a file larger than kLargestBlockFile
// is a BlockFileError, one that is not a regular file a RunError.
Block load_block(platform::FileSystem& fs, const std::string& path);
// Replaces the file atomically.
void save_block(platform::FileSystem& fs, const std::string& path, const Block& block);

}  // namespace kv

namespace kv {

// One item by key ("run_state", "store_table[5][7]", "polled_flags[1]"), its
// value in the block file's written form. Throws BlockFileError (line 0) for
// an unknown key or a malformed value.
void set_block_item(Block& block, std::string_view key, std::string_view value);
std::string get_block_item(const Block& block, std::string_view key);

// The written forms of values.
std::string escape_text(std::string_view bytes);
std::string format_number(Number value);

}  // namespace kv
