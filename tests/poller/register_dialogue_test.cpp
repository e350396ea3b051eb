// The register dialogue on a scripted line: what the poller does with a
// register that misbehaves in ways the simulator does not play.
#include "poller/register_dialogue.h"

#include <gtest/gtest.h>

#include "line_fixture.h"
#include "wire/framing.h"

namespace kv::poller {
namespace {

std::string block_a(int sequence, const std::string& data) {
  const std::string seq = (sequence < 10 ? "0" : "") + std::to_string(sequence);
  return wire::framed("A" + seq + std::string(25, '0') + data);
}
std::string block_b(int sequence, const std::string& data, bool corrupt = false) {
  const std::string seq = (sequence < 10 ? "0" : "") + std::to_string(sequence);
  std::string line = wire::framed("B" + seq + "0" + data);
  if (corrupt) line[line.size() - 2] = line[line.size() - 2] == '0' ? '1' : '0';
  return line;
}

class Dialogue : public LineFixture {
 protected:
  Dialogue() { port.set_carrier(true); }
  RegisterDialogue dialogue{line, fake.screen, log, *fake.env.fs, statements, "4817302651"};
};

// After a negative acknowledge the register sends the block after the one
// asked for: the table must not be taken with a gap; it is asked for again
// and arrives whole.
TEST_F(Dialogue, BlockAfterANakThatSkipsAheadIsNotTaken) {
  int requests = 0;
  int acks = 0;
  port.on_write([&](testing::FakeSerialPort& p, std::string_view bytes) {
    const std::string w(bytes);
    if (w == "C43\r") p.feed_after(0.05, "H48\r");
    if (w.rfind("E0003431", 0) == 0) {
      ++requests;
      acks = 0;
      p.feed_after(0.05, block_a(1, "0A0B"));
    }
    if (w == "H48\r") {
      ++acks;
      if (acks == 1) p.feed_after(0.05, block_b(2, "0C0D", requests == 1));  // corrupt in the first request
      if (acks == 2) p.feed_after(0.05, block_b(3, "0E0F"));
      if (acks == 3) p.feed_after(0.05, wire::framed("D04"));
    }
    if (w == "I49\r") p.feed_after(0.05, block_b(3, "0E0F"));  // skips block 2
  });
  dialogue.fetch_table(16, 26, fake.path("DAT016.001"));
  EXPECT_EQ(fake.read_file("DAT016.001"), "0A0B0C0D0E0F");
  EXPECT_EQ(requests, 2);
  EXPECT_EQ(dialogue.nak_count(), 1);
}

TEST_F(Dialogue, BlockSentAgainAfterANakIsTaken) {
  int acks = 0;
  port.on_write([&](testing::FakeSerialPort& p, std::string_view bytes) {
    const std::string w(bytes);
    if (w == "C43\r") p.feed_after(0.05, "H48\r");
    if (w.rfind("E0003431", 0) == 0) p.feed_after(0.05, block_a(1, "0A0B"));
    if (w == "H48\r") {
      ++acks;
      if (acks == 1) p.feed_after(0.05, block_b(2, "0C0D", true));
      if (acks == 2) p.feed_after(0.05, wire::framed("D03"));
    }
    if (w == "I49\r") p.feed_after(0.05, block_b(2, "0C0D"));
  });
  dialogue.fetch_table(16, 24, fake.path("DAT016.001"));
  EXPECT_EQ(fake.read_file("DAT016.001"), "0A0B0C0D");
  EXPECT_EQ(port.written().find("E0003431", port.written().find("E0003431") + 1), std::string::npos);
}

// A table that ends with another length than was asked for is taken only
// when a second copy agrees: characters lost on a noisy line can leave the
// 8-bit checksum right, a register whose table changed its size sends the
// same copy again.
TEST_F(Dialogue, TableOfAnotherLengthIsTakenWhenASecondCopyAgrees) {
  struct Case {
    const char* name;
    std::vector<std::string> copies;  // the data of each request's one block
    int requests;
    std::string taken;
  };
  const Case cases[] = {
      {"lost characters, then whole", {"0A0B", "0A0B0C0D"}, 2, "0A0B0C0D"},
      {"shorter table, the same twice", {"0A0B", "0A0B"}, 2, "0A0B"},
      {"three different copies", {"0A", "0A0B", "0A0B0C", "0A0B"}, 4, "0A0B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int requests = 0;
    port.on_write([&](testing::FakeSerialPort& p, std::string_view bytes) {
      const std::string w(bytes);
      if (w == "C43\r") p.feed_after(0.05, "H48\r");
      if (w.rfind("E0003431", 0) == 0) p.feed_after(0.05, block_a(1, c.copies[static_cast<std::size_t>(requests++)]));
      if (w == "H48\r" && requests > 0) p.feed_after(0.05, wire::framed("D02"));
    });
    dialogue.fetch_table(16, 24, fake.path("DAT016.001"));
    EXPECT_EQ(requests, c.requests);
    EXPECT_EQ(fake.read_file("DAT016.001"), c.taken);
    fake.clock.advance(10);
  }
}

// Block numbers run 01 ... 99, 00, 01.
TEST_F(Dialogue, SequenceNumbersWrapAfter99) {
  int acks = 0;
  std::string expected;
  port.on_write([&](testing::FakeSerialPort& p, std::string_view bytes) {
    const std::string w(bytes);
    if (w == "C43\r") p.feed_after(0.01, "H48\r");
    if (w.rfind("E0003431", 0) == 0) p.feed_after(0.01, block_a(1, "00"));
    if (w == "H48\r") {
      ++acks;
      if (acks < 101)
        p.feed_after(0.01, block_b((acks + 1) % 100, "11"));
      else
        p.feed_after(0.01, wire::framed("D02"));
    }
  });
  dialogue.fetch_table(16, 20 + 101, fake.path("DAT016.001"));
  EXPECT_EQ(
      fake.read_file("DAT016.001"), "00" + [] {
        std::string s;
        for (int i = 0; i < 100; ++i) s += "11";
        return s;
      }());
  EXPECT_EQ(dialogue.block_count(), 101);
}

// The logon reply is taken on its first character alone, with a wrong
// checksum or none: registers answer the logon that way. A reply of another
// type is not a logon, whatever its checksum.
struct LogonReply {
  const char* name;
  std::string reply;
  bool accepted;
};

class LogonReplies : public Dialogue, public ::testing::WithParamInterface<LogonReply> {};

TEST_P(LogonReplies, AreJudgedByTheirFirstCharacter) {
  const std::string logon = wire::framed(wire::logon_body("4817302651"));
  port.on_write([&](testing::FakeSerialPort& p, std::string_view bytes) {
    if (bytes == logon) p.feed_after(0.05, GetParam().reply + "\r");
  });
  int fallbacks = 0;
  if (GetParam().accepted) {
    dialogue.logon(fallbacks);
    EXPECT_EQ(port.written(), logon);  // the first reply logs on
    EXPECT_EQ(comm_log().find("Invalid Logon Message"), std::string::npos);
    EXPECT_NE(comm_log().find("    Logon Successful - Timer: "), std::string::npos);
  } else {
    EXPECT_THROW(dialogue.logon(fallbacks), PollFailure);
    EXPECT_EQ(fallbacks, 2);  // six tries at each speed
    EXPECT_NE(comm_log().find("Invalid Logon Message: " + GetParam().reply + "\r\n"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Dialogue, LogonReplies,
                         ::testing::Values(LogonReply{"WrongChecksum", "T0001ZZ", true},
                                           LogonReply{"NoChecksum", "T", true},
                                           LogonReply{"RightChecksum", "T0001" + wire::message_checksum("T0001"), true},
                                           LogonReply{"Refusal", "P00ACCESS DENIED2B", false},
                                           LogonReply{"AcknowledgeInstead", "H48", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// What the register sends goes into the log as printable text of bounded
// length, however long or raw the line.
TEST_F(Dialogue, PeerBytesReachTheLogPrintableAndBounded) {
  const std::string logon = wire::framed(wire::logon_body("4817302651"));
  port.reply_to(logon, std::string("P\x01\x1B[2J\xFF") + std::string(5000, 'Z') + "\r", 0.05, 0);
  int fallbacks = 0;
  EXPECT_THROW(dialogue.logon(fallbacks), PollFailure);
  const std::string log = comm_log();
  const std::string expected = "Invalid Logon Message: P\\x01\\x1B[2J\\xFF" + std::string(81, 'Z') + "...\r\n";
  ASSERT_EQ(log.substr(0, expected.size()), expected);
  for (char c : log) EXPECT_TRUE(c == '\r' || c == '\n' || (c >= 0x20 && c <= 0x7E));
  int replies = 0;
  for (std::size_t at = 0; (at = log.find("Invalid Logon Message: ", at)) != std::string::npos; ++at) {
    EXPECT_EQ(log.substr(at, expected.size()), expected);
    ++replies;
  }
  EXPECT_EQ(replies, 12);
}

// A data block whose checksum is right but whose data is not pairs of hex
// digits is corrupt all the same: it is asked for again.
TEST_F(Dialogue, BlockWithDataThatIsNotHexIsAskedForAgain) {
  int acks = 0;
  port.on_write([&](testing::FakeSerialPort& p, std::string_view bytes) {
    const std::string w(bytes);
    if (w == "C43\r") p.feed_after(0.05, "H48\r");
    if (w.rfind("E0003431", 0) == 0) p.feed_after(0.05, block_a(1, "0A0B"));
    if (w == "H48\r") {
      ++acks;
      if (acks == 1) p.feed_after(0.05, block_b(2, "0C0G"));
      if (acks == 2) p.feed_after(0.05, wire::framed("D03"));
    }
    if (w == "I49\r") p.feed_after(0.05, block_b(2, "0C0D"));
  });
  dialogue.fetch_table(16, 24, fake.path("DAT016.001"));
  EXPECT_EQ(fake.read_file("DAT016.001"), "0A0B0C0D");
  EXPECT_EQ(dialogue.nak_count(), 1);
}

// A register that never acknowledges the logoff is waited on for 30
// seconds, not for the rest of the call; the quit still goes out and the
// logoff was not clean.
TEST_F(Dialogue, LogoffWaitsABoundedTimeForTheAcknowledge) {
  struct Case {
    const char* name;
    std::string answer;  // to the logoff's enquiry, every half second
  };
  for (const Case& c : {Case{"silent", ""}, Case{"junk", "JUNK\r"}, Case{"H with a bad checksum", "H47\r"}}) {
    SCOPED_TRACE(c.name);
    port.take_written();
    if (!c.answer.empty()) {
      for (int i = 1; i < 200; ++i) port.feed_after(0.5 * i, c.answer);
    }
    const double start = fake.clock.monotonic();
    std::string result = "";
    dialogue.logoff(result);
    EXPECT_EQ(result, "N");
    EXPECT_LT(since(start), 40);
    EXPECT_EQ(port.take_written(), "C43\rQ51\r");
    fake.clock.advance(100);
  }
  port.reply_to("C43\r", "H48\r", 0.05);
  std::string result = "";
  dialogue.logoff(result);
  EXPECT_EQ(result, "Y");
}

// A call whose modem already lowered the speed makes six attempts at 1200
// baud only.
TEST_F(Dialogue, LogonAfterTheModemFellBackTriesSixTimes) {
  int fallbacks = 1;
  EXPECT_THROW(dialogue.logon(fallbacks), PollFailure);
  std::size_t attempts = 0;
  for (std::size_t at = 0; (at = port.written().find("S000", at)) != std::string::npos; ++at) ++attempts;
  EXPECT_EQ(attempts, 6u);
}

}  // namespace
}  // namespace kv::poller
