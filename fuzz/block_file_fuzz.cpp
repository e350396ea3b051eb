// libFuzzer target over the block file reader (scripts/fuzz.sh block_file).
#include <cstddef>
#include <cstdint>

#include "block_file_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return kv::fuzz::run_block_file_input(data, size);
}
