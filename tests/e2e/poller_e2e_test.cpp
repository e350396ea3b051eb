// The poller program against the simulator program over a real network
// serial port (RFC 2217 on loopback): clean calls, the index build, the skip
// rules, the 1200-baud fall-back, ESC and the ways a call fails. The
// simulator paces at a scaled line speed; the poller's own time-outs run in
// real time, so these tests take seconds each (run them with ctest -j).
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "frame/block_file.h"
#include "poller/poll_test_files.h"
#include "support/child_process.h"
#include "support/fake_env.h"
#include "support/run_process.h"

extern char** environ;

namespace kv::poller {
namespace {

using ::testing::HasSubstr;

using testing::RegsimProcess;

// RUSAGE_CHILDREN adds up user and system time of children that have ended and been waited for,
// over the whole life of the test process. One reading means nothing by itself; poll() takes the
// difference of two.
double children_cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A test describes the register with add_table(), write_index() and set_poll_list(), changes the
// block where it needs to, then calls poll(), which runs both programs and fills result, sim_log,
// elapsed, cpu and block. The assertions read those members and the files left in the directory of
// fake.
class PollerProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {"kv0pncr3", "regsim", "kv0000"}) {
      // GTEST_SKIP returns from SetUp and keeps the test body from running. kv0000 is on the list
      // because the block names it as the next program.
      if (access(testing::bin_path(program).c_str(), X_OK) != 0) GTEST_SKIP() << program << " not built";
    }
    block.run_state = 2;
    block.store_number = 1;
    block.store_table[1][1] = "1";
    // DIRECT stands where a telephone number would; tests of a dialled call replace it with
    // 5551234.
    block.store_table[1][6] = "DIRECT";
    block.store_table[1][7] = "001";
    block.data_dir = fake.dir();
    block.program_dir = std::string(KV_BIN_DIR) + "/";
    block.next_program = "KV0000";
    // add_table() writes its files here, and poll() gives the same directory to the simulator as
    // --tables.
    std::filesystem::create_directory(fake.dir() + "tables");
  }

  // The table is kept in memory for write_index() and written out for the simulator, so index and
  // register agree. Call it before write_index(), which sees only the tables added so far.
  void add_table(int number, int bytes, int record_length = 10) {
    tables[number] = register_table(number, bytes, record_length);
    fake.write_file("tables/table" + std::to_string(number) + ".txt", register_table_file(tables[number]));
  }
  // Maps a position in the poll list to a table number. The two usually match, but {18, 99} puts
  // 99, the request for End-of-Day, at entry 18.
  void set_poll_list(const std::map<int, int>& entries) { fake.write_file("KVD055.001", poll_setup_file(entries)); }
  // Leave this call out to make the poller build the index from the register's headers, as the
  // dialled call does.
  void write_index() { fake.write_file("KVDINDX.001", index_file(tables)); }

  // One call: the simulator with `sim_options`, then the poller; the block
  // the poller handed on is read back.
  void poll(const std::vector<std::string>& sim_options, std::map<std::string, std::string> env = {}) {
    std::vector<std::string> options = {"--scale", "50", "--tables", fake.dir() + "tables"};
    options.insert(options.end(), sim_options.begin(), sim_options.end());
    RegsimProcess sim(fake.dir(), options);
    // The port is needed for the KV_COM1 address below. A failed ASSERT ends this helper only, not
    // the test that called it.
    ASSERT_FALSE(sim.port().empty()) << sim.log();
    save_block(*fake.env.fs, fake.path("KVBLOCK"), block);
    // emplace leaves a key that is already there, so values passed in by the test win: the ESC
    // row's KV_KEYS is not replaced by the empty one below.
    env.emplace("KV_BLOCK", fake.path("KVBLOCK"));
    env.emplace("KV_COM1", "rfc2217://127.0.0.1:" + sim.port());
    env.emplace("KV_KEYS", "");
    env.emplace("KV_LOCK_DIR", fake.dir());  // the port's lock file in the test's directory
    const double cpu_before = children_cpu_seconds();
    const auto start = std::chrono::steady_clock::now();
    result = testing::run_process({testing::bin_path("kv0pncr3")}, fake.dir(), env, 170);
    elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Read before the simulator is stopped: a child counts only once it has been waited for, so
    // the simulator's own time stays out of the poller's figure.
    cpu = children_cpu_seconds() - cpu_before;
    sim.stop();
    sim_log = sim.log();
    // From here on the block holds what the poller handed on, not what the test set up;
    // poll_result and polled_flags are checked on this copy.
    block = load_block(*fake.env.fs, fake.path("KVBLOCK"));
  }

  // Timer values differ from run to run, so expected lines carry # in their place.
  std::vector<std::string> log_lines() const { return masked_lines(fake.read_file("KVDCOMX")); }
  bool log_has(const std::string& line) const {
    const auto lines = log_lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  std::string last_log_line() const {
    const auto lines = log_lines();
    // Calling back() on an empty vector is undefined, so a log without lines gives an empty
    // string.
    return lines.empty() ? "" : lines.back();
  }
  // One character per entry for store 1, X for received and 0 for not. Entry n is at index n - 1,
  // so entry 16 is at 15; table 0 has index 34.
  std::string marks() const { return block.polled_flags[1]; }

  testing::FakeEnv fake;
  Block block;
  regsim::RegisterTables tables;
  testing::ProcessResult result;
  double elapsed = 0;
  double cpu = 0;
  std::string sim_log;
};

