// libFuzzer target: scripts/fuzz.sh rfc2217_client
#include <cstddef>
#include <cstdint>

#include "fuzz/rfc2217_client_entry.h"

// Turns a false result of the client check into a crash libFuzzer can report.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!kv::fuzz::rfc2217_client_entry(data, size)) __builtin_trap();
  return 0;
}
