// A question answered by a line: the prompt, then keys up to ENTER; each
// printable key is shown as it is typed and backspace removes the last one.
// When no key can come any more the answer ends as if ENTER were pressed.
#pragma once

#include <string>

#include "platform/console/keyboard.h"
#include "platform/console/screen.h"

namespace kv::convert {

std::string line_input(platform::Screen& screen, platform::Keyboard& keyboard, const std::string& prompt);

}  // namespace kv::convert
