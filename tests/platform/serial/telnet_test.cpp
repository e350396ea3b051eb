/*
 * Checks the telnet parser and the encoders that produce what it reads. Wire bytes are fed to a
 * Parser, which appends events to a vector, and describe() turns that vector into one line of text
 * to compare. The parser keeps its state between feeds, so input is tried whole and in pieces. The
 * last test joins both sides by parsing encoded bytes.
 */
#include "platform/serial/telnet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::platform::telnet {
namespace {

std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s.push_back(static_cast<char>(b));
  return s;
}

// Events in a compact text form: "D:hex" data, "WILL 44", "SB 44:hex", ...
std::string describe(const std::vector<Event>& events) {
  static const char* hex = "0123456789abcdef";
  auto as_hex = [](const std::string& s) {
    std::string out;
    // Unsigned, because a negative char would give an index outside the digit table; 255 becomes
    // "ff".
    for (unsigned char c : s) {
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
    return out;
  };
  std::string out;
  for (const Event& e : events) {
    if (!out.empty()) out += " | ";
    switch (e.kind) {
      case Event::Kind::Data:
        out += "D:" + as_hex(e.bytes);
        break;
      case Event::Kind::Will:
        out += "WILL " + std::to_string(e.option);
        break;
      case Event::Kind::Wont:
        out += "WONT " + std::to_string(e.option);
        break;
      case Event::Kind::Do:
        out += "DO " + std::to_string(e.option);
        break;
      case Event::Kind::Dont:
        out += "DONT " + std::to_string(e.option);
        break;
      case Event::Kind::Subnegotiation:
        out += "SB " + std::to_string(e.option) + ":" + as_hex(e.bytes);
        break;
      case Event::Kind::Command:
        out += "CMD " + std::to_string(e.option);
        break;
    }
  }
  return out;
}

struct ParseCase {
  const char* name;
  // A std::string and not a C string, since several cases contain zero bytes.
  std::string wire;
  std::string events;
};

class TelnetParse : public ::testing::TestWithParam<ParseCase> {};

// The same events whether the bytes come at once or one by one (a command
// split across reads is completed by the next read).
TEST_P(TelnetParse, WholeAndByteByByte) {
  const ParseCase& c = GetParam();
  Parser whole;
  std::vector<Event> at_once;
  whole.feed(c.wire, at_once);
  EXPECT_EQ(describe(at_once), c.events);
  EXPECT_FALSE(whole.mid_sequence());

  Parser split;
  std::vector<Event> piecewise;
  // One vector serves all the feeds: a data run can only be joined to the event that an earlier
  // feed left at its end.
  for (char ch : c.wire) split.feed(std::string_view(&ch, 1), piecewise);
  // Data bytes fed one at a time still join into one event per run.
  EXPECT_EQ(describe(piecewise), c.events);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TelnetParse,
    ::testing::Values(
        ParseCase{"PlainData", "H48\r", "D:4834380d"},
        ParseCase{"DoubledIacIsData", bytes({'A', 255, 255, 'B'}), "D:41ff42"},
        ParseCase{"Negotiations", bytes({255, 251, 44, 255, 253, 0, 255, 252, 1, 255, 254, 3}),
                  "WILL 44 | DO 0 | WONT 1 | DONT 3"},
        ParseCase{"OrderKept", bytes({'a', 255, 251, 3, 'b'}), "D:61 | WILL 3 | D:62"},
        ParseCase{"SubnegotiationWithDoubledIac", bytes({255, 250, 44, 111, 255, 255, 255, 240}), "SB 44:6fff"},
        ParseCase{"ModemStateNotification", bytes({255, 250, 44, 107, 0x80, 255, 240, 'x'}), "SB 44:6b80 | D:78"},
        ParseCase{"OtherCommandsPassThrough", bytes({255, 241, 'z', 255, 249}), "CMD 241 | D:7a | CMD 249"},
        ParseCase{"SubnegotiationMissingItsEnd", bytes({255, 250, 44, 107, 0x80, 255, 251, 3}), "SB 44:6b80 | WILL 3"},
        ParseCase{"EmptySubnegotiation", bytes({255, 250, 255, 240}), "SB 0:"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TelnetParser, KnowsWhenItIsMidSequence) {
  Parser p;
  std::vector<Event> out;
  p.feed(bytes({255, 250, 44, 107}), out);
  EXPECT_TRUE(p.mid_sequence());
  EXPECT_TRUE(out.empty());
  // The 255 at the end is undecided: another 255 would make it data, 240 ends the block. So the
  // parser stays mid-sequence and reports nothing until the next byte.
  p.feed(bytes({0x80, 255}), out);
  EXPECT_TRUE(p.mid_sequence());
  p.feed(bytes({240}), out);
  EXPECT_FALSE(p.mid_sequence());
  EXPECT_EQ(describe(out), "SB 44:6b80");
}

TEST(TelnetEncode, DoublesEveryIacInDataAndSubnegotiations) {
  EXPECT_EQ(escape(bytes({'A', 255, 255, 'B'})), bytes({'A', 255, 255, 255, 255, 'B'}));
  EXPECT_EQ(negotiation(kWill, kOptionComPort), bytes({255, 251, 44}));
  // Only the payload is doubled, not the frame: 11, 255 becomes 11, 255, 255 between the opening
  // 255, 250, 44 and the closing 255, 240.
  EXPECT_EQ(subnegotiation(kOptionComPort, bytes({11, 255})), bytes({255, 250, 44, 11, 255, 255, 255, 240}));

  // What the encoder writes, the parser reads back.
  Parser p;
  std::vector<Event> out;
  // The two 255s in the payload travel as four and come back as two. The data after the block
  // becomes an event of its own.
  p.feed(subnegotiation(kOptionComPort, bytes({1, 0, 0, 255, 255})) + escape(bytes({255, 'q'})), out);
  EXPECT_EQ(describe(out), "SB 44:010000ffff | D:ff71");
}

}  // namespace
}  // namespace kv::platform::telnet
