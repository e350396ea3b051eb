// The 59 scalar items of the job state block by key, in block order, for the
// block file, kvblock and anything else that names items by key.
#pragma once

#include <string_view>
#include <variant>
#include <vector>

#include "frame/block.h"

namespace kv {

struct BlockItem {
  std::string_view key;
  std::variant<Text Block::*, Number Block::*, Integer Block::*> member;
};

const std::vector<BlockItem>& block_items();

}  // namespace kv
