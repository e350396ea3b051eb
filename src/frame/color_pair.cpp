#include "frame/color_pair.h"

#include "base/numeric.h"

namespace kv {

ColourPair block_colours(const Block& block, int pair) {
  Number fg = block.normal_fg, bg = block.normal_bg;
  switch (pair) {
    case 2:
      fg = block.title_fg, bg = block.title_bg;
      break;
    case 3:
      fg = block.pair3_fg, bg = block.pair3_bg;
      break;
    case 4:
      fg = block.pair4_fg, bg = block.pair4_bg;
      break;
    default:
      break;
  }
  // Any number can stand in the block; one outside every colour stays
  // outside (the screen refuses it) without an undefined conversion.
  return {whole_within(fg, -1, 256), whole_within(bg, -1, 256)};
}

void set_color_pair(platform::Screen& screen, const Block& block, int pair) {
  const ColourPair colours = block_colours(block, pair);
  screen.color(colours.fg, colours.bg);
}

}  // namespace kv
