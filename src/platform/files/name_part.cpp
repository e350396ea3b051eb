/*
 * Searches the part for four forbidden sequences; "a..b" counts as unsafe too, an empty part does
 * not.
 */
#include "platform/files/name_part.h"

namespace kv::platform {

bool unsafe_name_part(std::string_view part) {
  return part.find('/') != std::string_view::npos || part.find('\\') != std::string_view::npos ||
         part.find("..") != std::string_view::npos || part.find('\0') != std::string_view::npos;
}

}  // namespace kv::platform
