/*
 * Reads a key script into steps and writes steps back as script text. One table of names serves
 * both ways, so that a key written as {F3} reads back as the same code. A plain character is a
 * step of one byte, braces hold a named key or a wait, and a malformed brace throws
 * std::invalid_argument.
 */
#include "platform/console/key_script.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "platform/files/path_match.h"

namespace kv::platform {
namespace {

struct NamedKey {
  const char* name;
  // A std::string, as the scan code keys begin with a zero byte.
  std::string key;
};

const std::vector<NamedKey>& named_keys() {
  using namespace std::string_literals;
  static const std::vector<NamedKey> kKeys = {
      {"ENTER", "\r"}, {"ESC", "\x1B"}, {"BS", "\b"},     {"F1", "\0;"s},   {"F2", "\0<"s},    {"F3", "\0="s},
      {"F4", "\0>"s},  {"F5", "\0?"s},  {"F6", "\0@"s},   {"F7", "\0A"s},   {"F8", "\0B"s},    {"F9", "\0C"s},
      {"F10", "\0D"s}, {"UP", "\0H"s},  {"DOWN", "\0P"s}, {"LEFT", "\0K"s}, {"RIGHT", "\0M"s}, {"LBRACE", "{"},
  };
  return kKeys;
}

double parse_wait(const std::string& name) {
  std::string number = name.substr(5);
  while (!number.empty() && number.front() == ' ') number.erase(0, 1);
  while (!number.empty() && number.back() == ' ') number.pop_back();
  double seconds = -1;
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), seconds);
  // from_chars also accepts "inf" and "nan", and it stops without an error at the first character
  // it cannot use, so "1x" is caught by the end pointer.
  if (number.empty() || ec != std::errc() || end != number.data() + number.size() || !std::isfinite(seconds) ||
      seconds < 0)
    throw std::invalid_argument("key script: bad {" + name + "}");
  return seconds;
}

}  // namespace

std::optional<std::string> key_for_name(const std::string& name) {
  for (const auto& k : named_keys())
    if (same_name_ignoring_case(name, k.name)) return k.key;
  return std::nullopt;
}

std::vector<KeyStep> parse_key_script(const std::string& script) {
  std::vector<KeyStep> steps;
  for (std::size_t i = 0; i < script.size(); ++i) {
    char c = script[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < script.size() && script[i + 1] == '\n') ++i;
      steps.push_back({"\r"});
    } else if (c == '{') {
      auto close = script.find('}', i);
      if (close == std::string::npos) throw std::invalid_argument("key script: unclosed {" + script.substr(i + 1));
      std::string name = script.substr(i + 1, close - i - 1);
      i = close;
      // {WAIT} without a number is too short for this branch and ends as an unknown name.
      if (name.size() > 5 && same_name_ignoring_case(name.substr(0, 5), "WAIT ")) {
        steps.push_back({"", parse_wait(name)});
      } else if (auto key = key_for_name(name)) {
        steps.push_back({*key});
      } else {
        throw std::invalid_argument("key script: unknown {" + name + "}");
      }
    } else {
      steps.push_back({std::string(1, c)});
    }
  }
  return steps;
}

std::string encode_key_step(const KeyStep& step) {
  if (step.is_wait()) {
    char buf[64];
    // The shortest text that reads back as the same double, so parse_wait returns the wait
    // unchanged.
    auto res = std::to_chars(buf, buf + sizeof buf, step.wait);
    return "{WAIT " + std::string(buf, res.ptr) + "}";
  }
  if (step.key == "\r") return "{ENTER}";
  // A line feed is ENTER in a script as well, so it is written as the name, not as a raw line end.
  if (step.key == "\n") return "{ENTER}";
  // A "{" comes out as {LBRACE}, since a bare one would open a name.
  for (const auto& k : named_keys())
    if (k.key == step.key) return std::string("{") + k.name + "}";
  return step.key;
}

}  // namespace kv::platform
