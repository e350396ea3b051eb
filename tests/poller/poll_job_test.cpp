// Whole calls of the poller in-process: the register dialogue against the
// simulated register, the files, the log, the marks and the hand-off.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "poll_fixture.h"
#include "poller/poll_screen.h"

namespace kv::poller {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class Poll : public PollFixture {};

// A store's flag text of 60 characters with "X" at these positions.
std::string marked(std::initializer_list<int> positions) {
  std::string flags(60, '0');
  for (int p : positions) flags[static_cast<std::size_t>(p - 1)] = 'X';
  return flags;
}

TEST_F(Poll, CleanDirectCall) {
  add_table(0, 30);
  add_table(16, 300);  // three blocks of 120 bytes
  add_table(20, 50);
  write_index();
  set_poll_list({{16, 16}, {17, 20}});

  EXPECT_EQ(run(), 0);

  EXPECT_TRUE(std::regex_match(log_lines()[0], std::regex("Store: 001 Date: 01-04-1988 Time: 10:00:0[0-9] Call #: 1")));
  EXPECT_THAT(log_lines(),
              ElementsAre(::testing::_, "    Direct Connect  - Timer: # ", "    Logon Successful - Timer: # ",
                          "    Tables to poll:  16  20  ", "    Polling Table 016 - Timer: # ",
                          "    Table Received: 016 - Timer: # ", "    Polling Table 020 - Timer: # ",
                          "    Table Received: 020 - Timer: # ", "    Polling Table 000 - Timer: # ",
                          "    Table Received: 000 - Timer: # ", kSuccess));
  EXPECT_EQ(fake.read_file("DAT016.001"), table_hex(16, 300));
  EXPECT_EQ(fake.read_file("DAT020.001"), table_hex(20, 50));
  EXPECT_EQ(fake.read_file("DAT000.001"), table_hex(0, 30));
  EXPECT_EQ(block.poll_result, "Y");
  EXPECT_EQ(flags(), marked({16, 17, kTableZeroFlag}));
  EXPECT_EQ(block.store_ext, "");
  ASSERT_EQ(fake.launcher.calls.size(), 1u);
  EXPECT_EQ(fake.launcher.calls[0].name, "KV0DQUE");
  // Logon, then per table: enquiry, request, one acknowledge per block; the
  // logoff's enquiry and the quit.
  EXPECT_EQ(wire().rfind(wire::framed(wire::logon_body("4817302651")), 0), 0u);
  EXPECT_THAT(wire(), HasSubstr("C43\rE0003431100000012C202020BD\rH48\rH48\rH48\r"));
  EXPECT_EQ(wire().substr(wire().size() - 8), "C43\rQ51\r");
  EXPECT_TRUE(ports->line().closed());
  EXPECT_FALSE(event("end-of-day performed"));
}

TEST_F(Poll, ScreenShowsTheBannerBoxAndProgress) {
  add_table(16, 10);
  write_index();
  set_poll_list({{16, 16}});
  run();
  EXPECT_EQ(fake.row(1), std::string(20, ' ') + std::string(kBannerTitle.substr(0, 34)));
  EXPECT_EQ(
      fake.row(6), "     \u2554" + [] {
        std::string bars;
        for (int i = 0; i < 65; ++i) bars += "\u2550";
        return bars;
      }() + "\u2557");
  EXPECT_EQ(fake.screen.row_text(9).substr(7, 24), "* ID EXCHANGE COMPLETE *");
  EXPECT_THAT(fake.row(9), HasSubstr("2400 Baud"));
  EXPECT_THAT(fake.row(10), HasSubstr("Tables to poll: 16 "));
  EXPECT_THAT(fake.row(11), HasSubstr("** End-of-Day will NOT be performed. **"));
  EXPECT_THAT(fake.row(12), HasSubstr("Current file: 016"));
  // Shown as each block arrives, before it is counted.
  EXPECT_THAT(fake.row(12), HasSubstr("Blocks:   0   NAKs:   0"));
}

TEST_F(Poll, DialledCallThroughTheModem) {
  options.mode = regsim::LineMode::Modem;
  row()[6] = "5551234";
  add_table(16, 40);
  write_index();
  set_poll_list({{16, 16}, {17, 99}});

  run();
  const auto lines = log_lines();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[1], "    Dialing 5551234  - Timer: # ");
  EXPECT_EQ(lines[2], "    Dial Successful -connected to Modem - Timer: # ");
  EXPECT_TRUE(log_has("    Tables to poll:  16  99  "));
  EXPECT_TRUE(log_has("    End-of-Day requested - Timer # "));
  EXPECT_EQ(last_log_line(), kSuccess);
  EXPECT_TRUE(event("end-of-day performed"));
  EXPECT_THAT(wire(), HasSubstr("ATZ\rATS7=55\rATQ1TD5551234\r"));
  EXPECT_THAT(wire(), HasSubstr("E0005B202020202020202020BE\r"));
  EXPECT_THAT(fake.row(8), HasSubstr("Connection Established"));
  EXPECT_THAT(fake.row(11), HasSubstr("** End-of-Day will be performed. **"));
}

