// Text in a field of fixed width, as the store files and the screens hold it:
// written left-justified, cut to the width or padded with spaces; read back
// without the padding.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kv {

// `text` cut to `width` characters or padded with spaces to it.
std::string fixed_width(std::string_view text, std::size_t width);
// Writes `text` into the `width` bytes at `field`, cut or padded with spaces.
void put_fixed(char* field, std::size_t width, std::string_view text);
// A field's text without its trailing spaces and NUL bytes (the bytes of a
// field never written).
std::string_view trimmed_field(std::string_view field);

}  // namespace kv
