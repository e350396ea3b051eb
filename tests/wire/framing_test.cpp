// The framed messages exactly as they go on the wire, and how register
// lines are read.
#include "wire/framing.h"

#include <gtest/gtest.h>

namespace kv::wire {
namespace {

// The body is what the builders return; the wire form adds two hex digits of checksum and a
// carriage return.
struct WireCase {
  std::string body;
  std::string wire;
};

class FramedMessage : public ::testing::TestWithParam<WireCase> {};

TEST_P(FramedMessage, GoesOnTheWireWithItsChecksumAndCr) { EXPECT_EQ(framed(GetParam().body), GetParam().wire); }

// The checksum can be worked out by hand: C is 0x43, hence C43. The logon body adds up to 744,
// which is 0x2E8, so it ends in E8. In the table request the count 300 appears as 012C.
INSTANTIATE_TEST_SUITE_P(
    Messages, FramedMessage,
    ::testing::Values(WireCase{std::string(kEnquiry), "C43\r"}, WireCase{std::string(kAcknowledge), "H48\r"},
                      WireCase{std::string(kNegativeAcknowledge), "I49\r"}, WireCase{std::string(kContinue), "G47\r"},
                      WireCase{std::string(kQuit), "Q51\r"}, WireCase{logon_body("4817302651"), "S0004817302651E8\r"},
                      WireCase{header_request_body(16), "E000340E1020202020202020C0\r"},
                      WireCase{table_request_body(16, 0, 300), "E0003431100000012C202020BD\r"},
                      // A byte count of 5 asks for -15 bytes: 16-bit two's complement.
                      WireCase{table_request_body(5, 0, 5 - 20), "E0003431050000FFF1202020EE\r"},
                      WireCase{end_of_day_body(), "E0005B202020202020202020BE\r"}));

TEST(Framing, RequestBodiesAreTwentyFourCharacters) {
  EXPECT_EQ(header_request_body(0).size(), 24u);
  EXPECT_EQ(table_request_body(80, 0, 4000).size(), 24u);
  EXPECT_EQ(end_of_day_body().size(), 24u);
  EXPECT_EQ(logon_body("0123456789").size(), 14u);
}

TEST(Framing, ChecksumIsTheLowByteOfTheSum) {
  EXPECT_EQ(message_checksum(""), "00");
  EXPECT_EQ(message_checksum(std::string(3, '\x80')), "80");  // 0x180 -> 80
  // Only the lowest digits asked for are kept, and a negative number comes out in two's
  // complement.
  EXPECT_EQ(hex_digits(0x1234, 2), "34");
  EXPECT_EQ(hex_digits(-1, 4), "FFFF");
}

struct ReplyCase {
  std::string line;
  bool valid;
};

class ReplyValidity : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ReplyValidity, LastTwoCharactersAreTheChecksumOfTheRest) {
  EXPECT_EQ(valid_reply(GetParam().line), GetParam().valid) << GetParam().line;
}

// D, 0 and 2 are 0x44, 0x30 and 0x32, which add up to A6. A lower-case h is 0x68, so 48 does not
// fit it, and 48 alone fails because the sum of nothing is 00.
INSTANTIATE_TEST_SUITE_P(Lines, ReplyValidity,
                         ::testing::Values(ReplyCase{"H48", true}, ReplyCase{"H49", false}, ReplyCase{"48", false},
                                           ReplyCase{"", false}, ReplyCase{"D02A6", true}, ReplyCase{"D02A7", false},
                                           ReplyCase{"h48", false}));

TEST(Framing, BlockDataLeavesOutTheHeadAndTheChecksum) {
  // A first block has 28 characters before its data, the type, two sequence digits and a
  // 25-character header; a continuation has 4. ZZ is no right checksum: these functions cut by
  // position and do not verify.
  const std::string first = "A01" + std::string(25, 'x') + "0A0B" + "ZZ";
  const std::string next = "B020" + std::string("0C") + "ZZ";
  EXPECT_EQ(first_block_data(first) + continuation_block_data(next), "0A0B0C");
  // Lines too short to hold the head give empty data.
  EXPECT_EQ(first_block_data("A01short"), "");
  EXPECT_EQ(continuation_block_data("B01"), "");
  // Unlike the block functions, header_data keeps the last two characters, so its line must come
  // without a checksum.
  EXPECT_EQ(header_data("A01" + std::string(25, 'x') + "0E10"), "0E10");
}

TEST(Framing, SequenceNumberIsCharactersTwoAndThree) {
  EXPECT_EQ(sequence_number("A07xxx"), 7);
  EXPECT_EQ(sequence_number("B00xx"), 0);
  // A line cut after one digit still gives a number, and an empty line has the type zero.
  EXPECT_EQ(sequence_number("B9"), 9);
  EXPECT_EQ(reply_type(""), '\0');
}

// Which register lines are taken as they are: a right checksum, and for a
// data block data that is pairs of hex digits.
TEST(Framing, SoundRepliesAreValidAndCarryTableData) {
  const std::string header(25, '0');
  struct Case {
    std::string line;
    bool sound;
  };
  // Adds the right checksum, so that the body alone decides the result; the one wrong checksum is
  // written out by hand.
  auto line = [](const std::string& body) { return body + message_checksum(body); };
  // Lower-case hex digits are accepted, while an odd digit, a letter past F or a space spoils a
  // block. Lines of type D and P need only their checksum, so TABLE BUSY is sound.
  const Case cases[] = {
      {line("A01" + header + "0A0b"), true},
      {line("B0200C0D"), true},
      {line("B020"), true},  // no data at all
      {line("B0200C0"), false},
      {line("B0200C0G"), false},
      {line("A01" + header + "0A 0"), false},
      {"B0200C0D00", false},  // wrong checksum
      {line("D03"), true},
      {line("P01TABLE BUSY"), true},
  };
  for (const Case& c : cases) EXPECT_EQ(sound_reply(c.line), c.sound) << c.line;
}

}  // namespace
}  // namespace kv::wire
