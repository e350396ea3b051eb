// The keyboard that plays a key script on a clock. Tests feed it more keys
// as they go.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>

#include "platform/console/key_script.h"
#include "platform/console/keyboard.h"

namespace kv::platform {

class ScriptKeyboard : public Keyboard {
 public:
  // Throws std::invalid_argument for a malformed script.
  ScriptKeyboard(const std::string& script, Clock& clock);

  std::optional<std::string> poll() override;
  std::optional<std::string> wait(double seconds) override;
  bool exhausted() override;
  std::optional<std::string> remaining_script() override;

  // Adds keys at the end: one key code as it stands, or a key script.
  void push(const std::string& key);
  void push_script(const std::string& script);
  // How many times poll() was called (wait() polls too).
  std::size_t polls() const { return polls_; }

 private:
  // Drops a wait step whose time is up; true when a wait is still running.
  bool waiting();

  Clock& clock_;
  std::deque<KeyStep> steps_;
  std::optional<double> wait_ends_;  // monotonic end of the running wait
  std::size_t polls_ = 0;
};

}  // namespace kv::platform
