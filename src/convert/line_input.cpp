#include "convert/line_input.h"

namespace kv::convert {
namespace {

constexpr char kBackspace = '\x08';

}  // namespace

std::string line_input(platform::Screen& screen, platform::Keyboard& keyboard, const std::string& prompt) {
  screen.print(prompt);
  screen.dump();  // a wait for the operator starts here
  std::string answer;
  for (;;) {
    const std::string key = platform::wait_key_press(keyboard);
    if (key == "\r") break;
    if (key.size() != 1) continue;  // extended keys are not part of an answer
    const auto ch = static_cast<unsigned char>(key[0]);
    if (ch == kBackspace) {
      if (answer.empty()) continue;
      answer.pop_back();
      if (screen.col() > 1) {
        screen.locate(screen.row(), screen.col() - 1);
        screen.print(" ");
        screen.locate(screen.row(), screen.col() - 1);
      }
    } else if (ch >= 0x20 && ch != 0x7F) {
      answer.push_back(key[0]);
      screen.print(key);
    }
  }
  screen.print("\r");
  return answer;
}

}  // namespace kv::convert
