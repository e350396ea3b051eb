// One fuzz input as a table index file KVDINDX: whether the poller trusts it,
// and every record through the record parser.
// Aborts when a record the poller trusts holds a value it cannot use, or on
// any undefined conversion (the sanitizers see those).
#pragma once

#include <cstddef>
#include <cstdint>

namespace kv::fuzz {

int run_table_index_input(const std::uint8_t* data, std::size_t size);

}  // namespace kv::fuzz
