#include "platform/console/script_keyboard.h"

#include <algorithm>

#include "platform/clock/clock.h"

namespace kv::platform {

ScriptKeyboard::ScriptKeyboard(const std::string& script, Clock& clock) : clock_(clock) { push_script(script); }

void ScriptKeyboard::push(const std::string& key) {
  if (!key.empty()) steps_.push_back({key});
}

void ScriptKeyboard::push_script(const std::string& script) {
  for (auto& step : parse_key_script(script)) steps_.push_back(std::move(step));
}

bool ScriptKeyboard::waiting() {
  while (!steps_.empty() && steps_.front().is_wait()) {
    double now = clock_.monotonic();
    // The wait counts from the first poll after the key before it.
    if (!wait_ends_) wait_ends_ = now + steps_.front().wait;
    if (now < *wait_ends_) return true;
    steps_.pop_front();
    wait_ends_.reset();
  }
  return false;
}

std::optional<std::string> ScriptKeyboard::poll() {
  ++polls_;
  if (waiting() || steps_.empty()) return std::nullopt;
  std::string key = std::move(steps_.front().key);
  steps_.pop_front();
  return key;
}

std::optional<std::string> ScriptKeyboard::wait(double seconds) {
  double deadline = clock_.monotonic() + seconds;
  for (;;) {
    if (auto key = poll()) return key;
    double now = clock_.monotonic();
    if (now >= deadline) return std::nullopt;
    double until = deadline;
    if (wait_ends_) until = std::min(until, *wait_ends_);
    // No key can come before `until`: sleep right up to it.
    clock_.sleep(std::max(until - now, 0.0));
    if (clock_.monotonic() >= deadline) return poll();
  }
}

bool ScriptKeyboard::exhausted() {
  // A running wait whose time is up is over; one not yet started still
  // stands between now and the end (it starts with the next poll).
  if (wait_ends_ && clock_.monotonic() >= *wait_ends_) {
    steps_.pop_front();
    wait_ends_.reset();
  }
  return steps_.empty();
}

std::optional<std::string> ScriptKeyboard::remaining_script() {
  std::string out;
  bool first = true;
  for (const auto& step : steps_) {
    if (first && step.is_wait() && wait_ends_) {
      // Hand on only what is left of a running wait.
      double left = *wait_ends_ - clock_.monotonic();
      if (left > 0) out += encode_key_step({"", left});
    } else {
      out += encode_key_step(step);
    }
    first = false;
  }
  return out;
}

std::unique_ptr<Keyboard> make_script_keyboard(const std::string& script, Clock& clock) {
  return std::make_unique<ScriptKeyboard>(script, clock);
}

}  // namespace kv::platform
