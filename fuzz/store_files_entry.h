// One fuzz input as a store file that other programs may have written, read
// the way the jobs read it: the four shared files through their layout
// tables (every field of every record by its type), the field definition
// and instruction files, the table index and the POS totals file (through
// POSSUB's load and one posting). Aborts on anything a reader must never
// do; a run-time error the jobs hand to their trap is a normal outcome.
//
// Input: a selector byte (which file), then the file's bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kv::fuzz {

int run_store_files_input(const std::uint8_t* data, std::size_t size);

}  // namespace kv::fuzz
