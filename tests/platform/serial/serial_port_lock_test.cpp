// The port value's own settings ("nocd") and the lock that keeps a second
// program off a port: a pseudo-terminal for the local device, a small
// RFC 2217 server on loopback for the network port.
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <filesystem>

#include "base/run_error.h"
#include "platform/clock/monotonic.h"
#include "platform/serial/port_lock.h"
#include "platform/serial/serial.h"
#include "support/fake_env.h"
#include "support/loopback_server.h"

namespace kv::platform {
namespace {

using kv::testing::LoopbackServer;

// The text of the RunError(68) that `open` raises; empty when it opened.
template <class Open>
std::string refusal(Open&& open) {
  try {
    open();
  } catch (const RunError& e) {
    EXPECT_EQ(e.number(), 68) << e.what();
    return e.detail();
  }
  return {};
}

TEST(PortSetting, WhereAndTheSettingsAfterIt) {
  struct Case {
    const char* value;
    const char* where;
    bool nocd;
  };
  for (const Case& c : {Case{"/dev/ttyS0", "/dev/ttyS0", false}, Case{"/dev/ttyS0,nocd", "/dev/ttyS0", true},
                        Case{"rfc2217://127.0.0.1:7000, NoCD ", "rfc2217://127.0.0.1:7000", true},
                        Case{"/dev/ttyUSB0,", "/dev/ttyUSB0", false}}) {
    const PortSetting s = parse_port_setting(c.value);
    EXPECT_EQ(s.where, c.where) << c.value;
    EXPECT_EQ(s.no_carrier_detect, c.nocd) << c.value;
  }
  EXPECT_NE(refusal([] { parse_port_setting("/dev/ttyS0,nocd,crtscts"); }).find("\"crtscts\""), std::string::npos);
}

class PtyPort : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[256] = {};
    ASSERT_EQ(::openpty(&master_, &slave_, name, nullptr, nullptr), 0);
    path_ = name;
  }
  void TearDown() override {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }
  int master_ = -1, slave_ = -1;
  std::string path_;
};

// A pseudo-terminal has no carrier-detect line: with "nocd" the carrier is
// there for as long as the far end is.
TEST_F(PtyPort, NoCarrierDetectSettingTakesTheCarrierAsPresentWhileTheLineIsThere) {
  EXPECT_FALSE(open_serial_setting(path_)->carrier());  // without it: none
  auto port = open_serial_setting(path_ + ",nocd");
  EXPECT_TRUE(port->carrier());
  ::close(master_);
  master_ = -1;
  EXPECT_FALSE(port->carrier());
  EXPECT_FALSE(port->connected());
}

TEST_F(PtyPort, ASecondOpenOfTheDeviceIsRefusedUntilTheFirstCloses) {
  auto first = open_serial_setting(path_);
  const std::string why = refusal([&] { open_serial_setting(path_ + ",nocd"); });
  EXPECT_NE(why.find(path_ + ": in use by another program"), std::string::npos) << why;
  // The first holder's line settings stayed as it set them.
  termios t{};
  ASSERT_EQ(::tcgetattr(slave_, &t), 0);
  EXPECT_EQ(::cfgetospeed(&t), B2400);
  first->close();
  EXPECT_NO_THROW(open_serial_setting(path_));
}

TEST(SystemPorts, AFailedOpenNamesThePortAndItsSetting) {
  auto ports = make_system_serial_ports("/nonexistent/ttyS9", "/dev/ttyS1,bogus");
  EXPECT_EQ(refusal([&] { ports->open(1, ""); }).rfind("port 1 (KV_COM1=/nonexistent/ttyS9): ", 0), 0u);
  // A port the night gave is named as the night's settings name it.
  auto named = with_port_one_name(make_system_serial_ports("/nonexistent/ttyS9", ""),
                                  "line 2 of the night's lines, /nonexistent/ttyS9");
  EXPECT_EQ(refusal([&] { named->open(1, ""); }).rfind("port 1 (line 2 of the night's lines, /nonexistent/ttyS9): ", 0),
            0u);
  EXPECT_NE(refusal([&] { ports->open(2, ""); }).find("unknown port setting \"bogus\""), std::string::npos);
}

// The network port's lock file lives in the lock directory; the second
// program is refused before it connects, and told who holds the port.
TEST(NetworkPortLock, ASecondProgramIsRefusedAtOnceWithTheHolder) {
  testing::FakeEnv fake;
  const std::string lock_dir = fake.dir();
  LoopbackServer server([](int fd) {
    std::string seen;
    LoopbackServer::receive_until(fd, seen, std::string("\xFF\xFB\x2C"), 2);
    LoopbackServer::send_all(fd, std::string("\xFF\xFD\x2C\xFF\xFA\x2C\x6B\xB0\xFF\xF0", 10));
    LoopbackServer::receive_for(fd, 1.5);
  });
  auto first = open_serial_setting(server.url(), lock_dir);
  const std::string lock_file = lock_dir + network_lock_name("127.0.0.1", std::to_string(server.port()));
  EXPECT_TRUE(std::filesystem::exists(lock_file));

  const double start = monotonic_seconds();
  const std::string why = refusal([&] { open_serial_setting(server.url(), lock_dir); });
  EXPECT_LT(monotonic_seconds() - start, 0.5);
  EXPECT_NE(why.find("in use by another program (process " + std::to_string(::getpid()) + ")"), std::string::npos)
      << why;
  first->close();
  EXPECT_NO_THROW(lock_network_port(lock_dir, "127.0.0.1", std::to_string(server.port())));
}

TEST(NetworkPortLock, LockFileNamesKeepToSafeCharacters) {
  EXPECT_EQ(network_lock_name("::1", "2217"), "kv-rfc2217-__1-2217.lock");
  EXPECT_EQ(network_lock_name("../etc/x", "1"), "kv-rfc2217-.._etc_x-1.lock");
}

}  // namespace
}  // namespace kv::platform
