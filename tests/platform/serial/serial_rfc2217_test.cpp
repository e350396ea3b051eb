// The network serial port against small scripted servers on loopback.
#include "platform/serial/serial_rfc2217.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "base/run_error.h"
#include "platform/clock/monotonic.h"
#include "support/cpu_time.h"
#include "support/loopback_server.h"

namespace kv::platform {
namespace {

using kv::testing::LoopbackServer;

// Takes ints so that values above 127 need no casts, and appends one by one so that zero bytes are
// kept.
std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s.push_back(static_cast<char>(b));
  return s;
}

// Telnet framing: 255 starts a command, 251 is WILL, 253 is DO, and 44 is the com port option.
const std::string kWillComPort = bytes({255, 251, 44});
const std::string kDoComPort = bytes({255, 253, 44});
// Subnegotiation 11 sets the modem state mask. The mask value 255 is doubled on the wire, and the
// closing 255, 240 follows it, hence three 255s in a row.
const std::string kModemMaskRequest = bytes({255, 250, 44, 11, 255, 255, 255, 240});
// The value goes out without doubling, so 255 must not be passed. Bit 0x80 is carrier: 0xB0 and
// 0x80 have it set, 0x38 does not.
std::string modem_state(int value) { return bytes({255, 250, 44, 107, value, 255, 240}); }

Rfc2217Address address_of(const LoopbackServer& server) {
  return Rfc2217Address{"127.0.0.1", std::to_string(server.port())};
}

// Short limits so failing opens end fast.
const Rfc2217Timeouts kQuick{1.0, 0.5, 0.5};

// A server that takes the option, waits for the client's settings and
// reports carrier on.
void agree_and_report_carrier(int fd, std::string& seen) {
  // The order matters: the client holds back its settings until the DO arrives, and the mask
  // request tells the server that they have come. Only then is the modem state sent.
  LoopbackServer::receive_until(fd, seen, kWillComPort, 2);
  LoopbackServer::send_all(fd, kDoComPort);
  LoopbackServer::receive_until(fd, seen, kModemMaskRequest, 2);
  LoopbackServer::send_all(fd, modem_state(0xB0));
}

// Returns the RunError number, or 0 when the port opened. An opened port is dropped at once, since
// only the outcome counts here.
int open_error(const Rfc2217Address& a, const Rfc2217Timeouts& t) {
  try {
    open_rfc2217_port(a, t);
  } catch (const RunError& e) {
    return e.number();
  }
  return 0;
}

TEST(Rfc2217Setting, ParsesHostAndPort) {
  struct Case {
    const char* text;
    const char* host;  // nullptr: not a setting
    const char* port;
  };
  // The scheme is matched in either case, one trailing slash is accepted, and brackets are
  // stripped from an IPv6 host. Ports run from 1 to 65535. An IPv6 host without brackets is
  // refused, as its colons cannot be told from the one before the port.
  for (const Case& c :
       {Case{"rfc2217://127.0.0.1:2217", "127.0.0.1", "2217"}, Case{"RFC2217://modem-host:7000/", "modem-host", "7000"},
        Case{"rfc2217://[::1]:65535", "::1", "65535"}, Case{"rfc2217://host", nullptr, nullptr},
        Case{"rfc2217://host:0", nullptr, nullptr}, Case{"rfc2217://host:65536", nullptr, nullptr},
        Case{"rfc2217://host:22x", nullptr, nullptr}, Case{"rfc2217://:5", nullptr, nullptr},
        Case{"rfc2217://::1:5", nullptr, nullptr}, Case{"/dev/ttyS0", nullptr, nullptr}}) {
    const auto a = parse_rfc2217_setting(c.text);
    if (!c.host) {
      EXPECT_FALSE(a) << c.text;
      continue;
    }
    // ASSERT rather than EXPECT, because the lines below dereference the result.
    ASSERT_TRUE(a) << c.text;
    EXPECT_EQ(a->host, c.host);
    EXPECT_EQ(a->port, c.port);
  }
}

TEST(Rfc2217Open, RefusedConnectionIsDeviceUnavailable) {
  const Rfc2217Address a{"127.0.0.1", std::to_string(kv::testing::unused_loopback_port())};
  EXPECT_EQ(open_error(a, kQuick), 68);
}

TEST(Rfc2217Open, ServerThatSpeaksNoTelnetIsDeviceUnavailable) {
  // The server holds the connection for 1.5 s, longer than the 1.4 s bound below, so the open has
  // to end by its own limit and not because the server hung up.
  LoopbackServer server([](int fd) { LoopbackServer::receive_for(fd, 1.5); });
  const double start = monotonic_seconds();
  EXPECT_EQ(open_error(address_of(server), kQuick), 68);
  EXPECT_LT(monotonic_seconds() - start, 1.4);
}

TEST(Rfc2217Open, ServerRefusingTheOptionIsDeviceUnavailableAtOnce) {
  LoopbackServer server([](int fd) {
    std::string seen;
    LoopbackServer::receive_until(fd, seen, kWillComPort, 2);
    // DONT for option 44. The limits passed below are 3 s, so finishing within 1 s shows that the
    // refusal itself ended the wait.
    LoopbackServer::send_all(fd, bytes({255, 254, 44}));
    LoopbackServer::receive_for(fd, 1);
  });
  const double start = monotonic_seconds();
  EXPECT_EQ(open_error(address_of(server), Rfc2217Timeouts{1, 3, 3}), 68);
  EXPECT_LT(monotonic_seconds() - start, 1.0);
}

TEST(Rfc2217Open, WaitsForTheFirstModemStateAndNoLonger) {
  // A late first report (a server that looks at its lines now and then).
  std::string seen;
  // The lambda writes to seen on the server's side, so seen is declared first and outlives the
  // server.
  LoopbackServer late([&seen](int fd) {
    LoopbackServer::receive_until(fd, seen, kWillComPort, 2);
    LoopbackServer::send_all(fd, bytes({255, 251, 44}));  // WILL works as well as DO
    LoopbackServer::receive_until(fd, seen, kModemMaskRequest, 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    LoopbackServer::send_all(fd, modem_state(0x80));
    LoopbackServer::receive_for(fd, 1);
  });
  double start = monotonic_seconds();
  // The third limit bounds the wait for the first modem state. The report comes after 0.4 s, so
  // the open must take at least 0.35 s, yet end well before the full 2 s.
  auto port = open_rfc2217_port(address_of(late), Rfc2217Timeouts{1, 1, 2});
  EXPECT_GE(monotonic_seconds() - start, 0.35);
  EXPECT_LT(monotonic_seconds() - start, 1.5);
  EXPECT_TRUE(port->carrier());
  port->close();

  // No report at all: open returns after its bounded wait, carrier absent.
  LoopbackServer silent([](int fd) {
    std::string s;
    LoopbackServer::receive_until(fd, s, kWillComPort, 2);
    LoopbackServer::send_all(fd, kDoComPort);
    LoopbackServer::receive_for(fd, 1.5);
  });
  start = monotonic_seconds();
  // With no report the open uses up its 0.6 s and still succeeds. Carrier then reads as absent
  // until a report says otherwise.
  port = open_rfc2217_port(address_of(silent), Rfc2217Timeouts{1, 1, 0.6});
  EXPECT_GE(monotonic_seconds() - start, 0.55);
  EXPECT_FALSE(port->carrier());
}

TEST(Rfc2217Open, SendsItsSettingsOnlyOnceTheServerTookTheOption) {
  std::string seen;
  {
    LoopbackServer server([&seen](int fd) {
      LoopbackServer::receive_until(fd, seen, kWillComPort, 2);
      // Listens for 0.2 s while the offer is unanswered. This must stay below the 0.5 s limits in
      // kQuick, or the client would give up before the DO is sent.
      const std::string early = LoopbackServer::receive_for(fd, 0.2);
      EXPECT_EQ(early, "") << "settings before the option was taken";
      // The same string is passed on because it already holds the WILL offer, and that offer has
      // to stay at its front for the check at position 0.
      agree_and_report_carrier(fd, seen);
      LoopbackServer::receive_for(fd, 0.3);
    });
    auto port = open_rfc2217_port(address_of(server), kQuick);
    EXPECT_TRUE(port->carrier());
  }
  // Subnegotiation 1 sets the speed as four bytes, high byte first: 0x0960 is 9 * 256 + 96 = 2400.
  const std::string settings = bytes({255, 250, 44, 1, 0, 0, 0x09, 0x60, 255, 240});
  EXPECT_EQ(seen.find(kWillComPort), 0u);
  EXPECT_NE(seen.find(settings), std::string::npos);
  EXPECT_NE(seen.find(kModemMaskRequest), std::string::npos);
}

// A server that agrees, reports carrier, then plays `script`; the client's
// bytes after its settings are collected in `heard`.
class Rfc2217Line : public ::testing::Test {
 protected:
  // Starts the server and opens the port against it, so a test has a working line with carrier on
  // when this returns. The script runs alongside the test body, and its handshake bytes go to a
  // separate string to keep them out of what the test collects.
  void serve(std::function<void(int fd)> script) {
    server_ = std::make_unique<LoopbackServer>([this, script = std::move(script)](int fd) {
      std::string opening;
      agree_and_report_carrier(fd, opening);
      script(fd);
    });
    port_ = open_rfc2217_port(address_of(*server_), kQuick);
  }
  // Closes the port before ending the server. Some tests have done both already, so a second
  // close() has to be harmless.
  void TearDown() override {
    if (port_) port_->close();
    server_.reset();
  }
  // Collects data for the whole time given, even if some arrives early. A wake-up may only mean a
  // modem state change; read() then adds nothing and the loop goes on.
  std::string read_for(double seconds) {
    std::string got;
    const double deadline = monotonic_seconds() + seconds;
    while (monotonic_seconds() < deadline) {
      if (!port_->wait_readable(deadline - monotonic_seconds())) continue;
      char buf[256];
      got.append(buf, port_->read(buf, sizeof buf));
    }
    return got;
  }

  std::unique_ptr<LoopbackServer> server_;
  std::unique_ptr<SerialPort> port_;
};

TEST_F(Rfc2217Line, DataBothWaysWith255DoubledOnTheWire) {
  std::string heard;
  serve([&heard](int fd) {
    LoopbackServer::receive_until(fd, heard, "\r", 2);
    // Data with a doubled 255, then a modem state split into single bytes,
    // each its own TCP segment.
    LoopbackServer::send_all(fd, bytes({'T', 255, 255, '1'}));
    // Eight sends 20 ms apart take about 0.16 s, well inside the 0.5 s that the test reads. The
    // split modem state must not show up among the data bytes.
    for (char c : modem_state(0xB0) + "\r") {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      LoopbackServer::send_all(fd, std::string(1, c));
    }
    LoopbackServer::receive_for(fd, 0.5);
  });
  port_->write(bytes({'A', 255, 'B', '\r'}));
  EXPECT_EQ(read_for(0.5), bytes({'T', 255, '1', '\r'}));
  EXPECT_TRUE(port_->carrier());
  port_->close();
  // Ends the server before heard is compared, since its script writes to that string.
  server_.reset();
  EXPECT_EQ(heard, bytes({'A', 255, 255, 'B', '\r'}));
}

TEST_F(Rfc2217Line, SpeedFallBackSendsSetBaudrate1200) {
  std::string heard;
  // 0x04B0 is 4 * 256 + 176 = 1200, in the same four-byte form as the opening speed.
  const std::string set_1200 = bytes({255, 250, 44, 1, 0, 0, 0x04, 0xB0, 255, 240});
  serve([&](int fd) { LoopbackServer::receive_until(fd, heard, set_1200, 2); });
  port_->set_baud(1200);  // no reply is awaited
  port_->close();
  server_.reset();
  EXPECT_NE(heard.find(set_1200), std::string::npos);
}

TEST_F(Rfc2217Line, CarrierDropWakesAWaitingReader) {
  serve([](int fd) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // 0x38 lacks the 0x80 bit, so carrier goes off. The reader waits up to 5 s, and returning
    // within 2 s shows that this report woke it although no data came.
    LoopbackServer::send_all(fd, modem_state(0x38));
    LoopbackServer::receive_for(fd, 1);
  });
  EXPECT_TRUE(port_->carrier());
  const double start = monotonic_seconds();
  EXPECT_TRUE(port_->wait_readable(5));
  EXPECT_LT(monotonic_seconds() - start, 2);
  EXPECT_FALSE(port_->carrier());
}

// The client turns down the server's offer to echo and agrees to send binary. Both answers must go
// out after the open has finished, while the port is merely being read.
TEST_F(Rfc2217Line, AnswersNegotiationArrivingMidCall) {
  std::string heard;
  serve([&heard](int fd) {
    LoopbackServer::send_all(fd, bytes({255, 251, 1, 255, 253, 0}));  // WILL ECHO, DO BINARY
    LoopbackServer::receive_until(fd, heard, bytes({255, 251, 0}), 2);
  });
  read_for(0.3);
  port_->close();
  server_.reset();
  EXPECT_NE(heard.find(bytes({255, 254, 1})), std::string::npos);  // DONT ECHO
  EXPECT_NE(heard.find(bytes({255, 251, 0})), std::string::npos);  // WILL BINARY
}

TEST_F(Rfc2217Line, ServerGoneMeansNoCarrierAndWaitsStillSleep) {
  serve([](int) { std::this_thread::sleep_for(std::chrono::milliseconds(100)); });  // then closes
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  port_->wait_readable(0.2);  // may wake once to report the change
  EXPECT_FALSE(port_->carrier());
  const double start = monotonic_seconds();
  // A closed socket polls as readable all the time, so a plain poll would return at once and make
  // callers spin. The wait has to last its 0.2 s; 0.19 leaves room for timer rounding.
  EXPECT_FALSE(port_->wait_readable(0.2));
  EXPECT_GE(monotonic_seconds() - start, 0.19);
  port_->write("Q51\r");  // dropped, no failure
  char buf[4];
  EXPECT_EQ(port_->read(buf, sizeof buf), 0u);
}

TEST_F(Rfc2217Line, WaitingOnASilentLineSleepsInPoll) {
  serve([](int fd) { LoopbackServer::receive_for(fd, 1.5); });
  const double cpu_before = kv::testing_cpu::thread_cpu_seconds();
  const double start = monotonic_seconds();
  int woke = 0;
  for (int i = 0; i < 10; ++i) woke += port_->wait_readable(0.1) ? 1 : 0;
  const double elapsed = monotonic_seconds() - start;
  const double cpu = kv::testing_cpu::thread_cpu_seconds() - cpu_before;
  EXPECT_EQ(woke, 0);
  EXPECT_GE(elapsed, 0.99);
  // Ten waits of 0.1 s take about 1 s and may use at most 1% of it as CPU time, around 10 ms. A
  // polling loop without sleep would use nearly all of it.
  EXPECT_LT(cpu, 0.01 * elapsed) << "cpu " << cpu << " s in " << elapsed << " s";
}

TEST(SystemSerialPorts, ChoosesByTheSettingAndAppliesTheOptions) {
  std::string heard;
  {
    LoopbackServer server([&heard](int fd) {
      agree_and_report_carrier(fd, heard);
      // Drops the handshake bytes so that heard can be compared exactly. The client writes only
      // after its open returns, so none of its data is lost.
      heard.clear();
      LoopbackServer::receive_until(fd, heard, "\n", 2);
    });
    auto ports = make_system_serial_ports(server.url(), "/nonexistent/ttyS1");
    auto port = ports->open(1, ",RS,CS0,DS0,LF");
    port->write("C43\r");
    try {
      ports->open(2, "");
      // Without this an open that wrongly succeeds would pass unnoticed, because the number is
      // checked only in the catch.
      ADD_FAILURE() << "port 2 opened";
    } catch (const RunError& e) {
      EXPECT_EQ(e.number(), 68);
    }
  }
  EXPECT_EQ(heard, "C43\r\n");
  try {
    // The unusable port text must end in the same error 68 as a missing device, and not be tried
    // as a device path without complaint.
    make_system_serial_ports("rfc2217://127.0.0.1:notaport", "")->open(1, "");
    ADD_FAILURE() << "opened";
  } catch (const RunError& e) {
    EXPECT_EQ(e.number(), 68);
  }
}

}  // namespace
}  // namespace kv::platform
