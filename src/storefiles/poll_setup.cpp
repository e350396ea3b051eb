/*
 * Picks the poll list's table numbers out of a raw record, reading two bytes at offsets 0, 10 and
 * so on to 330.
 */
#include "storefiles/poll_setup.h"

#include <cstdint>

#include "storefiles/mbf.h"

namespace kv::storefiles {

std::array<int, kPollListEntries> poll_list_entries(const char* record) {
  std::array<int, kPollListEntries> entries{};
  for (int i = 0; i < kPollListEntries; ++i) {
    entries[static_cast<std::size_t>(i)] = mbf::to_integer(reinterpret_cast<const std::uint8_t*>(record) + 10 * i);
  }
  return entries;
}

}  // namespace kv::storefiles
