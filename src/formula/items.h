// One item of a scanned or converted formula: a slot reference or an
// operator byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv::formula {

struct Item {
  std::uint16_t slot = 0;  // from 1; 0 for an operator
  std::uint8_t op = 0;

  static Item reference(std::uint16_t n) { return Item{n, 0}; }
  static Item operation(std::uint8_t c) { return Item{0, c}; }
  bool is_slot() const { return slot != 0; }
  bool operator==(const Item&) const = default;
};

using Items = std::vector<Item>;

// The items as the stored form writes them: a slot reference is the slot
// number in hexadecimal digits followed by the byte E4h (Σ), an operator is
// its byte.
std::string render(const Items& items);

}  // namespace kv::formula
