/*
 * Cutting and padding happen in put_fixed; fixed_width hands it a string already of the right
 * size.
 */
#include "base/fixed_text.h"

#include <algorithm>

namespace kv {

std::string fixed_width(std::string_view text, std::size_t width) {
  std::string field(width, ' ');
  put_fixed(field.data(), width, text);
  return field;
}

void put_fixed(char* field, std::size_t width, std::string_view text) {
  const std::size_t n = std::min(width, text.size());
  std::copy_n(text.data(), n, field);
  std::fill_n(field + n, width - n, ' ');
}

std::string_view trimmed_field(std::string_view field) {
  // The explicit length 2 keeps the NUL in the set; as a plain literal it would end before it.
  const std::size_t end = field.find_last_not_of(std::string_view(" \0", 2));
  return end == std::string_view::npos ? std::string_view{} : field.substr(0, end + 1);
}

}  // namespace kv
