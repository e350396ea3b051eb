/*
 * Finds the store table row of the current store number; row 0, numbers past 32 and fractions such
 * as 2.5 give nullptr.
 */
#include "frame/block.h"

namespace kv {

std::array<Text, kStoreFields>* Block::store_row() {
  if (!(store_number >= 1 && store_number < kStoreRows)) return nullptr;  // also NaN
  const int row = static_cast<int>(store_number);
  if (store_number != static_cast<Number>(row)) return nullptr;
  return &store_table[row];
}

const std::array<Text, kStoreFields>* Block::store_row() const { return const_cast<Block*>(this)->store_row(); }

}  // namespace kv
