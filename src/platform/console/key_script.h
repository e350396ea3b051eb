// The key script (KV_KEYS): characters are keys as typed, CR or LF is ENTER
// (a CR LF pair is one ENTER), {ENTER} {ESC} {BS} {F1}..{F10} {UP} {DOWN}
// {LEFT} {RIGHT} {LBRACE} name keys (names in any letter case), and
// {WAIT n} delivers no key for n seconds (fractions allowed).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kv::platform {

struct KeyStep {
  std::string key;  // the PC key code; empty for a wait
  double wait = 0;  // seconds, for a wait step
  bool is_wait() const { return key.empty(); }
  bool operator==(const KeyStep&) const = default;
};

// Throws std::invalid_argument naming the unknown or malformed {NAME}.
std::vector<KeyStep> parse_key_script(const std::string& script);
// The script text of one step, so that parse_key_script(encode) gives the
// step back.
std::string encode_key_step(const KeyStep& step);

// Key code of a key name ("F1" -> "\0;"); nullopt for an unknown name.
std::optional<std::string> key_for_name(const std::string& name);

}  // namespace kv::platform
