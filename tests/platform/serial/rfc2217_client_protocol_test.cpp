/*
 * Feeds raw Telnet bytes to the client side of the protocol and checks what it makes of them, with
 * no connection or clock. What the server sends goes in through receive, which sorts it into line
 * data, replies to send back, and the state of the option, speed and carrier. In the byte lists
 * 255 starts a command, 251 to 254 are WILL, WONT, DO and DONT, 250 and 240 enclose a
 * subnegotiation, and 44 is the COM port option. The server's answers use the client's command
 * codes plus 100, so 101 answers 1.
 */
#include "platform/serial/rfc2217_client_protocol.h"

#include <gtest/gtest.h>

namespace kv::platform {
namespace {

// Builds the string byte by byte, because a zero in a plain string literal would end it early when
// converted to std::string.
std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s.push_back(static_cast<char>(b));
  return s;
}

TEST(Rfc2217Client, OpensByOfferingTheComPortOption) {
  EXPECT_EQ(Rfc2217ClientProtocol().opening(), bytes({255, 251, 44}));
}

TEST(Rfc2217Client, LineSettingsAre7E1AtTheGivenSpeedWithAFullModemMask) {
  const std::string expected = bytes({255, 250, 44, 1,  0,   0,   0x09, 0x60, 255, 240,  // 2400 big-endian
                                      255, 250, 44, 2,  7,   255, 240,                   // 7 data bits
                                      255, 250, 44, 3,  3,   255, 240,                   // even parity
                                      255, 250, 44, 4,  1,   255, 240,                   // 1 stop bit
                                      255, 250, 44, 11, 255, 255, 255,  240});           // mask 0xFF, doubled
  EXPECT_EQ(Rfc2217ClientProtocol().line_settings(2400), expected);
  // 1200 is 4 * 256 + 176, hence 0x04 0xB0 after two zero bytes.
  EXPECT_EQ(Rfc2217ClientProtocol().baud_setting(1200), bytes({255, 250, 44, 1, 0, 0, 0x04, 0xB0, 255, 240}));
}

// `agreed` and `refused` concern the COM port option alone; both stay false while the server has
// said nothing about it, whatever else was negotiated.
struct NegotiationCase {
  const char* name;
  std::string from_server;
  std::string reply;
  bool agreed;
  bool refused;
};

class Rfc2217Negotiation : public ::testing::TestWithParam<NegotiationCase> {};

TEST_P(Rfc2217Negotiation, AcceptsBinarySgaAndComPortRefusesTheRest) {
  const NegotiationCase& c = GetParam();
  // opening() is not called here, yet the object counts its offer as made, so a DO for the COM
  // port option gets no reply.
  Rfc2217ClientProtocol p;
  p.receive(c.from_server);
  EXPECT_EQ(p.take_replies(), c.reply);
  EXPECT_EQ(p.agreed(), c.agreed);
  EXPECT_EQ(p.refused(), c.refused);
  // Negotiation must leave nothing behind in the line data, or it would reach the program as if
  // the modem had sent it.
  EXPECT_TRUE(p.received().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Rfc2217Negotiation,
    ::testing::Values(
        NegotiationCase{"ServerWillComPort", bytes({255, 251, 44}), bytes({255, 253, 44}), true, false},
        // The opening already said WILL, so DO needs no answer.
        NegotiationCase{"ServerDoComPort", bytes({255, 253, 44}), "", true, false},
        NegotiationCase{"Binary", bytes({255, 251, 0, 255, 253, 0}), bytes({255, 253, 0, 255, 251, 0}), false, false},
        NegotiationCase{"SuppressGoAhead", bytes({255, 251, 3}), bytes({255, 253, 3}), false, false},
        NegotiationCase{"EchoRefused", bytes({255, 251, 1}), bytes({255, 254, 1}), false, false},
        NegotiationCase{"TerminalTypeRefused", bytes({255, 253, 24}), bytes({255, 252, 24}), false, false},
        NegotiationCase{"AskedTwiceAnsweredOnce", bytes({255, 251, 3, 255, 251, 3}), bytes({255, 253, 3}), false,
                        false},
        NegotiationCase{"ComPortRefused", bytes({255, 254, 44}), "", false, true},
        NegotiationCase{"SubnegotiationMeansAgreed", bytes({255, 250, 44, 107, 0, 255, 240}), "", true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Rfc2217Client, CarrierIsAbsentUntilTheFirstModemStateThenFollowsBit80) {
  Rfc2217ClientProtocol p;
  EXPECT_FALSE(p.modem_state_seen());
  EXPECT_FALSE(p.carrier());
  EXPECT_FALSE(p.take_modem_state_news());

  // Split byte by byte, as a slow connection may deliver it.
  for (int b : {255, 250, 44, 107, 0xB8, 255, 240}) p.receive(std::string(1, static_cast<char>(b)));
  EXPECT_TRUE(p.modem_state_seen());
  EXPECT_TRUE(p.carrier());
  EXPECT_TRUE(p.take_modem_state_news());
  // Taking the news clears it, so each report is announced once; carrier() itself keeps its value.
  EXPECT_FALSE(p.take_modem_state_news());

  p.receive(bytes({255, 250, 44, 107, 0x38, 255, 240}));  // DSR and CTS on, carrier off
  EXPECT_FALSE(p.carrier());
  EXPECT_TRUE(p.take_modem_state_news());
}

TEST(Rfc2217Client, ToleratesOddServerAnswers) {
  Rfc2217ClientProtocol p;
  // The first four bytes are the speed, 9 * 256 + 96 = 2400, and the fifth is ignored.
  p.receive(bytes({255, 250, 44, 101, 0, 0, 9, 96, 0, 255, 240}));  // baud with an extra byte
  EXPECT_EQ(p.reported_baud(), 2400u);
  // Too short to be a speed, so the last good value stays.
  p.receive(bytes({255, 250, 44, 101, 3, 255, 240}));  // a one-byte baud code
  EXPECT_EQ(p.reported_baud(), 2400u);
  // None of these may count as a modem state, end up in the line data or cause a reply.
  p.receive(bytes({255, 250, 44, 102, 7,   0,   255, 240,  // data size with an extra byte
                   255, 250, 44, 111, 255, 255, 255, 240,  // the mask echoed
                   255, 250, 44, 107, 255, 240,            // a modem state without its value
                   255, 250, 44, 255, 240}));              // a bare option
  EXPECT_FALSE(p.modem_state_seen());
  EXPECT_TRUE(p.received().empty());
  EXPECT_TRUE(p.take_replies().empty());
}

TEST(Rfc2217Client, LineDataIsUnescapedBetweenCommands) {
  Rfc2217ClientProtocol p;
  // Of the three 255s in a row, the first two are one data byte and the third starts the
  // subnegotiation. The carriage return after it is line data again.
  p.receive(bytes({'T', 255, 255, 255, 250, 44, 107, 0x80, 255, 240, '\r'}));
  EXPECT_EQ(p.received(), bytes({'T', 255, '\r'}));
  EXPECT_TRUE(p.carrier());
  // The other direction doubles a 255, so the server does not take it for the start of a command.
  EXPECT_EQ(p.data(bytes({'Q', 255})), bytes({'Q', 255, 255}));
}

}  // namespace
}  // namespace kv::platform
