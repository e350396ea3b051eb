// The setting alone, in a file of its own: a program that only checks
// settings (the night) links no network code.
#include <cctype>
#include <cstdlib>

#include "platform/serial/serial_rfc2217.h"

namespace kv::platform {

std::optional<Rfc2217Address> parse_rfc2217_setting(const std::string& setting) {
  static const std::string kScheme = "rfc2217://";
  // Refuses a bare scheme and also keeps setting[i] in range in the loop below.
  if (setting.size() <= kScheme.size()) return std::nullopt;
  for (std::size_t i = 0; i < kScheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(setting[i])) != kScheme[i]) return std::nullopt;
  std::string rest = setting.substr(kScheme.size());
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  Rfc2217Address a;
  std::size_t colon;
  if (!rest.empty() && rest[0] == '[') {
    const std::size_t close = rest.find(']');
    if (close == std::string::npos || close + 1 >= rest.size() || rest[close + 1] != ':') return std::nullopt;
    a.host = rest.substr(1, close - 1);
    colon = close + 1;
  } else {
    colon = rest.rfind(':');
    if (colon == std::string::npos) return std::nullopt;
    a.host = rest.substr(0, colon);
    if (a.host.find(':') != std::string::npos) return std::nullopt;  // IPv6 needs brackets
  }
  a.port = rest.substr(colon + 1);
  // Five digits are enough for 65535, and the limit keeps the strtol() below from overflowing.
  // "99999" passes here and fails the range check.
  if (a.host.empty() || a.port.empty() || a.port.size() > 5) return std::nullopt;
  for (char c : a.port)
    if (c < '0' || c > '9') return std::nullopt;
  const long port = std::strtol(a.port.c_str(), nullptr, 10);
  if (port < 1 || port > 65535) return std::nullopt;
  return a;
}

}  // namespace kv::platform
