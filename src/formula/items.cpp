/*
 * Writes items out as bytes, with slot numbers in hexadecimal without leading zeros.
 */
#include "formula/items.h"

namespace kv::formula {

std::string render(const Items& items) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (const Item& item : items) {
    if (!item.is_slot()) {
      text += static_cast<char>(item.op);
      continue;
    }
    std::string digits;
    // The lowest digit comes first, so each goes in front: slot 26 gives "A", then "1A".
    for (unsigned n = item.slot; n != 0; n /= 16) digits.insert(digits.begin(), kHex[n % 16]);
    text += digits;
    text += '\xE4';
  }
  return text;
}

}  // namespace kv::formula
