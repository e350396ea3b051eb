// libFuzzer target: scripts/fuzz.sh telnet
#include <cstddef>
#include <cstdint>

#include "fuzz/telnet_entry.h"

// Crashes on a false result, so libFuzzer reports the broken Telnet property.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!kv::fuzz::telnet_entry(data, size)) __builtin_trap();
  return 0;
}
