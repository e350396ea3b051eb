// Two programs never drive one port: while the port is held (here by the
// test itself, as a first poller would), the poller program fails at once,
// hands on with poll result "N" and says on standard error who holds what.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>

#include "frame/block_file.h"
#include "platform/serial/serial.h"
#include "support/fake_env.h"
#include "support/loopback_server.h"
#include "support/run_process.h"

namespace kv {
namespace {

using ::testing::HasSubstr;
using testing::LoopbackServer;

class HeldPort : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {"kv0pncr3", "kv0000"})
      if (access(testing::bin_path(program).c_str(), X_OK) != 0) GTEST_SKIP() << program << " not built";
    block.run_state = 2;
    block.store_number = 1;
    block.store_table[1][1] = "1";
    block.store_table[1][6] = "DIRECT";
    block.store_table[1][7] = "001";
    block.data_dir = fake.dir();
    block.program_dir = std::string(KV_BIN_DIR) + "/";
    block.next_program = "KV0000";
    save_block(*fake.env.fs, fake.path("KVBLOCK"), block);
  }

  // The poller on `com1`; the seconds it took.
  double poll(const std::string& com1) {
    const auto start = std::chrono::steady_clock::now();
    result = testing::run_process(
        {testing::bin_path("kv0pncr3")}, fake.dir(),
        {{"KV_BLOCK", fake.path("KVBLOCK")}, {"KV_COM1", com1}, {"KV_KEYS", ""}, {"KV_LOCK_DIR", fake.dir()}}, 30);
    block = load_block(*fake.env.fs, fake.path("KVBLOCK"));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  testing::FakeEnv fake;
  Block block;
  testing::ProcessResult result;
};

// The poller waits 3 seconds before it opens the port; the refusal itself
// costs no time.
constexpr double kAtOnce = 3.0 + 3.0;  // room for a loaded machine

TEST_F(HeldPort, ALocalDeviceInUseFailsAtOnce) {
  int master = -1, slave = -1;
  char name[256] = {};
  ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
  const std::string path = name;
  {
    auto held = platform::open_serial_setting(path);
    EXPECT_LT(poll(path + ",nocd"), kAtOnce);
  }
  ::close(slave);
  ::close(master);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(block.poll_result, "N");
  EXPECT_THAT(result.err, HasSubstr("kv0pncr3: store 1: error 68 at line 160: port 1 (KV_COM1=" + path +
                                    ",nocd): " + path + ": in use by another program"));
  EXPECT_FALSE(fake.has_file("KVDCOMX"));  // error 68: no completion lines
}

TEST_F(HeldPort, ANetworkPortInUseFailsAtOnceNamingTheHolder) {
  LoopbackServer server([](int fd) {
    std::string seen;
    LoopbackServer::receive_until(fd, seen, std::string("\xFF\xFB\x2C"), 2);
    LoopbackServer::send_all(fd, std::string("\xFF\xFD\x2C\xFF\xFA\x2C\x6B\xB0\xFF\xF0", 10));
    LoopbackServer::receive_for(fd, 8);
  });
  auto held = platform::open_serial_setting(server.url(), fake.dir());
  EXPECT_LT(poll(server.url()), kAtOnce);
  held.reset();
  EXPECT_EQ(block.poll_result, "N");
  EXPECT_THAT(result.err, HasSubstr("network serial port 127.0.0.1:" + std::to_string(server.port()) +
                                    ": in use by another program (process " + std::to_string(::getpid()) + ")"));
}

}  // namespace
}  // namespace kv
