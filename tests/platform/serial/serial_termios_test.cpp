// The local port against a pseudo-terminal pair: the port opens the slave,
// the test plays the far end on the master.
#include "platform/serial/serial_termios.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "base/run_error.h"
#include "platform/clock/monotonic.h"
#include "platform/serial/serial_io.h"
#include "support/cpu_time.h"

namespace kv::platform {
namespace {

class PtyLine : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[256] = {};
    ASSERT_EQ(::openpty(&master_, &slave_, name, nullptr, nullptr), 0);
    slave_name_ = name;
    port_ = open_termios_port(slave_name_);
  }
  void TearDown() override {
    port_.reset();
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }
  std::string read_master(std::size_t want) {
    std::string got;
    while (got.size() < want && serial_io::wait_fd(master_, POLLIN, 2.0) > 0) {
      char buf[256];
      const ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
  }
  std::string read_port(std::size_t want) {
    std::string got;
    while (got.size() < want && port_->wait_readable(2.0)) {
      char buf[256];
      got.append(buf, port_->read(buf, sizeof buf));
    }
    return got;
  }
  termios slave_settings() {
    termios t{};
    EXPECT_EQ(::tcgetattr(slave_, &t), 0);
    return t;
  }

  int master_ = -1, slave_ = -1;
  std::string slave_name_;
  std::unique_ptr<SerialPort> port_;
};

TEST_F(PtyLine, OpensRawAt2400WithoutFlowControlOrWaitingForCarrier) {
  const termios t = slave_settings();
  EXPECT_EQ(::cfgetospeed(&t), B2400);
  EXPECT_EQ(::cfgetispeed(&t), B2400);
  EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_FALSE(t.c_iflag & (IXON | IXOFF | ICRNL | ISTRIP));
  EXPECT_FALSE(t.c_oflag & OPOST);
  EXPECT_FALSE(t.c_cflag & (CSTOPB | CRTSCTS | PARODD));
  EXPECT_TRUE(t.c_cflag & CLOCAL);
  EXPECT_TRUE(t.c_cflag & HUPCL);
  EXPECT_EQ(t.c_cc[VMIN], 0);
  // Real ports take 7 data bits and even parity; a pseudo-terminal on a
  // recent kernel refuses them and carries whole bytes.
  if ((t.c_cflag & CSIZE) == CS7)
    EXPECT_TRUE(t.c_cflag & PARENB);
  else
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
}

TEST_F(PtyLine, WritesAndReadsBytesBothWays) {
  port_->write("S0004817302651B0\r");
  EXPECT_EQ(read_master(17), "S0004817302651B0\r");

  const std::string reply = "T0001\rA01 data\r";  // CR stays CR: no input mapping
  ASSERT_EQ(::write(master_, reply.data(), reply.size()), static_cast<ssize_t>(reply.size()));
  EXPECT_EQ(read_port(reply.size()), reply);
}

TEST_F(PtyLine, ReadNeverWaits) {
  char buf[16];
  const double start = monotonic_seconds();
  EXPECT_EQ(port_->read(buf, sizeof buf), 0u);
  EXPECT_FALSE(port_->wait_readable(0));
  EXPECT_LT(monotonic_seconds() - start, 0.05);
}

// Raw mode with VMIN 0 and VTIME 0 makes read() give 0 on a silent line, the
// same as at a hang-up: the port must go on working after any number of them.
TEST_F(PtyLine, EmptyReadsLeaveThePortWorking) {
  char buf[16];
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 5; ++i) EXPECT_EQ(port_->read(buf, sizeof buf), 0u);
    EXPECT_FALSE(port_->wait_readable(0.02));
    const std::string command = "ATZ" + std::to_string(round) + "\r";
    port_->write(command);
    EXPECT_EQ(read_master(command.size()), command) << "round " << round;
    const std::string reply = "\r\nOK\r\n";
    ASSERT_EQ(::write(master_, reply.data(), reply.size()), static_cast<ssize_t>(reply.size()));
    EXPECT_EQ(read_port(reply.size()), reply) << "round " << round;
  }
}

TEST_F(PtyLine, SpeedFallBackSets1200) {
  port_->set_baud(1200);
  termios t = slave_settings();
  EXPECT_EQ(::cfgetospeed(&t), B1200);
  port_->set_baud(2400);
  t = slave_settings();
  EXPECT_EQ(::cfgetospeed(&t), B2400);
  EXPECT_THROW(port_->set_baud(1234), RunError);
}

TEST_F(PtyLine, APseudoTerminalHasNoCarrier) {
  // No modem status lines (TIOCMGET fails): carrier reads as absent, as a
  // cable without carrier detect would.
  EXPECT_FALSE(port_->carrier());
}

TEST_F(PtyLine, WaitingOnASilentLineSleepsInPoll) {
  const double cpu_before = testing_cpu::thread_cpu_seconds();
  const double start = monotonic_seconds();
  int woke = 0;
  for (int i = 0; i < 10; ++i) woke += port_->wait_readable(0.1) ? 1 : 0;
  const double elapsed = monotonic_seconds() - start;
  const double cpu = testing_cpu::thread_cpu_seconds() - cpu_before;
  EXPECT_EQ(woke, 0);
  EXPECT_GE(elapsed, 0.99);
  EXPECT_LT(cpu, 0.01 * elapsed) << "cpu " << cpu << " s in " << elapsed << " s";
}

TEST_F(PtyLine, FarEndGoneReadsAsNoCarrierAndWaitsStillSleep) {
  ::close(master_);
  master_ = -1;
  EXPECT_FALSE(port_->carrier());
  port_->wait_readable(0.1);  // may wake once to say the line changed
  char buf[8];
  EXPECT_EQ(port_->read(buf, sizeof buf), 0u);
  const double start = monotonic_seconds();
  EXPECT_FALSE(port_->wait_readable(0.2));
  EXPECT_GE(monotonic_seconds() - start, 0.19);
  port_->write("C43\r");  // dropped, no failure
  EXPECT_FALSE(port_->carrier());
}

TEST(TermiosOpen, EveryFailureIsDeviceUnavailable) {
  char file_template[] = "/tmp/kv_serial_XXXXXX";
  const int fd = ::mkstemp(file_template);
  ASSERT_GE(fd, 0);
  ::close(fd);
  for (const std::string& path :
       {std::string("/nonexistent/ttyS9"), std::string(file_template), std::string("/dev/null"), std::string("")}) {
    try {
      open_termios_port(path);
      ADD_FAILURE() << path << " opened";
    } catch (const RunError& e) {
      EXPECT_EQ(e.number(), 68) << path;
    }
  }
  ::unlink(file_template);
}

}  // namespace
}  // namespace kv::platform
