// The keyboard: a non-blocking poll of one key as its PC key code (a
// printable key is its character, ENTER "\r", ESC "\x1B", an extended key
// "\0" followed by its scan code). Keys come from the key script KV_KEYS or
// from the terminal / standard input.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace kv::platform {

class Clock;

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // One key if one is waiting; never blocks.
  virtual std::optional<std::string> poll() = 0;
  // Waits up to `seconds` for a key (poll()/sleep, never a spin).
  virtual std::optional<std::string> wait(double seconds) = 0;
  // True when no key can come any more (script used up, input at its end).
  virtual bool exhausted() = 0;
  // The part of the key script not yet read, to hand on in KV_KEYS; nullopt
  // when keys come from the terminal.
  virtual std::optional<std::string> remaining_script() = 0;
};

// Waits for any key press. When no key can come any more the wait is
// answered as if ENTER were pressed.
std::string wait_key_press(Keyboard& keyboard);

// Keyboard from a key script (the value of KV_KEYS). Throws
// std::invalid_argument naming the unknown {NAME} for a malformed script.
std::unique_ptr<Keyboard> make_script_keyboard(const std::string& script, Clock& clock);
// Keyboard from the terminal on standard input (raw mode, restored at exit and
// on a fatal signal) or, when standard input is not a terminal, its bytes.
std::unique_ptr<Keyboard> make_terminal_keyboard();

}  // namespace kv::platform
