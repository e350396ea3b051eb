// The two line readers, the timed wait and the carrier wait, on a fake port
// and a fake clock: their time-outs cost no real time.
#include "poller/call_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "line_fixture.h"
#include "platform/console/script_keyboard.h"
#include "support/cpu_time.h"

namespace kv::poller {
namespace {

using ModemLine = LineFixture;

TEST_F(ModemLine, EchoOfTheCommandIsPassedOver) {
  port.reply_to("ATZ\r", "ATZ\r\r\nOK\r\n");
  line.send_modem_command("ATZ");
  EXPECT_EQ(line.read_modem_line(), "OK");
  EXPECT_EQ(port.written(), "ATZ\r");
  EXPECT_EQ(fake.row(20), " To modem: ATZ");
  EXPECT_EQ(fake.row(21), " Fr modem: OK");
}

TEST_F(ModemLine, WithoutEchoTheLeadingLineEndIsDropped) {
  port.reply_to("ATZ\r", "\r\nOK\r\n");
  line.send_modem_command("ATZ");
  EXPECT_EQ(line.read_modem_line(), "OK");
}

TEST_F(ModemLine, SilenceEndsAfterThreeSeconds) {
  const double start = fake.clock.monotonic();
  EXPECT_EQ(line.read_modem_line(), "");
  EXPECT_GE(since(start), 3.0);
  EXPECT_LT(since(start), 3.1);
}

TEST_F(ModemLine, ThirtySecondsEndAReplyThatNeverEnds) {
  for (int i = 1; i <= 40; ++i) port.feed_after(2.0 * i, "x");
  const double start = fake.clock.monotonic();
  EXPECT_EQ(line.read_modem_line(), "");
  EXPECT_GE(since(start), 30.0);
  EXPECT_LT(since(start), 30.2);
}

TEST_F(ModemLine, EscapeFails) {
  fake.keys.push_script("{WAIT 1}{ESC}");
  EXPECT_THROW(line.read_modem_line(), PollFailure);
}

using RegisterLine = LineFixture;

TEST_F(RegisterLine, LineEndsAtItsCrAndTheRestOfTheBatchIsLost) {
  port.set_carrier(true);
  port.feed("T0001XX\rH48\r");
  EXPECT_EQ(line.read_register_line(3), "T0001XX");
  EXPECT_EQ(line.read_register_line(3), "");
}

struct SilenceCase {
  double char_timeout;
  double offset;  // into the first whole second when the read starts
  double least, most;
};

class RegisterSilence : public LineFixture, public ::testing::WithParamInterface<SilenceCase> {};

// The time-out counts whole seconds of the clock: more than w of them.
TEST_P(RegisterSilence, EndsAfterMoreThanTheCharacterTimeOut) {
  port.set_carrier(true);
  fake.clock.advance(GetParam().offset);
  const double start = fake.clock.monotonic();
  EXPECT_EQ(line.read_register_line(GetParam().char_timeout), "");
  EXPECT_GE(since(start), GetParam().least);
  EXPECT_LE(since(start), GetParam().most);
}

INSTANTIATE_TEST_SUITE_P(Timeouts, RegisterSilence,
                         ::testing::Values(SilenceCase{2, 0.0, 3.0, 3.06}, SilenceCase{2, 0.9, 2.1, 2.16},
                                           SilenceCase{0, 0.0, 3.0, 3.06},  // 0 means 2
                                           SilenceCase{4, 0.0, 5.0, 5.06}));

TEST_F(RegisterLine, PartLineIsReturnedWhenTheCharactersStop) {
  port.set_carrier(true);
  port.feed("A01abc");
  EXPECT_EQ(line.read_register_line(2), "A01abc");
}

TEST_F(RegisterLine, ThirtySecondsEndATrickle) {
  port.set_carrier(true);
  for (int i = 1; i <= 40; ++i) port.feed_after(1.0 * i, "x");
  const double start = fake.clock.monotonic();
  EXPECT_EQ(line.read_register_line(4), std::string(30, 'x'));
  EXPECT_GE(since(start), 30.0);
  EXPECT_LT(since(start), 31.0);
}

// A long line at 2400 baud: the reader wakes a few times per line, not once
// per character, and returns soon after the line's CR has come.
TEST_F(RegisterLine, LongLinesCostFewWakeUpsAndLittleDelay) {
  port.set_carrier(true);
  const std::string block = std::string(269, 'B') + "\r";
  const double char_time = 10.0 / 2400;
  for (int line_number = 0; line_number < 2; ++line_number) {
    const double start = fake.clock.monotonic();
    for (std::size_t i = 0; i < block.size(); ++i) {
      port.feed_at(start + char_time * static_cast<double>(i + 1), std::string(1, block[i]));
    }
    const double cr_at = start + char_time * static_cast<double>(block.size());
    const int sleeps_before = fake.clock.sleeps();
    EXPECT_EQ(line.read_register_line(4), block.substr(0, 269));
    EXPECT_LE(fake.clock.monotonic() - cr_at, kLineGather + 1e-9);
    // The first line gathers in short steps; the next one, of the same
    // length, sleeps towards its expected end.
    EXPECT_LE(fake.clock.sleeps() - sleeps_before, line_number == 0 ? 120 : 35);
  }
}

TEST_F(RegisterLine, LostCarrierIsLoggedAndFails) {
  port.set_carrier(true);
  port.carrier_after(5.0, false);
  EXPECT_THROW(line.read_register_line(4), PollFailure);
  EXPECT_EQ(comm_log().rfind("    Line Dropped - Timer:  5 ", 0), 0u) << comm_log();
}

// A line that never showed carrier did not drop: the log and the screen say
// what is missing, so an installer knows to set "nocd" on the port.
// The carrier gets the read's time-out to come up (a port in the middle may
// report it late); data meanwhile is read.
TEST_F(RegisterLine, DirectCableWithoutCarrierDetectSaysSo) {
  port.feed_after(1.0, "T0001\r");
  EXPECT_EQ(line.read_register_line(3), "T0001");
  const double start = fake.clock.monotonic();
  EXPECT_THROW(line.read_register_line(3), PollFailure);
  EXPECT_GT(since(start), 3.0);
  EXPECT_LT(since(start), 4.1);
  EXPECT_THAT(comm_log(), ::testing::MatchesRegex("    Line has no carrier detect - Timer:  [0-9.]+ \r\n"));
  EXPECT_EQ(fake.row(13), "       Line has no carrier detect");
}

TEST_F(RegisterLine, ACarrierThatComesUpLateIsNoFault) {
  port.carrier_after(1.5, true);
  port.feed_after(2.0, "H48\r");
  EXPECT_EQ(line.read_register_line(3), "H48");
}

TEST_F(RegisterLine, ACarrierSeenOnceAndLostIsADrop) {
  port.set_carrier(true);
  port.feed("H48\r");
  EXPECT_EQ(line.read_register_line(2), "H48");
  port.carrier_after(1.0, false);
  EXPECT_THROW(line.read_register_line(2), PollFailure);
  EXPECT_EQ(comm_log(), "    Line Dropped - Timer:  1 \r\n");
  EXPECT_EQ(fake.row(13), "       Line Dropped");
}

TEST_F(RegisterLine, EscapeFails) {
  port.set_carrier(true);
  fake.keys.push_script("{WAIT 3}{ESC}");
  const double start = fake.clock.monotonic();
  EXPECT_THROW(line.read_register_line(4), PollFailure);
  EXPECT_NEAR(since(start), 3.0, 0.1);
}

TEST_F(RegisterLine, OtherKeysAreIgnored) {
  port.set_carrier(true);
  fake.keys.push_script("ab{ENTER}");
  port.feed_after(1.0, "H48\r");
  EXPECT_EQ(line.read_register_line(4), "H48");
}

TEST_F(RegisterLine, PastTheCallTimeLimitNothingIsRead) {
  port.set_carrier(true);
  port.feed("H48\r");
  times.time_limit = fake.clock.monotonic() - 1;
  EXPECT_THROW(line.read_register_line(2), PollFailure);
  EXPECT_THROW(line.read_modem_line(), PollFailure);
  EXPECT_EQ(port.unread(), 4u);  // "H48\r" still there
}

using Waits = LineFixture;

TEST_F(Waits, TimedWaitTakesItsTimeAndEscapeEndsIt) {
  double start = fake.clock.monotonic();
  line.timed_wait(0.2);
  EXPECT_NEAR(since(start), 0.2, 1e-9);
  fake.keys.push_script("{WAIT 1}{ESC}");
  start = fake.clock.monotonic();
  EXPECT_THROW(line.timed_wait(3), PollFailure);
  EXPECT_NEAR(since(start), 1.0, 0.06);
}

TEST_F(Waits, CarrierWaitGivesUpAfterItsLimit) {
  port.carrier_after(12, true);
  double start = fake.clock.monotonic();
  line.wait_for_carrier(50);
  EXPECT_NEAR(since(start), 12, 0.06);
  port.carrier_after(1, false);
  fake.clock.advance(2);
  start = fake.clock.monotonic();
  EXPECT_THROW(line.wait_for_carrier(50), PollFailure);
  EXPECT_NEAR(since(start), 50, 0.06);
}

// On the real clock: a read on a silent line sleeps in the port's wait and
// takes next to no processor time.
TEST(SilentLine, WaitingCostsUnderOnePercentOfACore) {
  auto clock = platform::make_system_clock(std::nullopt);
  platform::ScriptKeyboard keys("", *clock);
  platform::Screen screen;
  PlainStatements statements;
  testing::FakeEnv fake;
  CommLog log(*fake.env.fs, statements);
  CallClock times{clock->monotonic(), clock->monotonic() + 2700};
  testing::FakeSerialPorts ports(*clock);
  CallLine line(*clock, keys, screen, log, statements, times);
  ports.port(1).set_carrier(true);
  line.attach(ports.open(1, ""));

  const double wall_start = clock->monotonic();
  const double cpu_start = testing_cpu::thread_cpu_seconds();
  EXPECT_EQ(line.read_register_line(1), "");
  const double cpu = testing_cpu::thread_cpu_seconds() - cpu_start;
  const double wall = clock->monotonic() - wall_start;
  EXPECT_GE(wall, 1.0);
  EXPECT_LT(cpu, 0.01 * wall) << "cpu " << cpu << " s in " << wall << " s";
}

}  // namespace
}  // namespace kv::poller
