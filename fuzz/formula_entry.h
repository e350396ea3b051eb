// One fuzz input through the formula engine: two formulas of up to 50 bytes
// (a value and a condition, as an internal total has) compiled into one slot
// table, then evaluated against two records built from the rest of the
// input. Aborts on anything the engine must never do; a run-time error the
// engine leaves to the job's trap (overflow and its kin) is a normal outcome.
//
// Input: L1, formula 1 (L1 mod 51 bytes), L2, formula 2 (L2 mod 51 bytes),
// then the bytes of the records (missing bytes read as 0).
#pragma once

#include <cstddef>
#include <cstdint>

namespace kv::fuzz {

int run_formula_input(const std::uint8_t* data, std::size_t size);

}  // namespace kv::fuzz