TEST_F(Poll, LogLinesKeepTheirExactSpacing) {
  add_table(16, 10);
  write_index();
  set_poll_list({{16, 16}});
  run();
  const std::string log = comm_log();
  EXPECT_TRUE(std::regex_search(log, std::regex("\r\n    Direct Connect  - Timer: 0 \r\n")));
  EXPECT_TRUE(std::regex_search(log, std::regex("\r\n    Logon Successful - Timer:  [0-9.]+(E-[0-9]+)? \r\n")));
  EXPECT_TRUE(std::regex_search(log, std::regex("\r\n    Polling Table 016 - Timer:  [0-9.]+ \r\n")));
  EXPECT_TRUE(std::regex_search(
      log,
      std::regex("\r\n    Poll Completed - Status: Successful!!! - Timer: [0-9.]+  \\( [0-9.]+  minutes\\)\r\n$")));
}

TEST_F(Poll, NewIndexIsBuiltFromTheHeaders) {
  add_table(0, 20, 4);
  add_table(16, 64, 8);
  set_poll_list({{2, 16}});
  fake.write_file("KVDINDX.001", std::string(127, ' '));  // too short: rebuilt

  run();
  const std::string index = fake.read_file("KVDINDX.001");
  ASSERT_EQ(index.size(), 81u * storefiles::kIndexRecordLength);
  EXPECT_EQ(index.substr(0, 33), "  0    5   0   0   0    4    40\n\r");
  EXPECT_EQ(index.substr(16 * 33, 33), " 16    8   0   0   0    8    84\n\r");
  EXPECT_EQ(index.substr(5 * 33, 33), "  5    0   0   0   0    0     0\n\r");  // error reply
  const std::string log = comm_log();
  // The first header line continues the open "Tables to poll" line; the
  // listed tables follow the last one.
  EXPECT_THAT(
      log,
      HasSubstr("    Tables to poll:     Header Received:  0  Status: D :   0    5   0   0   0    4    40\n\r\r\n"));
  EXPECT_THAT(log, HasSubstr("    Header Received:  5  Status: P :   5    0   0   0   0    0     0\n\r\r\n"));
  EXPECT_THAT(log,
              HasSubstr("    Header Received:  80  Status: P :  80    0   0   0   0    0     0\n\r\r\n 0  16  \r\n"));
  EXPECT_EQ(fake.read_file("DAT000.001"), table_hex(0, 20));
  EXPECT_EQ(fake.read_file("DAT016.001"), table_hex(16, 64));
  EXPECT_EQ(flags(), marked({2, kTableZeroFlag}));
  EXPECT_EQ(last_log_line(), kSuccess);
}

TEST_F(Poll, WholeIndexIsUsedAsItIs) {
  add_table(16, 64, 8);
  write_index();
  const std::string index = fake.read_file("KVDINDX.001");
  set_poll_list({{16, 16}});
  run();
  EXPECT_EQ(fake.read_file("KVDINDX.001"), index);
  EXPECT_EQ(log_count("    Header Received"), 0);
  EXPECT_EQ(fake.read_file("DAT016.001"), table_hex(16, 64));
}

// An index that is not the 81 records the poller writes is built anew from
// the headers: trusted, it skipped every table as empty ("Successful!!!"
// with nothing fetched) or asked for a length no header gave.
struct BadIndex {
  const char* name;
  void (*spoil)(std::string& index);
};

class PollRebuildsIndex : public PollFixture, public ::testing::WithParamInterface<BadIndex> {};

