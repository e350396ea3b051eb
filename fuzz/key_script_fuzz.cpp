// libFuzzer target over the key script parser (scripts/fuzz.sh key_script).
#include <cstddef>
#include <cstdint>

#include "key_script_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return kv::fuzz::run_key_script_input(data, size);
}
