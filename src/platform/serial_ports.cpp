// Placeholder until the serial line layer lands: every open fails as device
// unavailable.
#include "frame/run_error.h"
#include "platform/serial.h"

namespace kv::platform {
namespace {
class NoPorts : public SerialPorts {
 public:
  std::unique_ptr<SerialPort> open(int, const std::string&) override { throw RunError(kDeviceUnavailable); }
};
}  // namespace
std::unique_ptr<SerialPorts> make_system_serial_ports(const std::string&, const std::string&) {
  return std::make_unique<NoPorts>();
}
}  // namespace kv::platform
