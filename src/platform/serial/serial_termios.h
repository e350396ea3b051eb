// A local serial port through termios.
#pragma once

#include <memory>
#include <string>

#include "platform/serial/serial.h"

namespace kv::platform {

// Opens `path` raw at 2400 baud, even parity, 7 data bits, 1 stop bit,
// without waiting for carrier (CLOCAL) and with modem hang-up on close
// (HUPCL). Anything that is not a terminal device, or cannot be opened or
// set, is RunError(68).
std::unique_ptr<SerialPort> open_termios_port(const std::string& path);

}  // namespace kv::platform
