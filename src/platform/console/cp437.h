// The way back from a UTF-8 glyph to its code page 437 byte (typed keys).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kv::platform {

// The byte whose glyph is `glyph` (one UTF-8 character); nullopt when code
// page 437 has no such glyph.
std::optional<std::uint8_t> utf8_to_cp437(std::string_view glyph);

}  // namespace kv::platform