TEST_F(PollerProcess, CleanDirectCallWithEndOfDay) {
  add_table(16, 300);
  add_table(17, 100);
  write_index();
  set_poll_list({{16, 16}, {17, 17}, {18, 99}});
  poll({"--mode", "direct"});

  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(block.poll_result, "Y");
  EXPECT_EQ(block.store_ext, "");
  // Entries 16 and 17; table 0 after the list (position 35) has no bytes.
  EXPECT_EQ(marks().substr(15, 2) + marks().substr(34, 1), "XX0");
  EXPECT_EQ(fake.read_file("DAT016.001"), table_hex(16, 300));
  EXPECT_EQ(fake.read_file("DAT017.001"), table_hex(17, 100));
  const auto lines = log_lines();
  // Fatal, because lines[0] and lines[1] are read next.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_THAT(lines[0], ::testing::StartsWith("Store: 001 Date: "));
  EXPECT_EQ(lines[1], "    Direct Connect  - Timer: # ");
  EXPECT_TRUE(log_has("    Tables to poll:  16  17  99  "));
  EXPECT_TRUE(log_has("    Table Received: 016 - Timer: # "));
  EXPECT_TRUE(log_has("    Table Received: 017 - Timer: # "));
  EXPECT_TRUE(log_has("    End-of-Day requested - Timer # "));
  EXPECT_EQ(last_log_line(), kPollSucceeded);
  EXPECT_THAT(sim_log, HasSubstr("register: end-of-day performed"));
  EXPECT_THAT(sim_log, HasSubstr("register: quit"));
  // The screen transcript on standard output.
  EXPECT_THAT(result.out, HasSubstr("* ID EXCHANGE COMPLETE *"));
  EXPECT_THAT(result.out, HasSubstr("** End-of-Day will be performed. **"));
  // Waiting on the line cost next to no processor time.
  EXPECT_LT(cpu, 0.02 * elapsed) << cpu << " s of " << elapsed << " s";
}

TEST_F(PollerProcess, DialledCallBuildsANewIndex) {
  add_table(0, 40, 4);
  add_table(16, 100);
  set_poll_list({{16, 16}});
  block.store_table[1][6] = "5551234";
  poll({"--mode", "modem"});

  EXPECT_EQ(block.poll_result, "Y") << fake.read_file("KVDCOMX");
  EXPECT_TRUE(log_has("    Dialing 5551234  - Timer: # "));
  EXPECT_TRUE(log_has("    Dial Successful -connected to Modem - Timer: # "));
  const std::string index = fake.read_file("KVDINDX.001");
  // One row of 33 characters for each table from 0 to 80, so the row of table n starts at n * 33:
  // table 16 at 528. The check is fatal because substr throws when the start is past the end.
  ASSERT_EQ(index.size(), 81u * 33);
  // The second column is the record count and the sixth the record length: 40 bytes in records of
  // 4 make 10 here, and 100 bytes in records of 10 make 10 for table 16.
  EXPECT_EQ(index.substr(0, 33), "  0   10   0   0   0    4    60\n\r");
  EXPECT_EQ(index.substr(16 * 33, 33), " 16   10   0   0   0   10   120\n\r");
  EXPECT_THAT(fake.read_file("KVDCOMX"), HasSubstr("    Tables to poll:     Header Received:  0  Status: D : "));
  // New index: table 0 at entry 1, then the day's table.
  EXPECT_EQ(fake.read_file("DAT000.001"), table_hex(0, 40));
  EXPECT_EQ(fake.read_file("DAT016.001"), table_hex(16, 100));
  EXPECT_EQ(marks().substr(34, 1) + marks().substr(15, 1), "XX");  // table 0, entry 16
}

