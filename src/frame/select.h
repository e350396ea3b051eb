// SELECT: a list of items in a framed window with a highlight bar; the user
// moves it with 8 / 2 or the cursor keys and chooses with ENTER, or takes
// the last item with the exit key.
#pragma once

#include <string>
#include <vector>

#include "frame/block.h"
#include "frame/window.h"
#include "platform/console/keyboard.h"
#include "platform/console/screen.h"

namespace kv {

// Where the window stands: 1 top left, 2 top right, 3 bottom left,
// 4 bottom right, 5 centred; any other code counts as 1.
ContentRect selection_rect(const std::vector<std::string>& items, int position);

// Shows the items, waits for the choice and returns its number (from 1).
// The window is closed and the normal colours set again before it returns.
// With no item there is nothing to choose: 0.
int select_item(platform::Screen& screen, platform::Keyboard& keyboard, const Block& block, WindowStack& windows,
                const std::vector<std::string>& items, int position);

}  // namespace kv
