// One fuzz input through the readers of register tables: the field
// encodings and the name decoder over the whole input, then the input as a
// table file of records whose fields the phases read (inventory items as the
// inventory phase decodes them). Aborts on anything a reader must never do.
//
// Input: record length byte (record chars = 2 * (b % 64)), first and last
// positions of a field (two bytes), then the table text.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kv::fuzz {

int run_register_fields_input(const std::uint8_t* data, std::size_t size);

}  // namespace kv::fuzz