TEST_F(PollerProcess, SecondCallSkipsReceivedAndEmptyTables) {
  add_table(16, 100);
  add_table(18, 100);
  write_index();  // no table 17 in the register: 0 bytes
  set_poll_list({{16, 16}, {17, 17}, {18, 18}});
  block.store_table[1][1] = "2";
  // 15 + 1 + 44 gives 60 positions, with the X at index 15, which is entry 16.
  block.polled_flags[1] = std::string(15, '0') + "X" + std::string(44, '0');  // entry 16
  // Contents the register would not send, so a table fetched again would show as a changed file.
  fake.write_file("DAT016.001", "FROM THE FIRST CALL");
  poll({"--mode", "direct"});

  EXPECT_TRUE(log_has("    Skipping Table 016; Already polled - Timer: # "));
  EXPECT_TRUE(log_has("    Skipping Table  17 , 0 bytes indicated by header - Timer # "));
  EXPECT_EQ(fake.read_file("DAT016.001"), "FROM THE FIRST CALL");
  EXPECT_EQ(fake.read_file("DAT018.001"), table_hex(18, 100));
  // Table 17 stays unmarked because nothing arrived for it, yet the call still counts as
  // successful.
  EXPECT_EQ(marks().substr(15, 3), "X0X");
  EXPECT_EQ(last_log_line(), kPollSucceeded);
}

TEST_F(PollerProcess, LogonFallsBackTo1200Baud) {
  add_table(16, 20);
  write_index();
  set_poll_list({{16, 16}});
  poll({"--mode", "direct", "--fault", "no-answer-2400"});
  EXPECT_EQ(block.poll_result, "Y");
  EXPECT_THAT(result.out, HasSubstr("1200 Baud"));
  EXPECT_TRUE(log_has("    Logon Successful - Timer: # "));
  EXPECT_EQ(last_log_line(), kPollSucceeded);
  // A call of 30 seconds may use 0.6 seconds of processor time; a loop that spins while waiting
  // would use far more.
  EXPECT_LT(cpu, 0.02 * elapsed) << cpu << " s of " << elapsed << " s";
}

// No simulator is started: the address names port 1 on loopback, where no listener is expected.
// The poller therefore runs directly and not through poll().
TEST_F(PollerProcess, PortThatCannotBeOpenedHandsOnWithoutCompletionLines) {
  save_block(*fake.env.fs, fake.path("KVBLOCK"), block);
  result = testing::run_process({testing::bin_path("kv0pncr3")}, fake.dir(),
                                {{"KV_BLOCK", fake.path("KVBLOCK")}, {"KV_COM1", "rfc2217://127.0.0.1:1"}}, 60);
  block = load_block(*fake.env.fs, fake.path("KVBLOCK"));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(block.poll_result, "N");
  EXPECT_FALSE(fake.has_file("KVDCOMX"));
}

