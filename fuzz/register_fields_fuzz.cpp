// libFuzzer target over the register table readers (scripts/fuzz.sh register_fields).
#include <cstddef>
#include <cstdint>

#include "register_fields_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return kv::fuzz::run_register_fields_input(data, size);
}
