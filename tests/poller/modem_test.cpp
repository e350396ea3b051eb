// Dialling through a Hayes modem on a scripted fake port: the commands on
// the wire, the reset's speed fall-back and the ways a dial fails.
#include "poller/modem.h"

#include <gtest/gtest.h>

#include <functional>

#include "line_fixture.h"

namespace kv::poller {
namespace {

// Runs the real dial code on the fixture's fake port. A test scripts the modem's replies first and
// then calls dial_store, which returns or throws only when the whole dial is over; the wire, the
// speeds, the log and the screen are checked after that.
class Dial : public LineFixture {
 protected:
  // A modem that echoes and answers every command "OK"; the dial brings the
  // carrier up after `carrier_seconds`.
  void answering_modem(double carrier_seconds = 10) {
    // The reply holds the echo and then the answer, 0.05 seconds after the command. A last
    // argument of 0 lets the reply serve every time the command comes, where 1 uses it up after
    // one.
    port.reply_to("ATZ\r", "ATZ\r\r\nOK\r\n", 0.05, 0);
    port.reply_to("ATS7=55\r", "ATS7=55\r\r\nOK\r\n", 0.05, 0);
    port.on_write([carrier_seconds](testing::FakeSerialPort& p, std::string_view bytes) {
      // The dial command gets no text back, only a carrier. Matching the start of the bytes leaves
      // the phone number free.
      if (bytes.rfind("ATQ1TD", 0) == 0) p.carrier_after(carrier_seconds, true);
    });
  }
  DialResult dial_store() { return dial(line, fake.screen, log, "5551234", ""); }
};

TEST_F(Dial, ResetCarrierWaitAndToneDial) {
  answering_modem();
  EXPECT_EQ(dial_store().speed_fallbacks, 0);
  // The full text pins the order as well as the commands: reset, carrier wait setting, then the
  // dial, each sent once and ended by a CR.
  EXPECT_EQ(port.written(), "ATZ\rATS7=55\rATQ1TD5551234\r");
  // The list holds speed changes made after the port was opened, so a dial that stays at its first
  // speed leaves it empty.
  EXPECT_TRUE(port.bauds().empty());
  EXPECT_EQ(comm_log(), "    Dialing 5551234  - Timer: 0 \r\n");
  EXPECT_EQ(fake.row(8).substr(7), "Dialing: 5551234                Connection Established");
}

TEST_F(Dial, ResetSuffixFollowsAtz) {
  answering_modem();
  // The standing reply matches "ATZ" with its CR directly behind, so the longer reset command
  // needs a reply of its own.
  port.reply_to("ATZ&F\r", "\r\nOK\r\n", 0.05, 0);
  dial(line, fake.screen, log, "5551234", "&F");
  EXPECT_EQ(port.written().substr(0, 6), "ATZ&F\r");
}

TEST_F(Dial, ResetErrorIsFollowedByABareCr) {
  // This reply is good for one use and is scripted ahead of the standing OK: the first reset gets
  // ERROR and the second gets OK.
  port.reply_to("ATZ\r", "ATZ\r\r\nERROR\r\n", 0.05, 1);
  answering_modem();
  dial_store();
  // Nine characters cover the first reset (4), the bare CR sent after the ERROR (1) and the second
  // reset (4).
  EXPECT_EQ(port.written().substr(0, 9), "ATZ\r\rATZ\r");
}

TEST_F(Dial, ResetUnansweredAt2400IsTriedAgainAt1200) {
  port.on_write([](testing::FakeSerialPort& p, std::string_view bytes) {
    // The modem is silent until the port is at 1200, so the resets at 2400 run into their
    // time-outs.
    if (bytes == "ATZ\r" && p.baud() == 1200) p.feed_after(0.05, "\r\nOK\r\n");
    if (bytes == "ATS7=55\r") p.feed_after(0.05, "\r\nOK\r\n");
    if (bytes.rfind("ATQ1TD", 0) == 0) p.carrier_after(5, true);
  });
  EXPECT_EQ(dial_store().speed_fallbacks, 1);
  EXPECT_EQ(port.bauds(), std::vector<int>{1200});
  // Sixteen characters are four resets of four: three unanswered at 2400 and the one answered at
  // 1200. Silence, unlike ERROR, brings no bare CR between them.
  EXPECT_EQ(port.written().substr(0, 16), "ATZ\rATZ\rATZ\rATZ\r");
}

TEST_F(Dial, ResetErrorAtBothSpeedsFailsAfterSixTries) {
  port.reply_to("ATZ\r", "ATZ\r\r\nERROR\r\n", 0.05, 0);
  EXPECT_THROW(dial_store(), PollFailure);
  std::string six;
  // Three tries at each of two speeds make six, and each ERROR is followed by a bare CR.
  for (int i = 0; i < 6; ++i) six += "ATZ\r\r";
  EXPECT_EQ(port.written(), six);
  EXPECT_EQ(port.bauds(), std::vector<int>{1200});  // left at 1200
}

TEST_F(Dial, CarrierWaitSettingNotAcceptedWithinFiveSecondsFails) {
  port.reply_to("ATZ\r", "\r\nOK\r\n", 0.05, 0);
  port.reply_to("ATS7=55\r", "\r\nERROR\r\n", 0.05, 0);
  const double start = fake.clock.monotonic();
  EXPECT_THROW(dial_store(), PollFailure);
  EXPECT_GT(since(start), 5.0);
  // The upper bound leaves room for one more read of a silent line, which takes three seconds,
  // after the five are over.
  EXPECT_LT(since(start), 8.0);
  // A modem that refused the setting must not be told to dial.
  EXPECT_EQ(port.written().find("ATQ1TD"), std::string::npos);
}

TEST_F(Dial, NoCarrierFiftySecondsAfterTheDialFails) {
  // The carrier would come after a billion seconds, far beyond the 50 second wait, while the other
  // commands still get their OK.
  answering_modem(1e9);
  EXPECT_THROW(dial_store(), PollFailure);
  // The dial command did go out, so the failure comes from the carrier wait and not from an
  // earlier step.
  EXPECT_NE(port.written().find("ATQ1TD5551234\r"), std::string::npos);
}

// Faults the dial got over reach the log, not only the screen.
TEST_F(Dial, RecoveredFaultsAreLogged) {
  // The reset fails with ERROR at 2400 and succeeds at 1200, so one dial meets both faults and
  // still connects.
  port.on_write([](testing::FakeSerialPort& p, std::string_view bytes) {
    if (bytes == "ATZ\r" && p.baud() == 2400) p.feed_after(0.05, "\r\nERROR\r\n");
    if (bytes == "ATZ\r" && p.baud() == 1200) p.feed_after(0.05, "\r\nOK\r\n");
    if (bytes == "ATS7=55\r") p.feed_after(0.05, "\r\nOK\r\n");
    if (bytes.rfind("ATQ1TD", 0) == 0) p.carrier_after(5, true);
  });
  EXPECT_EQ(dial_store().speed_fallbacks, 1);
  const std::string log = comm_log();
  std::size_t errors = 0;
  // Each search starts one past the last hit, so the loop counts every occurrence. Three are
  // expected, one for each try at 2400.
  for (std::size_t at = log.find("    Modem reset answered ERROR - Timer: "); at != std::string::npos;
       at = log.find("    Modem reset answered ERROR - Timer: ", at + 1))
    ++errors;
  EXPECT_EQ(errors, 3u) << log;
  EXPECT_NE(log.find("    Speed lowered to 1200 baud - Timer: "), std::string::npos) << log;
  EXPECT_EQ(log.rfind("    Dialing 5551234  - Timer: 0 \r\n", 0), 0u) << log;  // the fixed line first, unchanged
}

// Each way a dial fails leaves its reason in the log and on the screen.
struct DialFailure {
  const char* name;
  // Sets up the port or the keys for one way to fail; it gets the fixture's own objects.
  std::function<void(testing::FakeSerialPort&, testing::FakeEnv&)> script;
  // The bare reason. The log puts four spaces before it and the timer after it, the screen puts
  // seven spaces before it on row 13.
  const char* reason;
};

class DialFails : public Dial, public ::testing::WithParamInterface<DialFailure> {};

TEST_P(DialFails, SaysWhy) {
  // The script must be in place before the dial, which runs to its end on the fake clock within
  // one call.
  GetParam().script(port, fake);
  EXPECT_THROW(dial_store(), PollFailure);
  const std::string log = comm_log();
  EXPECT_NE(log.find("    " + std::string(GetParam().reason) + " - Timer: "), std::string::npos) << log;
  EXPECT_EQ(fake.row(13), "       " + std::string(GetParam().reason));
}

INSTANTIATE_TEST_SUITE_P(Reasons, DialFails,
                         ::testing::Values(DialFailure{"ResetErrorAtBothSpeeds",
                                                       [](testing::FakeSerialPort& p, testing::FakeEnv&) {
                                                         p.reply_to("ATZ\r", "ATZ\r\r\nERROR\r\n", 0.05, 0);
                                                       },
                                                       "Dial failed: no OK to the modem reset at 2400 or 1200 baud"},
                                           DialFailure{"CarrierWaitSettingRefused",
                                                       [](testing::FakeSerialPort& p, testing::FakeEnv&) {
                                                         p.reply_to("ATZ\r", "\r\nOK\r\n", 0.05, 0);
                                                         p.reply_to("ATS7=55\r", "\r\nERROR\r\n", 0.05, 0);
                                                       },
                                                       "Dial failed: no OK from the modem to ATS7=55 within 5 seconds"},
                                           DialFailure{"NoCarrierAfterTheDial",
                                                       [](testing::FakeSerialPort& p, testing::FakeEnv&) {
                                                         // Both commands are accepted here, but nothing
                                                         // raises the carrier when the dial command is
                                                         // written, so the last wait runs out.
                                                         p.reply_to("ATZ\r", "\r\nOK\r\n", 0.05, 0);
                                                         p.reply_to("ATS7=55\r", "\r\nOK\r\n", 0.05, 0);
                                                       },
                                                       "Dial failed: no carrier detect 50 seconds after the dial"},
                                           DialFailure{"EscapePressed",
                                                       [](testing::FakeSerialPort&, testing::FakeEnv& f) {
                                                         // No reply is scripted, so the dial is still waiting
                                                         // for an answer to its reset when ESC comes after
                                                         // one second.
                                                         f.keys.push_script("{WAIT 1}{ESC}");
                                                       },
                                                       "ESC pressed"}),
                         [](const ::testing::TestParamInfo<DialFailure>& info) {
                           // GoogleTest puts this into the test's name, so it must be unique and
                           // hold only letters, digits or underscores.
                           return std::string(info.param.name);
                         });

TEST_F(Dial, EscapeWhileWaitingForTheModemFails) {
  fake.keys.push_script("{WAIT 1}{ESC}");
  EXPECT_THROW(dial_store(), PollFailure);
}

}  // namespace
}  // namespace kv::poller