TEST_F(PollerProcess, PortThatCannotBeOpenedSaysWhyOnStandardError) {
  save_block(*fake.env.fs, fake.path("KVBLOCK"), block);
  result = testing::run_process({testing::bin_path("kv0pncr3")}, fake.dir(),
                                {{"KV_BLOCK", fake.path("KVBLOCK")}, {"KV_COM1", "rfc2217://127.0.0.1:1"}}, 60);
  // The exit status does not tell a failed call from a good one; the poll result in the block
  // does.
  EXPECT_EQ(result.status, 0) << "a job's failure still hands control on";
  EXPECT_NE(result.err.find("kv0pncr3: "), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("error 68"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("127.0.0.1:1"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("KV_COM1"), std::string::npos) << "says what to check: " << result.err;
}

// Every way a call fails ends "Unsuccessful.", with poll result "N" and no
// mark for a table that did not arrive whole.
struct FailureRow {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  std::vector<std::string> sim;  // simulator options
  // Added to the poller's environment, and takes precedence over the defaults in poll().
  std::map<std::string, std::string> env;
  const char* log_line;  // a line the failure leaves, or ""
  const char* marks;     // flag positions 16 and 17: tables 16 and 17
  // True puts a telephone number in the block; it has to agree with the --mode given in sim.
  bool modem;
};

class PollerProcessFails : public PollerProcess, public ::testing::WithParamInterface<FailureRow> {};

TEST_P(PollerProcessFails, EndsUnsuccessful) {
  const FailureRow& row = GetParam();
  add_table(16, 100);
  add_table(17, 600);
  write_index();
  set_poll_list({{16, 16}, {17, 17}});
  if (row.modem) block.store_table[1][6] = "5551234";
  poll(row.sim, row.env);

  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(block.poll_result, "N");
  EXPECT_EQ(last_log_line(), kPollFailed) << fake.read_file("KVDCOMX");
  EXPECT_EQ(marks().substr(15, 2), row.marks);
  // An empty log_line means the row has no line of its own to look for.
  if (*row.log_line) {
    EXPECT_TRUE(log_has(row.log_line)) << fake.read_file("KVDCOMX");
  }
  // A mark promises a whole file, even when the call fails later. Only table 16 is compared
  // because no row expects a mark for 17.
  if (row.marks[0] == 'X') {
    EXPECT_EQ(fake.read_file("DAT016.001"), table_hex(16, 100));
  }
}

// Rows with marks 00 fail before table 16 is complete; rows with X0 receive it and fail on 17. In
// error-block=17:6 the count of 6 is the first above the limit of five.
INSTANTIATE_TEST_SUITE_P(
    Rows, PollerProcessFails,
    ::testing::Values(
        FailureRow{
            "ModemResetAnsweredErrorAtBothSpeeds", {"--mode", "modem", "--fault", "reset-error"}, {}, "", "00", true},
        FailureRow{"NoCarrierAfterTheDial", {"--mode", "modem", "--fault", "no-carrier"}, {}, "", "00", true},
        FailureRow{"NoLogonAtEitherSpeed",
                   {"--mode", "direct"},
                   {{"KV_ACCESS_CODE", "1111111111"}},
                   "Invalid Logon Message: P00ACCESS DENIED2B",
                   "00",
                   false},
        FailureRow{"ResyncCountAboveFive", {"--mode", "direct", "--fault", "enquiry-junk=100:3"}, {}, "", "00", false},
        FailureRow{"MoreThanFiveErrorBlocks",
                   {"--mode", "direct", "--fault", "error-block=17:6"},
                   {},
                   "    Error Block Rcvd: P01TABLE BUSY7C - Timer: # ",
                   "X0",
                   false},
        FailureRow{"LineBusyForSixDrainReads", {"--mode", "direct", "--fault", "babble=17:2"}, {}, "", "X0", false},
        FailureRow{"LineDropped",
                   {"--mode", "direct", "--fault", "drop-after-blocks=3"},
                   {},
                   "    Line Dropped - Timer: # ",
                   "X0",
                   false},
        FailureRow{"EscapeWhileWaitingForTheRegister",
                   {"--mode", "direct", "--fault", "block-silence=17:2:9"},
                   {{"KV_KEYS", "{WAIT 18}{ESC}"}},
                   "",
                   "X0",
                   false}),
    [](const ::testing::TestParamInfo<FailureRow>& info) { return std::string(info.param.name); });

// The busy line now falls on the only table in the list. The simulator's log is what shows that
// the quit reached the register although the poll had failed.
TEST_F(PollerProcess, LineBusyForSixDrainReadsStillLogsOff) {
  add_table(16, 600);
  write_index();
  set_poll_list({{16, 16}});
  poll({"--mode", "direct", "--fault", "babble=16:2"});
  EXPECT_EQ(block.poll_result, "N");
  EXPECT_THAT(sim_log, HasSubstr("register: quit"));
  EXPECT_EQ(marks().substr(15, 1), "0");
}

}  // namespace
}  // namespace kv::poller
