// The serial layer against a real peer that the suite did not write: the
// poller program polls the simulator through ser2net in the middle, an RFC
// 2217 server towards the poller and an RFC 2217 client towards the
// simulator. Line settings, the speed fall-back and the carrier cross it;
// the table files must come out byte for byte. Skipped when ser2net is not
// installed (scripts/deps.sh installs it).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "frame/block_file.h"
#include "poller/poll_test_files.h"
#include "support/child_process.h"
#include "support/fake_env.h"
#include "support/loopback_server.h"
#include "support/run_process.h"

namespace kv::poller {
namespace {

using ::testing::HasSubstr;

std::string ser2net_path() {
  for (const char* path : {"/usr/sbin/ser2net", "/usr/bin/ser2net"})
    if (access(path, X_OK) == 0) return path;
  return {};
}

struct Ser2netCall {
  const char* name;
  const char* mode;
  std::vector<std::string> faults;
  const char* number;    // store table field 6
  const char* log_line;  // a line the call leaves
  const char* screen;    // and a text on its screen
};

class ThroughSer2net : public ::testing::TestWithParam<Ser2netCall> {
 protected:
  void SetUp() override {
    if (ser2net_path().empty()) GTEST_SKIP() << "ser2net is not installed (Debian package ser2net)";
    for (const char* program : {"kv0pncr3", "regsim"})
      if (access(testing::bin_path(program).c_str(), X_OK) != 0) GTEST_SKIP() << program << " not built";
  }

  testing::FakeEnv fake;
};

TEST_P(ThroughSer2net, FullPollGivesTheRegistersTables) {
  const Ser2netCall& call = GetParam();
  std::filesystem::create_directory(fake.dir() + "tables");
  regsim::RegisterTables tables;
  for (auto [number, bytes] : {std::pair{16, 600}, std::pair{17, 90}}) {
    tables[number] = register_table(number, bytes);
    fake.write_file("tables/table" + std::to_string(number) + ".txt", register_table_file(tables[number]));
  }
  fake.write_file("KVDINDX.001", index_file(tables));
  fake.write_file("KVD055.001", poll_setup_file({{16, 16}, {17, 17}, {18, 99}}));

  std::vector<std::string> sim_options = {"--scale", "50", "--tables", fake.dir() + "tables", "--mode", call.mode};
  for (const auto& fault : call.faults) sim_options.insert(sim_options.end(), {"--fault", fault});
  testing::RegsimProcess sim(fake.dir(), sim_options);
  ASSERT_FALSE(sim.port().empty()) << sim.log();

  const int middle = testing::unused_loopback_port();
  fake.write_file("ser2net.yaml", "%YAML 1.1\n---\nconnection: &middle\n    accepter: telnet(rfc2217),tcp,127.0.0.1," +
                                      std::to_string(middle) + "\n    connector: telnet(rfc2217),tcp,127.0.0.1," +
                                      sim.port() + "\n");
  // -n: stay in the foreground; -u: no UUCP lock files; -P: a pid file of
  // its own instead of the system's.
  testing::ChildProcess ser2net(
      {ser2net_path(), "-n", "-u", "-c", fake.path("ser2net.yaml"), "-P", fake.path("ser2net.pid")},
      fake.path("ser2net.log"));
  ASSERT_TRUE(ser2net.started());
  ASSERT_TRUE(testing::wait_for_loopback_listener(middle, 10)) << ser2net.log();

  Block block;
  block.run_state = 2;
  block.store_number = 1;
  block.store_table[1][1] = "1";
  block.store_table[1][6] = call.number;
  block.store_table[1][7] = "001";
  block.data_dir = fake.dir();
  block.program_dir = std::string(KV_BIN_DIR) + "/";
  block.next_program = "KV0000";
  save_block(*fake.env.fs, fake.path("KVBLOCK"), block);
  const auto result = testing::run_process({testing::bin_path("kv0pncr3")}, fake.dir(),
                                           {{"KV_BLOCK", fake.path("KVBLOCK")},
                                            {"KV_COM1", "rfc2217://127.0.0.1:" + std::to_string(middle)},
                                            {"KV_KEYS", ""},
                                            {"KV_LOCK_DIR", fake.dir()}},
                                           50);
  sim.stop(3);
  ser2net.stop(0);
  block = load_block(*fake.env.fs, fake.path("KVBLOCK"));

  const std::string log = fake.read_file("KVDCOMX");
  EXPECT_EQ(block.poll_result, "Y") << log << result.err << "\nregsim:\n"
                                    << sim.log() << "\nser2net:\n"
                                    << ser2net.log();
  for (int number : {16, 17})
    EXPECT_EQ(fake.read_file("DAT0" + std::to_string(number) + ".001"), tables[number].hex) << "table " << number;
  // Entries 16 and 17; table 0 after the list (position 35): 0 bytes, skipped.
  EXPECT_EQ(block.polled_flags[1].substr(15, 2) + block.polled_flags[1].substr(34, 1), "XX0");
  EXPECT_THAT(log, HasSubstr(call.log_line));
  EXPECT_THAT(result.out, HasSubstr(call.screen));
  EXPECT_THAT(sim.log(), HasSubstr("register: end-of-day performed"));
}

INSTANTIATE_TEST_SUITE_P(
    Calls, ThroughSer2net,
    ::testing::Values(Ser2netCall{"Direct", "direct", {}, "DIRECT", "    Direct Connect  - Timer:", "2400 Baud"},
                      // The logon falls back to 1200 baud: the speed change
                      // crosses ser2net to the simulator's line.
                      Ser2netCall{"DirectAt1200",
                                  "direct",
                                  {"no-answer-2400"},
                                  "DIRECT",
                                  "    Speed lowered to 1200 baud - Timer: ",
                                  "1200 Baud"},
                      // The dial: the carrier coming up crosses ser2net.
                      Ser2netCall{"Dialled",
                                  "modem",
                                  {},
                                  "5551234",
                                  "    Dial Successful -connected to Modem - Timer:",
                                  "Connection Established"}),
    [](const ::testing::TestParamInfo<Ser2netCall>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::poller
