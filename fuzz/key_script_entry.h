// One fuzz input as a key script (KV_KEYS): parsed, and a script that
// parses is written back step by step; that text must parse again and be
// stable from then on. A malformed script is std::invalid_argument (the
// program stops like for a malformed block): a normal outcome.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kv::fuzz {

int run_key_script_input(const std::uint8_t* data, std::size_t size);

}  // namespace kv::fuzz
