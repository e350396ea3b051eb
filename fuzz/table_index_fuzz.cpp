// libFuzzer target over the table index records (scripts/fuzz.sh table_index).
#include <cstddef>
#include <cstdint>

#include "table_index_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return kv::fuzz::run_table_index_input(data, size);
}