TEST_P(PollRebuildsIndex, AndFetchesTheTable) {
  add_table(16, 64, 8);
  write_index();
  const std::string good = fake.read_file("KVDINDX.001");
  std::string index = good;
  GetParam().spoil(index);
  fake.write_file("KVDINDX.001", index);
  set_poll_list({{16, 16}});
  run();
  EXPECT_EQ(log_count("    Header Received"), 80);  // header 0 continues the "Tables to poll" line
  EXPECT_EQ(fake.read_file("KVDINDX.001").substr(0, good.size()), good);
  EXPECT_EQ(fake.read_file("DAT016.001"), table_hex(16, 64));
  EXPECT_EQ(last_log_line(), kSuccess);
}

INSTANTIATE_TEST_SUITE_P(
    Indexes, PollRebuildsIndex,
    ::testing::Values(BadIndex{"CutShort", [](std::string& i) { i.resize(17 * 33); }},
                      BadIndex{"LastRecordCutShort", [](std::string& i) { i.pop_back(); }},
                      BadIndex{"ByteCountBeyondAnyFloat", [](std::string& i) { i.replace(16 * 33 + 25, 6, "  9e99"); }},
                      BadIndex{"ByteCountBeyond16Bits", [](std::string& i) { i.replace(16 * 33 + 25, 6, "999999"); }},
                      BadIndex{"FieldWithLetters", [](std::string& i) { i.replace(3 * 33 + 3, 5, "  1x2"); }},
                      BadIndex{"BlankField", [](std::string& i) { i.replace(40 * 33 + 8, 4, "    "); }},
                      BadIndex{"NoLineEnd", [](std::string& i) { i[80 * 33 + 31] = ' '; }}),
    [](const ::testing::TestParamInfo<BadIndex>& info) { return std::string(info.param.name); });

TEST_F(Poll, TableNumbersOutsideTheIndexHaveNoBytes) {
  add_table(16, 20);
  write_index();
  set_poll_list({{16, -3}, {17, 81}, {18, 16}});
  run();
  EXPECT_TRUE(log_has("    Skipping Table -3 , 0 bytes indicated by header - Timer # "));
  EXPECT_TRUE(log_has("    Skipping Table  81 , 0 bytes indicated by header - Timer # "));
  EXPECT_EQ(fake.read_file("DAT016.001"), table_hex(16, 20));
  EXPECT_EQ(last_log_line(), kSuccess);
}

TEST_F(Poll, HeaderWithBadChecksumIsAskedForAgain) {
  add_table(16, 64, 8);
  fault("corrupt-header", "16:2");
  set_poll_list({{16, 16}});
  run();
  EXPECT_EQ(fake.read_file("KVDINDX.001").substr(16 * 33, 33), " 16    8   0   0   0    8    84\n\r");
  std::size_t requests = 0;
  for (std::size_t at = 0; (at = wire().find(wire::framed(wire::header_request_body(16)), at)) != std::string::npos;
       ++at)
    ++requests;
  EXPECT_EQ(requests, 3u);
  EXPECT_EQ(last_log_line(), kSuccess);
}

TEST_F(Poll, SecondCallSkipsWhatTheFirstReceived) {
  add_table(16, 20);
  add_table(17, 20);
  write_index();
  set_poll_list({{16, 16}, {17, 17}});
  row()[1] = "2";
  block.polled_flags[1] = marked({16});
  fake.write_file("DAT016.001", "EARLIER");

  run();
  EXPECT_TRUE(log_has("    Skipping Table 016; Already polled - Timer: # "));
  EXPECT_EQ(fake.read_file("DAT016.001"), "EARLIER");
  EXPECT_EQ(fake.read_file("DAT017.001"), table_hex(17, 20));
  EXPECT_EQ(flags(), marked({16, 17}));  // table 0 after the list has no bytes
  EXPECT_EQ(last_log_line(), kSuccess);
}

// The first call of the day builds the index (its list starts at entry 1)
// and fails after table 5; the second does not build it (its list starts at
// entry 16). Each table keeps its flag, so the second call fetches what the
// first did not, table 16 among them.
TEST_F(Poll, SecondCallAfterAnIndexBuildFetchesWhatTheFirstDidNot) {
  const std::vector<int> tables = {5, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 24};
  std::map<int, int> list;
  for (std::size_t i = 0; i < tables.size(); ++i) {
    add_table(tables[i], 30);
    list[16 + static_cast<int>(i)] = tables[i];
  }
  set_poll_list(list);
  block.labour_option = "Y";
  fault("error-block", "16:30");
  run();
  ASSERT_EQ(block.poll_result, "N");
  ASSERT_TRUE(log_has("    Table Received: 005 - Timer: # "));

  options.faults.clear();
  settings.faults.clear();
  row()[1] = "2";
  fake.write_file("KVDCOMX", "");
  run();
  EXPECT_TRUE(log_has("    Skipping Table 005; Already polled - Timer: # "));
  EXPECT_FALSE(log_has("    Skipping Table 016; Already polled - Timer: # "));
  EXPECT_EQ(fake.read_file("DAT016.001"), table_hex(16, 30));
  EXPECT_EQ(fake.read_file("DAT024.001"), table_hex(24, 30));
  EXPECT_EQ(block.poll_result, "Y");
  EXPECT_EQ(last_log_line(), kSuccess);
}

