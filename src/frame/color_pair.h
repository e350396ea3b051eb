// The block's four colour pairs: 1 normal, 2 title, 3 and 4 the windows.
#pragma once

#include "frame/block.h"
#include "frame/screen_text.h"
#include "platform/console/screen.h"

namespace kv {

// Pair 1-4 of the block as whole colour numbers (any other number is the
// normal pair); a value that no colour has (300, 1e30, a NaN) gives a number
// the screen refuses with error 5, as COLOR does, never an undefined
// conversion.
ColourPair block_colours(const Block& block, int pair);
// Sets the screen's colours to that pair.
void set_color_pair(platform::Screen& screen, const Block& block, int pair);

}  // namespace kv
