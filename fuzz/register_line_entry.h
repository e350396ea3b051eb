// One fuzz input as what the register sends: every line through the wire
// codec, then the whole input through one step of the register dialogue
// (logon, the index build, a table fetch or the logoff) on a line that
// hands out the next piece of the input each time the poller writes. Aborts
// on anything the poller must never do; a failed poll is a normal outcome.
//
// Input: byte 0 picks the step; bytes 1-2 are the table's byte count (little
// endian, signed) for a fetch; the rest is the register's output, in pieces
// split at 0xFF bytes (piece 0 is there at once, piece n after the poller's
// n-th write; after the last piece the line is silent).
#pragma once

#include <cstddef>
#include <cstdint>

namespace kv::fuzz {

int run_register_line_input(const std::uint8_t* data, std::size_t size);

}  // namespace kv::fuzz
