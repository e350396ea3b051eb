// libFuzzer target over the poll set-up file (scripts/fuzz.sh poll_setup).
#include <cstddef>
#include <cstdint>

#include "poll_setup_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return kv::fuzz::run_poll_setup_input(data, size);
}
