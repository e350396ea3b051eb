// The real serial ports: KV_COM1 and KV_COM2 name a device (termios) or a
// network serial port ("rfc2217://HOST:PORT").
#include <cctype>

#include "base/run_error.h"
#include "platform/serial.h"
#include "platform/serial_rfc2217.h"
#include "platform/serial_termios.h"

namespace kv::platform {
namespace {

class SystemSerialPorts : public SerialPorts {
 public:
  SystemSerialPorts(std::string com1, std::string com2) : com1_(std::move(com1)), com2_(std::move(com2)) {}
  std::unique_ptr<SerialPort> open(int port_number, const std::string& options) override {
    if (port_number != 1 && port_number != 2) throw RunError(kDeviceUnavailable, "no such port");
    // The setting is first examined here, so a bad one throws when its port is opened, not when
    // this object is made.
    return with_serial_options(open_serial_setting(port_number == 1 ? com1_ : com2_), options);
  }

 private:
  std::string com1_, com2_;
};

}  // namespace

std::unique_ptr<SerialPort> open_serial_setting(const std::string& setting) {
  static const std::string kScheme = "rfc2217:";
  // The length test comes first so the loop cannot index past a short setting. Only the setting's
  // side is lowered, so kScheme must stay lower case; "RFC2217:" matches too.
  bool network = setting.size() >= kScheme.size();
  for (std::size_t i = 0; network && i < kScheme.size(); ++i)
    network = std::tolower(static_cast<unsigned char>(setting[i])) == kScheme[i];
  if (network) {
    // The prefix is tested without its slashes, so "rfc2217:host" is refused here as a bad address
    // instead of being opened as a device path.
    const auto address = parse_rfc2217_setting(setting);
    if (!address) throw RunError(kDeviceUnavailable, "bad network serial port " + setting);
    return open_rfc2217_port(*address);
  }
  // An empty setting also lands here and gets that function's RunError.
  return open_termios_port(setting);
}

std::unique_ptr<SerialPorts> make_system_serial_ports(const std::string& com1, const std::string& com2) {
  return std::make_unique<SystemSerialPorts>(com1, com2);
}

}  // namespace kv::platform
