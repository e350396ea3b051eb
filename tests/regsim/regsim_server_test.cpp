// The simulator's server on loopback with the suite's own network serial
// port as the client: the whole line from the poller's side.
#include <gtest/gtest.h>

#include <thread>

#include "platform/clock/monotonic.h"
#include "platform/serial/serial_rfc2217.h"
#include "regsim/rfc2217_server_socket.h"
#include "test_peers.h"

namespace kv::regsim {
namespace {

using platform::monotonic_seconds;
using testing::AnsweringPeer;

// Runs the server on a thread of its own while the test thread acts as the client, so both ends
// share one process. A test calls start() first, then connect(), and keeps the port in port_,
// which the reading helpers use.
class Served : public ::testing::Test {
 protected:
  // The register answers each line with `prefix` + the line.
  void start(RegsimOptions o, std::string prefix = "T") {
    // The prefix is captured by value because the server's thread may make the peer after start()
    // has returned.
    server_ = std::make_unique<RegsimServer>(
        o, [prefix](const RegsimOptions&) { return std::make_unique<AnsweringPeer>(prefix, ""); });
    // Listening comes before the thread starts, so port() is known and a client can connect as
    // soon as start() returns.
    server_->listen();
    thread_ = std::thread([this] { server_->run(); });
  }
  void TearDown() override {
    // The client goes first, then the server is told to stop, and only then is the thread joined.
    // Destroying a std::thread that is still joinable would end the whole process; the check
    // allows for a test that has joined it already.
    port_.reset();
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
  }
  std::unique_ptr<platform::SerialPort> connect() {
    return platform::open_rfc2217_port(platform::Rfc2217Address{"127.0.0.1", std::to_string(server_->port())});
  }
  // Reads until `end` has come or `seconds` passed.
  std::string read_until(const std::string& end, double seconds) {
    // What has come is returned even when time runs out, so a failed comparison shows how far the
    // dialogue got. Bytes behind `end` in the same read are returned as well.
    std::string got;
    const double deadline = monotonic_seconds() + seconds;
    while (got.find(end) == std::string::npos && monotonic_seconds() < deadline) {
      if (!port_->wait_readable(deadline - monotonic_seconds())) continue;
      char buf[256];
      got.append(buf, port_->read(buf, sizeof buf));
    }
    return got;
  }
  bool carrier_within(double seconds) {
    const double deadline = monotonic_seconds() + seconds;
    // Nothing is read here, so what the modem said meanwhile is left for the next read_until; the
    // dial test counts on finding its echo and CONNECT there. The short wait makes the loop look
    // at the carrier again even when no data comes.
    while (!port_->carrier()) {
      if (monotonic_seconds() >= deadline) return false;
      port_->wait_readable(0.05);
    }
    return true;
  }

