// A serial line to a register or a modem: a local port through termios, or a
// network serial port (RFC 2217). Reads take what has arrived without waiting.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace kv::platform {

class SerialPort {
 public:
  virtual ~SerialPort() = default;
  // Bytes that have arrived, at most `max`; 0 when none. Never blocks.
  virtual std::size_t read(char* buffer, std::size_t max) = 0;
  // Waits up to `seconds` until input may be there (poll()).
  virtual bool wait_readable(double seconds) = 0;
  virtual void write(std::string_view bytes) = 0;
  // Carrier detect (DCD).
  virtual bool carrier() = 0;
  virtual void set_baud(int baud) = 0;
  virtual void close() = 0;
};

// Opens "1" or "2" (KV_COM1 / KV_COM2) at 2400 baud, even parity, 7 data
// bits, 1 stop bit. `options` is the serial options text. Any failure to
// open is RunError(68).
class SerialPorts {
 public:
  virtual ~SerialPorts() = default;
  virtual std::unique_ptr<SerialPort> open(int port_number, const std::string& options) = 0;
};

}  // namespace kv::platform

namespace kv::platform {
// The real ports: each setting is a device path (termios) or
// "rfc2217://HOST:PORT".
std::unique_ptr<SerialPorts> make_system_serial_ports(const std::string& com1, const std::string& com2);
}  // namespace kv::platform
