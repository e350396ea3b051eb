/*
 * Runs a menu that holds the job until a choice is made: it sizes a window to the items, opens it
 * on the window stack, then loops on key presses. The highlight bar and the current item move
 * together through move_to. The loop returns through the ENTER branch, which sets the colours,
 * closes the window and gives back the item number.
 */
#include "frame/select.h"

#include <algorithm>
#include <cmath>

namespace kv {
namespace {

constexpr const char* kCursorUp = "\0H";
constexpr const char* kCursorDown = "\0P";

// The length is given because the codes begin with a zero byte, at which a plain conversion from
// char* would stop with an empty string.
bool is_key(const std::string& key, const char* two_bytes) { return key == std::string(two_bytes, 2); }

// A colour of the block as the screen takes it; one out of range is 0.
int colour(Number n, int highest) {
  // Written as a negated range so that a NaN, which fails both comparisons, also gives 0.
  if (!(n >= 0.0F && n < static_cast<float>(highest + 1))) return 0;
  return static_cast<int>(n);
}

}  // namespace

ContentRect selection_rect(const std::vector<std::string>& items, int position) {
  std::size_t longest = 0;
  for (const auto& item : items) longest = std::max(longest, item.size());
  const int w = static_cast<int>(longest);
  const int n = static_cast<int>(items.size());
  int left = 2, top = 2;
  switch (position) {
    case 2:
      left = 45;
      break;
    case 3:
      top = 10;
      break;
    case 4:
      left = 45, top = 10;
      break;
    case 5:
      // Halves go to the even column in the default rounding mode: a longest item of 9 gives 34.5
      // and so 34, one of 11 gives 33.5 and also 34.
      left = static_cast<int>(std::nearbyint(39.0 - w / 2.0));
      top = 8;
      break;
    default:
      break;
  }
  return ContentRect{top, top + n - 1, left, left + w};
}

int select_item(platform::Screen& screen, platform::Keyboard& keyboard, const Block& block, WindowStack& windows,
                const std::vector<std::string>& items, int position) {
  if (items.empty()) return 0;
  const int count = static_cast<int>(items.size());
  windows.open(selection_rect(items, position));
  windows.write_items(items);
  windows.redraw_frame(text_attribute(block.normal_fg + 8, block.normal_bg));
  int current = 1;
  windows.highlight(current);
  auto move_to = [&](int item) {
    windows.plain(current);
    current = item;
    windows.highlight(current);
  };
  bool moved = true;
  for (;;) {
    if (moved) screen.dump();  // a wait for the operator starts here
    moved = false;
    std::string key = platform::wait_key_press(keyboard);
    if (key == "8" || is_key(key, kCursorUp)) {
      move_to(current == 1 ? count : current - 1);
      moved = true;
    } else if (key == "2" || is_key(key, kCursorDown)) {
      move_to(current == count ? 1 : current + 1);
      moved = true;
    } else if (!block.exit_key.empty() && key == block.exit_key) {
      move_to(count);
      // Turned into ENTER so that the test below accepts the last item in this same pass, with no
      // further wait.
      key = "\r";
    }
    if (key == "\r") {
      screen.color(colour(block.normal_fg, 31), colour(block.normal_bg, 15));
      windows.close();
      return current;
    }
  }
}

}  // namespace kv
