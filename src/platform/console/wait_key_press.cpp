#include "platform/console/keyboard.h"

namespace kv::platform {

std::string wait_key_press(Keyboard& keyboard) {
  for (;;) {
    if (auto key = keyboard.poll()) return *key;
    if (keyboard.exhausted()) return "\r";
    // Short slices, so that the end of the keys is noticed soon.
    if (auto key = keyboard.wait(0.25)) return *key;
  }
}

}  // namespace kv::platform
