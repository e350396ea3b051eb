/*
 * Feeds a server session raw Telnet bytes without a socket. receive() appends what the client sent
 * to a list of inputs, line data and speed changes in order, and queues the protocol's answers,
 * which take_output() hands over and clears. In the byte lists 255 starts a command, 251 to 254
 * are WILL, WONT, DO and DONT, 250 and 240 enclose a subnegotiation, and 44 is the COM port
 * option.
 */
#include "regsim/rfc2217_server_session.h"

#include <gtest/gtest.h>

#include "platform/serial/rfc2217_client_protocol.h"

namespace kv::regsim {
namespace {

using Kind = Rfc2217ServerSession::Input::Kind;

// Builds the string byte by byte, so zero bytes are kept and values above 127 need no escapes.
std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s.push_back(static_cast<char>(b));
  return s;
}

TEST(Rfc2217Server, AsksForTheOptionAndReportsTheModemStateOnceAgreed) {
  Rfc2217ServerSession s;
  EXPECT_EQ(s.greeting(), bytes({255, 253, 44}));
  std::vector<Rfc2217ServerSession::Input> in;
  s.set_carrier(false);
  EXPECT_EQ(s.take_output(), "");  // nothing before the client takes the option
  s.receive(bytes({255, 251, 44}), in);
  EXPECT_TRUE(s.agreed());
  EXPECT_EQ(s.take_output(), bytes({255, 250, 44, 107, 0x30, 255, 240}));  // DSR, CTS; no carrier
  s.set_carrier(false);
  EXPECT_EQ(s.take_output(), "");  // no change, no report
  s.set_carrier(true);
  // 0xB8 is carrier 0x80, DSR and CTS 0x30, and 0x08 for "carrier changed". When it drops, 0x80
  // goes and the change bit stays: 0x38.
  EXPECT_EQ(s.take_output(), bytes({255, 250, 44, 107, 0xB8, 255, 240}));
  s.set_carrier(false);
  EXPECT_EQ(s.take_output(), bytes({255, 250, 44, 107, 0x38, 255, 240}));
}

TEST(Rfc2217Server, TakesTheLineSettingsInOrderWithTheData) {
  Rfc2217ServerSession s;
  s.greeting();
  std::vector<Rfc2217ServerSession::Input> in;
  platform::Rfc2217ClientProtocol client;
  // Everything arrives in one call, yet yields just four inputs: data size, parity and stop size
  // are kept in the session and make no entry. The client doubles the 255 on the way out, and
  // in[3] must hold it once.
  s.receive(client.opening() + client.line_settings(2400) + "AT" + client.baud_setting(1200) +
                client.data(bytes({'Z', 255, '\r'})),
            in);
  ASSERT_EQ(in.size(), 4u);
  EXPECT_EQ(in[0].kind, Kind::Baud);
  EXPECT_EQ(in[0].baud, 2400);
  EXPECT_EQ(in[1].data, "AT");
  EXPECT_EQ(in[2].kind, Kind::Baud);
  EXPECT_EQ(in[2].baud, 1200);
  EXPECT_EQ(in[3].data, bytes({'Z', 255, '\r'}));
  EXPECT_EQ(s.baud(), 1200);
  EXPECT_EQ(s.data_size(), 7);
  EXPECT_EQ(s.parity(), 3);
  EXPECT_EQ(s.stop_size(), 1);

  // The answers read back through the client: the speed, and the carrier as
  // reported on agreement.
  client.receive(s.take_output());
  EXPECT_EQ(client.reported_baud(), 1200u);
  EXPECT_TRUE(client.modem_state_seen());
  EXPECT_FALSE(client.carrier());
  // The client has nothing left to answer, so the negotiation comes to rest instead of going back
  // and forth.
  EXPECT_TRUE(client.take_replies().empty());
}

TEST(Rfc2217Server, RefusesOptionsBesideBinarySgaAndComPort) {
  Rfc2217ServerSession s;
  s.greeting();
  std::vector<Rfc2217ServerSession::Input> in;
  // Four requests, answered in order: WILL 24 gets DONT, DO 1 gets WONT, WILL 0 gets DO, and DO 3
  // gets WILL.
  s.receive(bytes({255, 251, 24, 255, 253, 1, 255, 251, 0, 255, 253, 3}), in);
  EXPECT_EQ(s.take_output(), bytes({255, 254, 24, 255, 252, 1, 255, 253, 0, 255, 251, 3}));
  EXPECT_TRUE(in.empty());
  EXPECT_FALSE(s.agreed());
}

TEST(Rfc2217Server, ModemStateMaskApplies) {
  Rfc2217ServerSession s;
  s.greeting();
  std::vector<Rfc2217ServerSession::Input> in;
  // The mask comes before the option is agreed and must be remembered. The answer's code is the
  // request's plus 100: 11 becomes 111.
  s.receive(bytes({255, 250, 44, 11, 0x80, 255, 240}), in);
  EXPECT_EQ(s.take_output(), bytes({255, 250, 44, 111, 0x80, 255, 240}));
  // Here the client asks with DO instead of offering with WILL; the session agrees with WILL and
  // reports at once.
  s.receive(bytes({255, 253, 44}), in);
  EXPECT_EQ(s.take_output(), bytes({255, 251, 44, 255, 250, 44, 107, 0x00, 255, 240}));  // DSR, CTS masked
  // Unmasked this would be 0xB8 as above; the mask 0x80 leaves only the carrier bit.
  s.set_carrier(true);
  EXPECT_EQ(s.take_output(), bytes({255, 250, 44, 107, 0x80, 255, 240}));
}

TEST(Rfc2217Server, DoublesIacInLineData) {
  Rfc2217ServerSession s;
  // A lone 255 would read as the start of a command at the client.
  s.send_data(bytes({'A', 255}));
  EXPECT_EQ(s.take_output(), bytes({'A', 255, 255}));
}

}  // namespace
}  // namespace kv::regsim
