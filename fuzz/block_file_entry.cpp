/*
 * Checks that a parsed block survives formatting and a second parse unchanged.
 */
#include "block_file_entry.h"

#include <cstdlib>
#include <string_view>

#include "frame/block_file.h"

namespace kv::fuzz {

int run_block_file_input(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Block block;
  try {
    block = parse_block(text);
  } catch (const BlockFileError&) {
    return 0;
  }
  block.store_row();
  const std::string written = format_block(block);
  // Outside the try: a BlockFileError here is not taken as a normal rejection.
  if (!(parse_block(written) == block)) std::abort();
  return 0;
}

}  // namespace kv::fuzz