  std::unique_ptr<RegsimServer> server_;
  std::thread thread_;
  std::unique_ptr<platform::SerialPort> port_;
};

TEST_F(Served, DirectLineHasCarrierWhenThePortOpens) {
  RegsimOptions o;
  o.mode = LineMode::Direct;
  // Line time runs 50 times faster: the 18 characters of the answer take 75 ms at 2400 baud, so
  // 1.5 ms here.
  o.scale = 50;
  start(o);
  port_ = connect();
  EXPECT_TRUE(port_->carrier());
  port_->write("S0004817302651B0\r");
  EXPECT_EQ(read_until("\r", 2), "TS0004817302651B0\r");
}

TEST_F(Served, ModemDialogueToCarrierAndSpeedFallBack) {
  RegsimOptions o;
  o.scale = 20;  // the 2 s dial takes 0.1 s
  start(o);
  port_ = connect();
  EXPECT_FALSE(port_->carrier());
  port_->write("ATZ\r");
  EXPECT_EQ(read_until("OK\r\n", 2), "ATZ\r\r\nOK\r\n");
  // The speed changes after the ATZ dialogue and before the dial, so CONNECT 1200 shows that the
  // server applied it in order with the data.
  port_->set_baud(1200);
  port_->write("ATQ1TD5551234\r");
  EXPECT_TRUE(carrier_within(2));
  EXPECT_EQ(read_until("CONNECT 1200\r\n", 2), "ATQ1TD5551234\r\r\nCONNECT 1200\r\n");
  port_->write("C43\r");
  EXPECT_EQ(read_until("\r", 2), "TC43\r");
}

TEST_F(Served, OutputTakesItsLineTime) {
  RegsimOptions o;
  o.mode = LineMode::Direct;
  start(o);  // real time: 48 characters at 2400 baud take 0.2 s
  port_ = connect();
  // The 47 characters and the CR come back with a "T" in front, 49 in all: 49 * 10 / 2400 = 0.204
  // s. The lower bound of 0.19 sits just under that, and the upper one leaves room for a busy
  // machine.
  const std::string line(47, 'x');
  const double start_time = monotonic_seconds();
  port_->write(line + "\r");
  EXPECT_EQ(read_until("\r", 3), "T" + line + "\r");
  const double took = monotonic_seconds() - start_time;
  EXPECT_GE(took, 0.19);
  EXPECT_LT(took, 1.0);
}

TEST_F(Served, CarrierDropReachesTheClient) {
  RegsimOptions o;
  o.mode = LineMode::Direct;
  o.scale = 50;
  o.faults["drop-after-blocks"] = "2";
  start(o, "");  // the register repeats each line
  port_ = connect();
  port_->write("T0001\rA01data\r");  // a logon reply, then the first block
  EXPECT_EQ(read_until("A01data\r", 2), "T0001\rA01data\r");
  EXPECT_TRUE(port_->carrier());
  // The second block reaches the count of two. It still has to arrive whole before the carrier
  // falls.
  port_->write("B02more\r");
  EXPECT_EQ(read_until("B02more\r", 2), "B02more\r");
  // The carrier change may come later than the block's last byte, so it is waited for rather than
  // checked at once.
  const double deadline = monotonic_seconds() + 2;
  while (port_->carrier() && monotonic_seconds() < deadline) port_->wait_readable(0.1);
  EXPECT_FALSE(port_->carrier());
}

TEST_F(Served, ServesOneConnectionAfterAnotherAndOnceEnds) {
  RegsimOptions o;
  o.mode = LineMode::Direct;
  o.scale = 50;
  o.once = true;
  start(o);
  port_ = connect();
  port_->write("Q51\r");
  EXPECT_EQ(read_until("\r", 2), "TQ51\r");
  port_->close();
  port_.reset();
  // Nothing has called stop() yet, so this would hang if --once did not end the loop. TearDown
  // then finds the thread no longer joinable.
  thread_.join();  // run() ends by itself after the one connection
  EXPECT_EQ(server_->connections_served(), 1);
}

TEST_F(Served, IdleLineCostsNoCpu) {
  RegsimOptions o;
  o.mode = LineMode::Modem;  // command state: nothing to tick
  start(o);
  port_ = connect();
  timespec a{}, b{};
  // This clock adds up the processor time of every thread in the process, and so includes the
  // server's. A loop that polled without sleeping would use close to the full second.
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &a);
  const double t0 = monotonic_seconds();
  while (monotonic_seconds() - t0 < 1.0) port_->wait_readable(0.2);
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &b);
  // The nanosecond part may be negative and the sum still holds: from 1.9 s to 2.1 s is 1 - 0.8 =
  // 0.2.
  const double cpu = (b.tv_sec - a.tv_sec) + (b.tv_nsec - a.tv_nsec) / 1e9;
  EXPECT_LT(cpu, 0.02) << "server and client together";
}

TEST(RegsimListen, RefusesAddressesOffLoopback) {
  RegsimOptions o;
  // This address means every interface, not loopback alone. The server is never run here, so the
  // refusal has to come from listen() itself.
  o.listen_host = "0.0.0.0";
  RegsimServer server(o, [](const RegsimOptions&) { return std::make_unique<AnsweringPeer>(); });
  EXPECT_THROW(server.listen(), std::runtime_error);
}

}  // namespace
}  // namespace kv::regsim