TEST_F(Poll, FirstCallOfTheDayClearsTheMarks) {
  add_table(16, 20);
  write_index();
  set_poll_list({{16, 16}});
  block.polled_flags[1] = std::string(60, 'X');
  run();
  EXPECT_EQ(log_count("    Skipping Table 016"), 0);
  EXPECT_EQ(flags(), marked({16}));
}

TEST_F(Poll, TableWithoutBytesIsSkipped) {
  add_table(16, 20);
  write_index();  // no table 17 in the register: byte count 0
  set_poll_list({{16, 16}, {17, 17}});
  fake.write_file("DAT017.001", "OLD");
  run();
  EXPECT_TRUE(log_has("    Skipping Table  17 , 0 bytes indicated by header - Timer # "));
  EXPECT_EQ(fake.read_file("DAT017.001"), "OLD");
  EXPECT_EQ(flags(), marked({16}));
}

TEST_F(Poll, ShortByteCountAsksForANegativeLength) {
  // The register reports 5 bytes: the request asks for -15 (FFF1).
  add_table(16, 20);
  write_index();
  std::string index = fake.read_file("KVDINDX.001");
  index.replace(16 * 33, 33, index_record_text({16, 0, 0, 0, 0, 0, 5}));
  fake.write_file("KVDINDX.001", index);
  set_poll_list({{16, 16}});
  run();
  EXPECT_THAT(wire(), HasSubstr(wire::framed(wire::table_request_body(16, 0, -15))));
  EXPECT_THAT(wire(), HasSubstr("E0003431100000FFF1202020"));
}

TEST_F(Poll, Table34GoesToItsOwnFileName) {
  add_table(34, 20);
  write_index();
  block.labour_option = "Y";
  set_poll_list({{34, 34}});
  run();
  EXPECT_EQ(fake.read_file("DATP034.001"), table_hex(34, 20));
  EXPECT_FALSE(fake.has_file("DAT034.001"));
}

TEST_F(Poll, LabourPositionsNeedTheLabourOption) {
  add_table(31, 20);
  write_index();
  set_poll_list({{31, 31}});
  run();
  EXPECT_FALSE(fake.has_file("DAT031.001"));
  EXPECT_TRUE(log_has("    Tables to poll:  "));
}

// A call whose list names no table fetches nothing and would report a day
// it never received: a set-up fault, with its cause in the log and the
// diagnostics. It logs off and never asks for the end-of-day.
struct EmptyList {
  const char* name;
  std::map<int, int> entries;
  bool labour;
  const char* cause;
};

class EmptyLists : public PollFixture, public ::testing::WithParamInterface<EmptyList> {};

TEST_P(EmptyLists, AreASetUpFault) {
  add_table(5, 20);
  add_table(16, 20);
  write_index();
  set_poll_list(GetParam().entries);
  if (GetParam().labour) block.labour_option = "Y";
  run();
  EXPECT_EQ(log_count("    Polling Table"), 0);
  EXPECT_TRUE(log_has(std::string("    No tables to poll: ") + GetParam().cause + " - Timer: # ")) << comm_log();
  EXPECT_EQ(wire().substr(wire().size() - 8), "C43\rQ51\r");
  EXPECT_FALSE(event("end-of-day performed"));
  EXPECT_EQ(block.poll_result, "N");
  EXPECT_EQ(last_log_line(), kFailure);
  ASSERT_EQ(fake.diagnostics.failures.size(), 1u);
  EXPECT_THAT(fake.diagnostics.failures[0], HasSubstr(GetParam().cause));
}

