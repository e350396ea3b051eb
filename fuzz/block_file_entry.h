// One fuzz input as a block file: parsed as a job reads it at its start; a
// block that parses is written and read back and must come back the same.
// A malformed block is a BlockFileError (one clear line and exit 2): a
// normal outcome. Aborts on anything else.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kv::fuzz {

int run_block_file_input(const std::uint8_t* data, std::size_t size);

}  // namespace kv::fuzz
