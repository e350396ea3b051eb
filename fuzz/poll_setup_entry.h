// One fuzz input as record 4 of the poll set-up file KVD055 (the poll list):
// the entries, and the poll list of every kind of call with its fetch order. Aborts when a fetch step has a flag
// position outside the store's flag text, or when a table has different flag positions on a call that builds the index
// and one that does not.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kv::fuzz {

int run_poll_setup_input(const std::uint8_t* data, std::size_t size);

}  // namespace kv::fuzz