INSTANTIATE_TEST_SUITE_P(
    Poll, EmptyLists,
    ::testing::Values(
        EmptyList{"KeptInEntries1To5",
                  {{1, 5}, {2, 16}, {3, 25}, {4, 31}, {5, 60}},
                  true,
                  "the poll list has no tables from entry 16 on; entries 1-15 are fetched only when the table index "
                  "is built"},
        EmptyList{"Nothing", {}, false, "the poll list has no tables in entries 16-30"},
        EmptyList{"OnlyTheEndOfDay", {{16, 99}}, true, "the poll list has no tables from entry 16 on"},
        EmptyList{"LabourTablesWithoutTheOption",
                  {{31, 31}},
                  false,
                  "the poll list has no tables in entries 16-30; entries 31-34 are fetched only with the labour "
                  "option Y"}),
    [](const auto& info) { return std::string(info.param.name); });

// Flags hold the poll day they were written for. A call trusts only marks
// of its own poll day: a call cut off by a kill or a power cut never wrote
// its block back, and the block still holds an earlier day's marks.
struct EarlierMarks {
  const char* name;
  std::string flags;
  bool trusted;
};

std::string stamped(std::string flags, const std::string& day) {
  flags.replace(40, 8, day);
  return flags;
}

class EarlierFlags : public PollFixture, public ::testing::WithParamInterface<EarlierMarks> {};

