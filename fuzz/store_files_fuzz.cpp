// libFuzzer target over the store file readers (scripts/fuzz.sh store_files).
#include <cstddef>
#include <cstdint>

#include "store_files_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return kv::fuzz::run_store_files_input(data, size);
}
