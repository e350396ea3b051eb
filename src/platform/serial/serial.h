// A serial line to a register or a modem: a local port through termios, or a
// network serial port (RFC 2217). Reads take what has arrived without waiting.
// docs/serial.md describes the settings and how each kind of port behaves.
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
  // Waits up to `seconds` until input may be there (poll()). Also returns
  // true early when the carrier may have changed, so a reader that tests
  // the carrier after each wait sees a drop at once. 0 only looks.
  virtual bool wait_readable(double seconds) = 0;
  virtual void write(std::string_view bytes) = 0;
  // Carrier detect (DCD).
  virtual bool carrier() = 0;
  // The device or connection is still there (not unplugged, hung up or
  // closed by the far end): what a line without a carrier-detect wire
  // reports as its carrier.
  virtual bool connected() { return true; }
  // The speed fall-back: 1200 (or back to 2400). Data bits, parity and stop
  // bits stay as opened.
  virtual void set_baud(int baud) = 0;
  virtual void close() = 0;
};

// Opens "1" or "2" (KV_COM1 / KV_COM2) at 2400 baud, even parity, 7 data
// bits, 1 stop bit. `options` is the serial options text. Any failure to
// open is RunError(68), its text saying why (a port another program holds
// among them).
class SerialPorts {
 public:
  virtual ~SerialPorts() = default;
  virtual std::unique_ptr<SerialPort> open(int port_number, const std::string& options) = 0;
};

// What the serial options text (",RS,CS0,DS0,LF" and the like) asks of the
// line. Options are separated by commas; case and spaces around them do not
// matter. Only LF changes the wire; RS, CS, DS, CD, PE, BIN, ASC, TB, RB (with
// their numbers) and anything unknown are accepted and ignored.
struct SerialOptions {
  bool line_feed_after_cr = false;  // LF: a line feed goes out after every CR
};
SerialOptions parse_serial_options(std::string_view text);

// `port` with the options applied to what it writes.
std::unique_ptr<SerialPort> with_serial_options(std::unique_ptr<SerialPort> port, const std::string& options);

// One port's value (KV_COM1, KV_COM2): where the port is, then settings of
// that port after commas. "nocd": the line has no carrier-detect wire (a
// three-wire cable, a pseudo-terminal), so the carrier counts as present
// while the device or connection is there.
struct PortSetting {
  std::string where;
  bool no_carrier_detect = false;
};
// A setting it does not know is RunError(68) naming it.
PortSetting parse_port_setting(const std::string& value);

// Opens one port value, without options: "rfc2217://HOST:PORT" (HOST a name,
// an IPv4 address or [IPv6]) is a network serial port, anything else a
// device path opened through termios. The port is locked against every other
// program for as long as it is open (docs/serial.md); `lock_dir` holds the
// lock files of network ports (empty: the default, see lock_directory()).
// Any failure is RunError(68).
std::unique_ptr<SerialPort> open_serial_setting(const std::string& setting, const std::string& lock_dir = {});

}  // namespace kv::platform

namespace kv::platform {
// The real ports: each setting is a device path (termios) or
// "rfc2217://HOST:PORT", with the port settings above; `lock_dir` as for
// open_serial_setting (KV_LOCK_DIR).
std::unique_ptr<SerialPorts> make_system_serial_ports(const std::string& com1, const std::string& com2,
                                                      const std::string& lock_dir = {});
// How a program that drives serial lines makes its ports (from KV_COM1,
// KV_COM2 and KV_LOCK_DIR); the other programs pass none, and so carry no
// line code.
using SerialPortsMaker = std::unique_ptr<SerialPorts> (*)(const std::string& com1, const std::string& com2,
                                                          const std::string& lock_dir);
// The ports with port 1 named in their messages as whoever set it up calls
// it (KV_PORT_NAME: the night's line, "line 2 of the night's lines, ..."),
// not by the KV_COM1 setting the night made for it.
std::unique_ptr<SerialPorts> with_port_one_name(std::unique_ptr<SerialPorts> ports, std::string name);
}  // namespace kv::platform