TEST_P(EarlierFlags, AreTrustedOnlyForTheirOwnPollDay) {
  add_table(16, 20);
  add_table(17, 20);
  write_index();
  set_poll_list({{16, 16}, {17, 17}});
  block.poll_date = "0104";
  block.year_text = "1988";
  row()[1] = "2";
  block.polled_flags[1] = GetParam().flags;
  fake.write_file("DAT016.001", "EARLIER");
  run();
  EXPECT_EQ(block.poll_result, "Y");
  EXPECT_EQ(log_has("    Skipping Table 016; Already polled - Timer: # "), GetParam().trusted);
  EXPECT_EQ(fake.read_file("DAT016.001"), GetParam().trusted ? "EARLIER" : table_hex(16, 20));
  EXPECT_EQ(flags(), stamped(marked({16, 17}), "19880104"));
  EXPECT_EQ(fake.diagnostics.notices.size(), GetParam().trusted ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Poll, EarlierFlags,
                         ::testing::Values(EarlierMarks{"OfThisPollDay", stamped(marked({16}), "19880104"), true},
                                           EarlierMarks{"OfThePollDayBefore", stamped(marked({16}), "19880103"), false},
                                           EarlierMarks{"OfAPollerThatKeptNoDay", marked({16}), false},
                                           EarlierMarks{"AllMarked", std::string(60, 'X'), false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first call of a poll day writes the day into the flags it clears, so
// that the second call of the same day can trust them.
TEST_F(Poll, FirstCallStampsItsPollDay) {
  add_table(16, 20);
  write_index();
  set_poll_list({{16, 16}});
  block.poll_date = "0104";
  block.year_text = "1988";
  block.polled_flags[1] = stamped(std::string(60, 'X'), "19880104");
  run();
  EXPECT_EQ(log_count("    Skipping Table 016"), 0);
  EXPECT_EQ(flags(), stamped(marked({16}), "19880104"));
}

TEST_F(Poll, LogonFallsBackTo1200Baud) {
  fault("no-answer-2400");
  add_table(16, 20);
  write_index();
  set_poll_list({{16, 16}});
  run();
  EXPECT_EQ(ports->line().bauds(), std::vector<int>{1200});
  EXPECT_THAT(fake.row(9), HasSubstr("1200 Baud"));
  std::size_t logons = 0;
  for (std::size_t at = 0; (at = wire().find("S000", at)) != std::string::npos; ++at) ++logons;
  EXPECT_EQ(logons, 7u);  // six at 2400 baud, the seventh at 1200 answered
  EXPECT_EQ(block.poll_result, "Y");
  EXPECT_EQ(fake.read_file("DAT016.001"), table_hex(16, 20));
}

TEST_F(Poll, SerialPortTwoAndItsOptions) {
  add_table(16, 20);
  write_index();
  set_poll_list({{16, 16}});
  block.serial_port = "3";
  block.serial_options = ",RS,CS0";
  run();
  EXPECT_EQ(ports->opened, std::vector<int>{1});
  EXPECT_EQ(block.serial_port, "1");
  EXPECT_EQ(ports->opened_options, std::vector<std::string>{",RS,CS0"});
  block.serial_port = "2";
  row()[1] = "2";
  run();
  EXPECT_EQ(ports->opened, std::vector<int>{2});
}

// Ways a call recovers: the table is asked for again and arrives whole.
struct Recovery {
  const char* name;
  const char* fault;
  const char* value;
  const char* log_line;  // a line the recovery leaves in the log, or ""
  int requests;          // table requests sent for table 16
};

class PollRecovers : public PollFixture, public ::testing::WithParamInterface<Recovery> {};

TEST_P(PollRecovers, TableArrivesWhole) {
  add_table(16, 600);  // five blocks
  write_index();
  set_poll_list({{16, 16}});
  fault(GetParam().fault, GetParam().value);
  run();
  EXPECT_EQ(fake.read_file("DAT016.001"), table_hex(16, 600));
  EXPECT_EQ(flags()[15], 'X');
  EXPECT_EQ(block.poll_result, "Y");
  EXPECT_EQ(log_count("    Polling Table 016"), GetParam().requests);
  if (*GetParam().log_line) {
    EXPECT_TRUE(log_has(GetParam().log_line)) << comm_log();
  }
  EXPECT_EQ(last_log_line(), kSuccess);
}

INSTANTIATE_TEST_SUITE_P(Faults, PollRecovers,
                         ::testing::Values(
                             // One corrupt block: a negative acknowledge brings it again.
                             Recovery{"CorruptBlock", "corrupt", "16:3", "", 1},
                             // Four negative acknowledges without a good block: asked for again.
                             Recovery{"FourNaks", "corrupt", "16:3:5", "", 2},
                             // A wrong sequence number counts as an error: asked for again.
                             Recovery{"WrongSequence", "sequence", "16:2", "", 2},
                             // Four empty reads while a block is awaited: asked for again.
                             Recovery{"SilentBlock", "block-silence", "16:4", "", 2},
                             // Error blocks up to five: logged, asked for again.
                             Recovery{"ErrorBlocks", "error-block", "16:5",
                                      "    Error Block Rcvd: P01TABLE BUSY7C - Timer: # ", 6},
                             // Three garbled blocks in one table: a noisy line, whose
                             // blocks may come right by chance; a second copy must agree.
                             Recovery{"NoisyLineTakesASecondCopy", "corrupt", "16:1+16:2+16:3", "", 2},
                             // Enquiries answered with junk a few times: resynchronised.
                             Recovery{"JunkEnquiries", "enquiry-junk", "3:3", "", 1}),
                         [](const ::testing::TestParamInfo<Recovery>& info) { return std::string(info.param.name); });

TEST_F(Poll, CorruptBlockCountsANakOnTheScreen) {
  add_table(16, 600);
  write_index();
  set_poll_list({{16, 16}});
  fault("corrupt", "16:3");
  run();
  EXPECT_THAT(wire(), HasSubstr("I49\r"));
  EXPECT_THAT(fake.row(12), HasSubstr("NAKs:   1"));
}

// Every way a call fails: "Unsuccessful.", poll result "N", and no mark for
// a table that did not arrive whole.
struct Failure {
  const char* name;
  void (*set_up)(PollFixture&);
  const char* log_line;  // a line the failure leaves in the log, or ""
  bool logs_off;         // the quit goes out
  std::string marks;     // flag positions 16 and 17: tables 16 and 17
};

class PollFails : public PollFixture, public ::testing::WithParamInterface<Failure> {};

TEST_P(PollFails, EndsUnsuccessfulWithNothingMarkedThatWasNotReceived) {
  add_table(16, 240);  // two blocks
  add_table(17, 600);  // five blocks
  write_index();
  set_poll_list({{16, 16}, {17, 17}});
  GetParam().set_up(*this);

  run();
  EXPECT_EQ(block.poll_result, "N");
  EXPECT_EQ(last_log_line(), kFailure) << comm_log();
  EXPECT_EQ(flags().substr(15, 2), GetParam().marks);
  if (*GetParam().log_line) {
    EXPECT_TRUE(log_has(GetParam().log_line)) << comm_log();
  }
  EXPECT_EQ(wire().find("Q51\r") != std::string::npos, GetParam().logs_off);
  EXPECT_EQ(fake.launcher.calls.size(), 1u);
  if (GetParam().marks[0] == 'X') {
    EXPECT_EQ(fake.read_file("DAT016.001"), table_hex(16, 240));
  }
}

void modem(PollFixture& p) {
  p.options.mode = regsim::LineMode::Modem;
  p.block.store_table[1][6] = "5551234";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PollFails,
    ::testing::Values(
        Failure{"ModemResetUnanswered",
                [](PollFixture& p) {
                  modem(p);
                  p.fault("reset-error", "6");
                },
                "", false, "00"},
        Failure{"NoCarrier",
                [](PollFixture& p) {
                  modem(p);
                  p.fault("no-carrier");
                },
                "", false, "00"},
        Failure{"LogonRefusedAtBothSpeeds", [](PollFixture& p) { p.fake.env.access_code = "1111111111"; },
                "Invalid Logon Message: P00ACCESS DENIED2B", false, "00"},
        Failure{"NoLogonReplyAtEitherSpeed", [](PollFixture& p) { p.fault("silent-register"); }, "", false, "00"},
        Failure{"ResyncCountAboveFive", [](PollFixture& p) { p.fault("enquiry-junk", "100:3"); }, "", false, "00"},
        Failure{"MoreThanFiveErrorBlocks", [](PollFixture& p) { p.fault("error-block", "17:6"); },
                "    Error Block Rcvd: P01TABLE BUSY7C - Timer: # ", false, "X0"},
        Failure{"MoreThanFiveWrongBlocks", [](PollFixture& p) { p.fault("sequence", "17:2:6"); }, "", false, "X0"},
        Failure{"LineBusyForSixDrainReads", [](PollFixture& p) { p.fault("babble", "17:2"); }, "", true, "X0"},
        Failure{"LineDropped", [](PollFixture& p) { p.fault("drop-after-blocks", "4"); },
                "    Line Dropped - Timer: # ", false, "X0"},
        Failure{"EscapePressed", [](PollFixture& p) { p.fake.keys.push_script("{WAIT 12}{ESC}"); }, "", false, "X0"},
        // A header reply that never comes right is asked for again until the
        // call time limit.
        Failure{"CallTimeLimit",
                [](PollFixture& p) {
                  p.fake.write_file("KVDINDX.001", "");
                  p.fault("corrupt-header", "16:1000000");
                },
                "    Max Time Expired", false, "00"},
        // A table that goes on past its length fails the call, which logs off.
        Failure{"TableThatNeverEnds", [](PollFixture& p) { p.fault("no-end", "17"); }, "", true, "X0"}),
    [](const ::testing::TestParamInfo<Failure>& info) { return std::string(info.param.name); });

// A register that never ends a table: the file stops at the length asked
// for and a small margin, and the call ends long before its time limit.
TEST_F(Poll, TableThatNeverEndsStopsNearItsLength) {
  add_table(16, 600);
  write_index();
  set_poll_list({{16, 16}});
  fault("no-end", "16");
  const double start = fake.clock.monotonic();
  run();
  EXPECT_LE(fake.read_file("DAT016.001").size(), 2u * (600 + 256));
  EXPECT_GE(fake.read_file("DAT016.001").size(), 2u * 600);
  EXPECT_LT(fake.clock.monotonic() - start, 120);
  EXPECT_EQ(block.poll_result, "N");
  EXPECT_EQ(flags(), marked({}));
  EXPECT_EQ(last_log_line(), kFailure);
}

TEST_F(Poll, ErrorBlockIsShownOverTheNotice) {
  add_table(16, 20);
  write_index();
  set_poll_list({{16, 16}});
  fault("error-block", "16:1");
  run();
  const std::string error_block = "P01TABLE BUSY" + wire::message_checksum("P01TABLE BUSY");
  EXPECT_EQ(fake.screen.row_text(11).substr(4, error_block.size()), error_block);
}

TEST_F(Poll, PortThatCannotBeOpenedHandsOnAtOnce) {
  write_index();
  set_poll_list({{16, 16}});
  ports = std::make_unique<testing::SimulatedPorts>(fake.clock, options, settings);
  ports->fail_open = true;
  fake.env.serial = ports.get();
  PollerJob job(fake.env, block);
  EXPECT_EQ(run_job(job), 0);
  EXPECT_EQ(block.poll_result, "N");
  ASSERT_EQ(fake.launcher.calls.size(), 1u);
  EXPECT_EQ(fake.launcher.calls[0].name, "KV0DQUE");
  EXPECT_FALSE(fake.has_file("KVDCOMX"));  // no completion lines
}

TEST_F(Poll, OtherRunTimeErrorFailsThePollAtOnce) {
  write_index();
  set_poll_list({{16, 16}});
  row()[7] = "../001";  // a store extension that leaves the data directory
  const double start = fake.clock.monotonic();
  run();
  EXPECT_EQ(block.poll_result, "N");
  EXPECT_EQ(last_log_line(), kFailure);
  EXPECT_LT(fake.clock.monotonic() - start, 10);
  EXPECT_EQ(wire().find("S000"), std::string::npos);
}

// A link planted in place of a table file, the table index or the call's
// log fails the call; nothing goes through it to the file it names.
TEST_F(Poll, ALinkInPlaceOfAStoreFileFailsTheCallAndIsNotWrittenThrough) {
  for (const char* name : {"DAT016.001", "KVDINDX.001", "KVDCOMX"}) {
    SCOPED_TRACE(name);
    add_table(16, 10);
    write_index();
    set_poll_list({{16, 16}});
    fake.write_file("outside", "outside");
    std::remove(fake.path(name).c_str());
    ASSERT_EQ(::symlink(fake.path("outside").c_str(), fake.path(name).c_str()), 0);
    run();
    EXPECT_EQ(block.poll_result, "N");
    EXPECT_EQ(fake.read_file("outside"), "outside");
    std::remove(fake.path(name).c_str());
  }
}

TEST_F(Poll, AFailedCallSaysWhyOnItsDiagnostics) {
  write_index();
  set_poll_list({{16, 16}});
  ports = std::make_unique<testing::SimulatedPorts>(fake.clock, options, settings);
  ports->fail_open = true;
  fake.env.serial = ports.get();
  {
    PollerJob job(fake.env, block);
    run_job(job);
  }
  ASSERT_EQ(fake.diagnostics.failures.size(), 1u);
  EXPECT_NE(fake.diagnostics.failures[0].find("error 68 at line 160"), std::string::npos)
      << fake.diagnostics.failures[0];

  fake.diagnostics.failures.clear();
  row()[7] = "../001";
  run();
  ASSERT_EQ(fake.diagnostics.failures.size(), 1u);
  EXPECT_EQ(fake.diagnostics.failures[0].rfind("poll unsuccessful: store 1", 0), 0u) << fake.diagnostics.failures[0];
}

TEST_F(Poll, FailedHandOffEndsWithStatusOne) {
  add_table(16, 20);
  write_index();
  set_poll_list({{16, 16}});
  fake.launcher.fail_next(2);
  fake.chdir_into();
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(last_log_line(), kSuccess);
  EXPECT_EQ(log_count("    Poll Completed"), 1);
}

TEST_F(Poll, IndexBuildCutShortIsBuiltAgainNextCall) {
  add_table(16, 64, 8);
  set_poll_list({{16, 16}});
  fault("drop-after-blocks", "1");  // the header reply of table 16 is a data block too
  run();
  EXPECT_EQ(block.poll_result, "N");
  EXPECT_LT(fake.read_file("KVDINDX.001").size(), storefiles::kIndexNewBelow);
  EXPECT_EQ(log_count("    Header Received"), 15);  // headers 1-15; 0 is on the "Tables to poll" line
}

// A colour no screen has fails the poll through its error path: the
// completion line and the hand-off, and no line opened.
TEST_F(Poll, ColourOutOfRangeFailsThePollAndHandsOn) {
  for (float colour : {300.0f, 1e30f, -1.0f, 16.0f}) {
    SCOPED_TRACE(colour);
    write_index();
    set_poll_list({{16, 16}});
    block = Block{};
    block.run_state = 2;
    block.store_number = 1;
    row()[1] = "1";
    row()[6] = "DIRECT";
    row()[7] = "001";
    block.data_dir = fake.dir();
    block.next_program = "KV0DQUE";
    fake.launcher.calls.clear();
    fake.write_file("KVDCOMX", "");
    if (colour == 16.0f)
      block.title_bg = colour;
    else
      block.normal_fg = colour;
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(block.poll_result, "N");
    EXPECT_EQ(last_log_line(), kFailure);
    EXPECT_EQ(fake.launcher.calls.size(), 1u);
    EXPECT_TRUE(ports->opened.empty());
  }
}

TEST_F(Poll, StoreNumberOutsideTheTableFailsThePoll) {
  write_index();
  set_poll_list({});
  block.store_number = 40;
  run();
  EXPECT_EQ(block.poll_result, "N");
  EXPECT_EQ(last_log_line(), kFailure);
}

TEST_F(Poll, NotStartedBySuiteTouchesNothing) {
  block.run_state = 1;
  run();
  EXPECT_FALSE(fake.has_file("KVDCOMX"));
  EXPECT_TRUE(ports->opened.empty());
}

}  // namespace
}  // namespace kv::poller
