/*
 * Drives a HayesModem directly, with no line, peer or real clock around it. Each test hands
 * input() the typed bytes with a time in seconds and a line speed, moves time on through
 * advance(), and compares what take_output() gives back. Because time exists only as these
 * arguments, dial and carrier waits can be checked at exact instants. Output gathers between calls
 * to take_output(), so a test that checks stages separately has to drain it after each stage.
 */
#include "regsim/modem_hayes.h"

#include <gtest/gtest.h>

namespace kv::regsim {
namespace {

struct CommandCase {
  const char* name;
  bool echo;
  std::string typed;
  std::string answer;
};

class ModemCommands : public ::testing::TestWithParam<CommandCase> {};

TEST_P(ModemCommands, EchoAndResultCodes) {
  const CommandCase& c = GetParam();
  // The settings in order: echo, dial seconds, the fault that withholds the carrier, and how many
  // resets fail first.
  HayesModem modem(ModemSettings{c.echo, 2.0, false, 0});
  modem.input(c.typed, 0, 2400);
  EXPECT_EQ(modem.take_output(), c.answer);
  EXPECT_FALSE(modem.online());
}

// ATE0 is still echoed because the setting changes only once its line has ended, and ATZ brings
// back the echo the modem was made with, so in ResetRestoresEcho only the last AT is echoed. A
// line of several commands gets one result code, and a register query prints its value ahead of
// that. After ATV0 the results are a digit and CR alone: 0 for OK, 4 for ERROR.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModemCommands,
    ::testing::Values(
        // The poller drops the echo line ("ATZ" + CR, then CR LF) and takes "OK".
        CommandCase{"ResetEchoed", true, "ATZ\r", "ATZ\r\r\nOK\r\n"},
        CommandCase{"ResetSilent", false, "ATZ\r", "\r\nOK\r\n"},
        CommandCase{"ResetSuffix", true, "ATZ&F1 X4\r", "ATZ&F1 X4\r\r\nOK\r\n"},
        CommandCase{"LowerCase", false, "atz\r", "\r\nOK\r\n"},
        CommandCase{"Register", false, "ATS7=55\r", "\r\nOK\r\n"},
        CommandCase{"RegisterAsked", false, "ATS7=55S7?\r", "\r\n55\r\n\r\nOK\r\n"},
        CommandCase{"EchoOffTakesEffectAfterTheLine", true, "ATE0\rATZ\r", "ATE0\r\r\nOK\r\n\r\nOK\r\n"},
        CommandCase{"ResetRestoresEcho", true, "ATE0\rATZ\rAT\r", "ATE0\r\r\nOK\r\n\r\nOK\r\nAT\r\r\nOK\r\n"},
        CommandCase{"Unknown", false, "ATK9\r", "\r\nERROR\r\n"},
        CommandCase{"BadRegister", false, "ATS7\r", "\r\nERROR\r\n"},
        CommandCase{"Numeric", false, "ATV0\rATK\r", "0\r4\r"},
        // The poller's lone CR after an ERROR, and noise, get no answer.
        CommandCase{"BareCr", false, "\r", ""}, CommandCase{"BareCrEchoed", true, "\r", "\r"},
        CommandCase{"NotACommand", false, "HELLO\r", ""},
        CommandCase{"LineFeedIgnored", false, "ATZ\r\nAT\r\n", "\r\nOK\r\n\r\nOK\r\n"},
        CommandCase{"Backspace", false, "ATX\bZ\r", "\r\nOK\r\n"},
        CommandCase{"HangUp", false, "ATH0\r", "\r\nOK\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Modem, DialBringsCarrierAfterTheDialTimeWithConnectAtTheLineSpeed) {
  for (const int baud : {2400, 1200}) {
    HayesModem modem(ModemSettings{true, 2.0, false, 0});
    modem.input("ATQ1TD5551234\r", 10.0, baud);
    EXPECT_EQ(modem.take_output(), "ATQ1TD5551234\r");  // no OK: the dial is under way
    // The dial counts from the time of the command: 10.0 + 2.0 = 12.0, so 11.9 is still too early.
    EXPECT_DOUBLE_EQ(modem.dial_ends_at(), 12.0);
    EXPECT_FALSE(modem.advance(11.9, baud));
    EXPECT_TRUE(modem.advance(12.0, baud));
    EXPECT_TRUE(modem.online());
    EXPECT_EQ(modem.take_output(), "\r\nCONNECT " + std::to_string(baud) + "\r\n");
    EXPECT_FALSE(modem.advance(13.0, baud));  // once

    modem.input("H48\r", 13.0, baud);  // on line: not for the modem
    EXPECT_EQ(modem.take_output(), "");
    modem.carrier_lost();
    EXPECT_FALSE(modem.online());
    EXPECT_EQ(modem.take_output(), "\r\nNO CARRIER\r\n");
  }
}

TEST(Modem, LineFeedAfterTheDialCommandDoesNotAbandonIt) {
  HayesModem modem(ModemSettings{false, 1.0, false, 0});
  // The LF comes after the CR that started the dial. It must not count as a key, unlike the "x" in
  // the next test.
  modem.input("ATDT555\r\n", 0, 2400);
  EXPECT_TRUE(modem.advance(1.0, 2400));
}

TEST(Modem, KeyDuringTheDialAbandonsIt) {
  HayesModem modem(ModemSettings{false, 5.0, false, 0});
  modem.input("ATDT555\r", 0, 2400);
  modem.input("x", 1.0, 2400);
  EXPECT_EQ(modem.take_output(), "\r\nNO CARRIER\r\n");
  // Time 10 is well past the dial's end at 5.0, so false here means the dial was really given up.
  EXPECT_FALSE(modem.advance(10, 2400));
}

TEST(Modem, NoCarrierFaultAnswersNoCarrierAfterTheCarrierWait) {
  HayesModem modem(ModemSettings{false, 2.0, true, 0});
  modem.input("ATS7=55\rATQ1TD555\r", 0, 2400);
  EXPECT_EQ(modem.take_output(), "\r\nOK\r\n");
  // S7=55 sets the wait, so the 2.0 dial seconds play no part and the answer is due at 0 + 55.
  // advance() returns true only for a carrier gained, hence false at 55.0 too; the end of the wait
  // shows in the output.
  EXPECT_FALSE(modem.advance(54.9, 2400));
  EXPECT_FALSE(modem.advance(55.0, 2400));
  EXPECT_FALSE(modem.online());
  EXPECT_EQ(modem.take_output(), "\r\nNO CARRIER\r\n");
}

TEST(Modem, ResetErrorFaultAnswersTheFirstResetsWithError) {
  HayesModem modem(ModemSettings{false, 2.0, false, 2});
  // Only ATZ uses up the two failures: the first two fail, ATS7=55 is answered normally, and the
  // third ATZ succeeds.
  modem.input("ATZ\rATZ\rATS7=55\rATZ\r", 0, 2400);
  EXPECT_EQ(modem.take_output(), "\r\nERROR\r\n\r\nERROR\r\n\r\nOK\r\n\r\nOK\r\n");
}

}  // namespace
}  // namespace kv::regsim
