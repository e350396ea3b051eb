// The block's four colour pairs: 1 normal, 2 title, 3 and 4 the windows.
#pragma once

#include "frame/block.h"
#include "platform/screen.h"

namespace kv {

// Sets the screen's colours to pair 1-4 of the block; any other number is
// the normal pair.
void set_color_pair(platform::Screen& screen, const Block& block, int pair);

}  // namespace kv
