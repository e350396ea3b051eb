// Reading fault values out of the simulator's options.
#include <cstdlib>

#include "regsim/options.h"

namespace kv::regsim {

int RegsimOptions::fault_number(const std::string& name, int absent, int bare) const {
  const auto it = faults.find(name);
  if (it == faults.end()) return absent;
  const std::string& v = it->second;
  if (v.empty()) return bare;
  char* end = nullptr;
  const long n = std::strtol(v.c_str(), &end, 10);
  if (end == v.c_str() || *end != '\0' || n < -1000000 || n > 1000000) return bare;
  return static_cast<int>(n);
}

bool is_line_fault(const std::string& name) {
  for (const char* known : {"silence", "silent-register", "no-answer-2400", "no-carrier", "reset-error",
                            "drop-after-blocks", "block-bytes", "noise", "silence-after-blocks"})
    if (name == known) return true;
  return false;
}

std::string RegsimOptions::fault_text(const std::string& name) const {
  const auto it = faults.find(name);
  return it == faults.end() ? std::string() : it->second;
}

}  // namespace kv::regsim
