// A network serial port: a Telnet connection with the Com Port Control
// option (RFC 2217), as ser2net or pySerial's server offer it.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/serial/serial.h"

namespace kv::platform {

struct Rfc2217Address {
  std::string host;  // without the brackets of an IPv6 address
  std::string port;  // decimal, 1-65535
};
// "rfc2217://HOST:PORT" (HOST may be [IPv6]); nullopt when it is not one.
std::optional<Rfc2217Address> parse_rfc2217_setting(const std::string& setting);

struct Rfc2217Timeouts {
  double connect = 5.0;            // TCP connection
  double negotiate = 3.0;          // until the server takes the option
  double first_modem_state = 2.0;  // until the first carrier report
};

// Connects, negotiates the option, sets 2400 baud, 7 data bits, even parity,
// 1 stop bit and asks for modem state reports, then waits (bounded) for the
// first report so the carrier is known. The port's lock file in `lock_dir`
// (empty: the default directory) is taken first. A port another program
// holds, a refused connection, a server that does not speak the option, a
// bad host: RunError(68).
std::unique_ptr<SerialPort> open_rfc2217_port(const Rfc2217Address& address, const Rfc2217Timeouts& timeouts = {},
                                              const std::string& lock_dir = {});

}  // namespace kv::platform
