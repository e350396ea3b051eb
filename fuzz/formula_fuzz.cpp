// libFuzzer target over the formula engine (scripts/fuzz.sh formula).
#include <cstddef>
#include <cstdint>

#include "formula_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return kv::fuzz::run_formula_input(data, size);
}
