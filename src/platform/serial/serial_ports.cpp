// The real serial ports: KV_COM1 and KV_COM2 name a device (termios) or a
// network serial port ("rfc2217://HOST:PORT"), then that port's settings.
#include <cctype>

#include "base/run_error.h"
#include "platform/serial/serial.h"
#include "platform/serial/serial_rfc2217.h"
#include "platform/serial/serial_termios.h"

namespace kv::platform {
namespace {

// Drops whitespace everywhere, not just at the ends, so "No CD" reads as "nocd".
std::string lower_trimmed(std::string_view s) {
  std::string out;
  for (char c : s)
    if (!std::isspace(static_cast<unsigned char>(c)))
      out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  return out;
}

// A line without a carrier-detect wire: the carrier is taken as present for
// as long as the device or connection is there.
class CarrierFromConnection : public SerialPort {
 public:
  explicit CarrierFromConnection(std::unique_ptr<SerialPort> inner) : inner_(std::move(inner)) {}
  std::size_t read(char* buffer, std::size_t max) override { return inner_->read(buffer, max); }
  bool wait_readable(double seconds) override { return inner_->wait_readable(seconds); }
  void write(std::string_view bytes) override { inner_->write(bytes); }
  // Asks connected() rather than carrier(), so what the inner port reports as its carrier detect
  // is never consulted.
  bool carrier() override { return inner_->connected(); }
  bool connected() override { return inner_->connected(); }
  void set_baud(int baud) override { inner_->set_baud(baud); }
  void close() override { inner_->close(); }

 private:
  std::unique_ptr<SerialPort> inner_;
};

// Keeps the two settings as text and parses them only in open(), so a bad setting shows up when
// its port is opened, not when this object is made.
class SystemSerialPorts : public SerialPorts {
 public:
  SystemSerialPorts(std::string com1, std::string com2, std::string lock_dir)
      : com1_(std::move(com1)), com2_(std::move(com2)), lock_dir_(std::move(lock_dir)) {}
  std::unique_ptr<SerialPort> open(int port_number, const std::string& options) override {
    if (port_number != 1 && port_number != 2) throw RunError(kDeviceUnavailable, "no such port");
    const std::string& value = port_number == 1 ? com1_ : com2_;
    // Every RunError from opening is rethrown as kDeviceUnavailable with the port and its setting
    // put in front, as in "port 1 (KV_COM1=/dev/ttyS0): ...". NamedPortOne finds and replaces that
    // exact prefix, so the wording here and there must change together.
    try {
      return with_serial_options(open_serial_setting(value, lock_dir_), options);
    } catch (const RunError& e) {
      // Which setting it was, for the person reading the message.
      throw RunError(kDeviceUnavailable, "port " + std::to_string(port_number) + " (KV_COM" +
                                             std::to_string(port_number) + "=" + value + "): " + e.detail());
    }
  }

 private:
  std::string com1_, com2_, lock_dir_;
};

// Passes every open through and touches only the error text for port 1, swapping the KV_COM1
// setting in the prefix written by SystemSerialPorts for the given name.
class NamedPortOne : public SerialPorts {
 public:
  NamedPortOne(std::unique_ptr<SerialPorts> inner, std::string name)
      : inner_(std::move(inner)), name_(std::move(name)) {}
  std::unique_ptr<SerialPort> open(int port_number, const std::string& options) override {
    try {
      return inner_->open(port_number, options);
    } catch (const RunError& e) {
      const std::string head = "port 1 (KV_COM1=";
      const std::string& detail = e.detail();
      const auto end = detail.find("): ");
      // rfind() with position 0 tests for a prefix. A message for another port, or one not in the
      // expected form, goes on unchanged through the bare throw.
      if (port_number != 1 || detail.rfind(head, 0) != 0 || end == std::string::npos) throw;
      // The 3 skips "): ", so only the reason itself follows the new name.
      throw RunError(e.number(), "port 1 (" + name_ + "): " + detail.substr(end + 3));
    }
  }

 private:
  std::unique_ptr<SerialPorts> inner_;
  std::string name_;
};

}  // namespace

std::unique_ptr<SerialPorts> with_port_one_name(std::unique_ptr<SerialPorts> ports, std::string name) {
  return std::make_unique<NamedPortOne>(std::move(ports), std::move(name));
}

// Splits at commas: "/dev/ttyUSB0, NoCD" gives the place "/dev/ttyUSB0" and the word "nocd". Empty
// words, as after a trailing comma, are passed over.
PortSetting parse_port_setting(const std::string& value) {
  PortSetting setting;
  const std::size_t comma = value.find(',');
  // With no comma, npos makes substr() take the whole value and the loop below does not run.
  setting.where = value.substr(0, comma);
  // start stands on the comma before the word, not on the word's first letter, hence the + 1 and -
  // 1 in the loop.
  std::size_t start = comma;
  while (start != std::string::npos) {
    const std::size_t next = value.find(',', start + 1);
    const std::string word = lower_trimmed(
        std::string_view(value).substr(start + 1, next == std::string::npos ? std::string::npos : next - start - 1));
    if (word == "nocd")
      setting.no_carrier_detect = true;
    else if (!word.empty())
      throw RunError(kDeviceUnavailable, "unknown port setting \"" + word + "\" (known: nocd)");
    start = next;
  }
  return setting;
}

std::unique_ptr<SerialPort> open_serial_setting(const std::string& value, const std::string& lock_dir) {
  const PortSetting setting = parse_port_setting(value);
  const std::string& where = setting.where;
  static const std::string kScheme = "rfc2217:";
  // A value shorter than the scheme is settled here as a device path, which keeps where[i] in
  // range below.
  bool network = where.size() >= kScheme.size();
  for (std::size_t i = 0; network && i < kScheme.size(); ++i)
    network = std::tolower(static_cast<unsigned char>(where[i])) == kScheme[i];
  std::unique_ptr<SerialPort> port;
  if (network) {
    const auto address = parse_rfc2217_setting(where);
    if (!address) throw RunError(kDeviceUnavailable, "bad network serial port " + where);
    port = open_rfc2217_port(*address, {}, lock_dir);
  } else {
    port = open_termios_port(where);
  }
  // Wrapped here, inside any line feed wrapper that SystemSerialPorts::open() adds; that one
  // forwards carrier(), so both settings work together.
  if (setting.no_carrier_detect) port = std::make_unique<CarrierFromConnection>(std::move(port));
  return port;
}

std::unique_ptr<SerialPorts> make_system_serial_ports(const std::string& com1, const std::string& com2,
                                                      const std::string& lock_dir) {
  // Opens nothing yet: devices, connections and locks are taken when open() is called for a port.
  return std::make_unique<SystemSerialPorts>(com1, com2, lock_dir);
}

}  // namespace kv::platform
