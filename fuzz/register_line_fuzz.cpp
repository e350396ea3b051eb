// libFuzzer target over the register line codec and the dialogue's reply
// handling (scripts/fuzz.sh register_line).
#include <cstddef>
#include <cstdint>

#include "register_line_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return kv::fuzz::run_register_line_input(data, size);
}
