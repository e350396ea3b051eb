// Interop: the network serial port against pySerial's RFC 2217 server
// (serial.rfc2217.PortManager, Debian package python3-serial), run by
// rfc2217_pyserial_server.py over a pseudo-terminal that echoes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/clock/monotonic.h"
#include "platform/serial/serial_rfc2217.h"

namespace kv::platform {
namespace {

// A Python that has pySerial: the system's first (a user's own Python on
// PATH may lack the Debian package).
std::string python_with_pyserial() {
  for (const char* python : {"/usr/bin/python3", "python3"}) {
    // The probe imports the very module the server needs and drops all output; only the exit
    // status counts.
    const std::string probe = std::string(python) + " -c 'import serial.rfc2217' >/dev/null 2>&1";
    if (std::system(probe.c_str()) == 0) return python;
  }
  return {};
}

class PySerialServer : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string python = python_with_pyserial();
    // The skip leaves out_ null, which TearDown allows for, as it runs after a skipped SetUp too.
    if (python.empty()) GTEST_SKIP() << "python3-serial is not installed";
    const std::string command = python + " " KV_SOURCE_DIR "/tests/platform/serial/rfc2217_pyserial_server.py";
    out_ = ::popen(command.c_str(), "r");
    ASSERT_NE(out_, nullptr);
    // Waits until the server has printed its port. From "PORT 4001" the part after the first five
    // characters, "4001", is kept as text.
    const std::string first = next_line();
    ASSERT_EQ(first.rfind("PORT ", 0), 0u) << first;
    port_number_ = first.substr(5);
  }
  void TearDown() override {
    // pclose also waits for the server process to end.
    if (out_) ::pclose(out_);
  }
  std::string next_line() {
    char buf[512];
    // The end of the output gives an empty string, and so does a blank line; report() stops at
    // either.
    if (!std::fgets(buf, sizeof buf, out_)) return {};
    std::string line = buf;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
  }
  // Everything the server reported, once it has ended (the client closed).
  std::vector<std::string> report() {
    // Reads until the output ends, so it must come after the port is closed; before that it would
    // wait for a server that is still running.
    std::vector<std::string> lines;
    for (std::string l = next_line(); !l.empty(); l = next_line()) lines.push_back(l);
    return lines;
  }
  // Returns as soon as `want` bytes are there, or with fewer when the time is up, so the caller's
  // comparison reports a time-out. The last read may bring more than was asked for.
  std::string read_for(SerialPort& port, double seconds, std::size_t want) {
    std::string got;
    const double deadline = monotonic_seconds() + seconds;
    while (got.size() < want && monotonic_seconds() < deadline) {
      if (!port.wait_readable(deadline - monotonic_seconds())) continue;
      char buf[256];
      got.append(buf, port.read(buf, sizeof buf));
    }
    return got;
  }
  bool carrier_becomes(SerialPort& port, bool on, double seconds) {
    const double deadline = monotonic_seconds() + seconds;
    while (port.carrier() != on) {
      if (monotonic_seconds() >= deadline) return false;
      // The short wait lets the port take in news from the server, and its 0.1 s limit has the
      // deadline checked again even when nothing comes.
      port.wait_readable(0.1);
    }
    return true;
  }

  FILE* out_ = nullptr;
  std::string port_number_;
};

TEST_F(PySerialServer, SetsTheLineCarriesBytesAndReportsCarrier) {
  auto port = open_rfc2217_port(Rfc2217Address{"127.0.0.1", port_number_});
  EXPECT_TRUE(port->carrier());  // reported before open returned

  // The literal is split after \xff because C is a hex digit and would be read as part of the
  // escape.
  const std::string data =
      "AB\xff"
      "C\r";
  port->write(data);
  EXPECT_EQ(read_for(*port, 3, data.size()), data);

  // This goes out as data, but the server takes it as an order to drop the carrier and does not
  // echo it: the read further down expects "x" alone.
  port->write("!cd0");
  EXPECT_TRUE(carrier_becomes(*port, false, 3));
  port->write("!cd1");
  EXPECT_TRUE(carrier_becomes(*port, true, 3));

  port->set_baud(1200);
  // Bytes arrive in order, so the echo of "x" shows that the server has already handled the new
  // speed before the port is closed.
  port->write("x");
  EXPECT_EQ(read_for(*port, 3, 1), "x");
  port->close();

  const std::vector<std::string> lines = report();
  auto has = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
  EXPECT_TRUE(has("settings 2400 7 E 1"));
  // The server reports data in hex: 41 42 ff 43 0d is the string written above.
  EXPECT_TRUE(has("data 4142ff430d"));  // the 255 arrived once, undoubled
  EXPECT_TRUE(has("settings 1200 7 E 1"));
}

}  // namespace
}  // namespace kv::platform
