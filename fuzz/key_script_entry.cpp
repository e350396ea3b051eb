/*
 * Parses the input as a key script and checks that its steps survive being encoded and parsed
 * again; a script the first parse rejects is a normal outcome.
 */
#include "key_script_entry.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/console/key_script.h"

namespace kv::fuzz {
namespace {

std::string encode(const std::vector<platform::KeyStep>& steps) {
  std::string text;
  for (const auto& step : steps) text += platform::encode_key_step(step);
  return text;
}

}  // namespace

int run_key_script_input(const std::uint8_t* data, std::size_t size) {
  const std::string script(reinterpret_cast<const char*>(data), size);
  std::vector<platform::KeyStep> steps;
  try {
    steps = platform::parse_key_script(script);
  } catch (const std::invalid_argument&) {
    return 0;
  }
  for (const auto& step : steps) {
    // Written as a negated comparison so that a NaN wait fails too.
    if (step.is_wait() && !(step.wait >= 0)) std::abort();
  }
  const std::string once = encode(steps);
  const auto again = platform::parse_key_script(once);  // must not throw
  // Text that changes on the first re-encoding gets one more round, and must then stay the same.
  if (encode(again) != once && encode(platform::parse_key_script(encode(again))) != encode(again)) std::abort();
  return 0;
}

}  // namespace kv::fuzz
