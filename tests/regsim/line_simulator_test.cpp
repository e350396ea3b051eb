#include "regsim/line_simulator.h"

#include <gtest/gtest.h>

#include "test_peers.h"

namespace kv::regsim {
namespace {

using testing::AnsweringPeer;

constexpr double kChar2400 = 10.0 / 2400;

// A line with its peer kept in sight; `run_until` collects what reaches the
// poller up to a line time, looking at the line as often as it asks.
class Line : public ::testing::Test {
 protected:
  void make(LineMode mode, std::map<std::string, std::string> faults = {}, bool echo = false) {
    RegsimOptions o;
    o.mode = mode;
    o.echo = echo;
    o.dial_seconds = 2.0;
    o.faults = std::move(faults);
    auto peer = std::make_unique<AnsweringPeer>();
    peer_ = peer.get();
    line_ = std::make_unique<LineSimulator>(o, std::move(peer));
    line_->start(now_);
  }
  std::string run_until(double t) {
    std::string out;
    while (now_ < t) {
      now_ = std::min(t, std::max(now_ + 1e-9, line_->next_wakeup()));
      out += line_->advance(now_);
    }
    return out;
  }
  std::string send(const std::string& bytes, double then_until) {
    line_->from_poller(bytes, now_);
    return run_until(then_until);
  }
  // From command state to on line at 2400.
  void dial() {
    send("ATDT5551234\r", now_ + 2.0 + 0.1);
    ASSERT_TRUE(line_->carrier());
  }

  double now_ = 100.0;
  AnsweringPeer* peer_ = nullptr;
  std::unique_ptr<LineSimulator> line_;
};

TEST_F(Line, DirectLineHasCarrierAtOnceAndCarriesSevenBitBytes) {
  make(LineMode::Direct);
  EXPECT_TRUE(line_->carrier());
  EXPECT_EQ(peer_->connected_at_baud, std::vector<int>{2400});
  EXPECT_EQ(send(std::string("C\xC3"
                             "3\r"),
                 now_ + 1),
            "TCC3\r");  // parity bit stripped
  EXPECT_EQ(peer_->received_bytes, "CC3\r");
}

TEST_F(Line, OutputIsPacedAtTenBitsACharacter) {
  for (const int baud : {2400, 1200}) {
    make(LineMode::Direct);
    line_->set_baud(baud, now_);
    const double each = 10.0 / baud;
    const double start = now_;
    line_->from_poller("0123456789\r", now_);  // answered with 12 characters
    EXPECT_EQ(run_until(start + 3.5 * each), "T01");
    EXPECT_EQ(run_until(start + 12 * each - 1e-6), "23456789");
    EXPECT_EQ(run_until(start + 12 * each), "\r");
  }
}

TEST_F(Line, ModemAnswersThenDialConnectsAndHandsTheLineToTheRegister) {
  make(LineMode::Modem, {}, /*echo=*/true);
  EXPECT_FALSE(line_->carrier());
  EXPECT_EQ(send("ATZ\r", now_ + 1), "ATZ\r\r\nOK\r\n");
  EXPECT_TRUE(peer_->connected_at_baud.empty());
  EXPECT_EQ(send("ATQ1TD5551234\r", now_ + 1.9), "ATQ1TD5551234\r");
  EXPECT_FALSE(line_->carrier());
  EXPECT_EQ(run_until(now_ + 0.2), "\r\nCONNECT 2400\r\n");
  EXPECT_TRUE(line_->carrier());
  EXPECT_EQ(peer_->connected_at_baud, std::vector<int>{2400});
  EXPECT_EQ(send("S0004817302651B0\r", now_ + 1), "TS0004817302651B0\r");
}

TEST_F(Line, ConnectTellsTheSpeedTheDialWasMadeAt) {
  make(LineMode::Modem);
  line_->set_baud(1200, now_);
  EXPECT_EQ(send("ATDT555\r", now_ + 2.5), "\r\nCONNECT 1200\r\n");
  EXPECT_EQ(peer_->connected_at_baud, std::vector<int>{1200});
}

TEST_F(Line, RegisterTimersTickEveryTenMillisecondsWhileConnected) {
  make(LineMode::Direct);
  const double start = now_;
  run_until(start + 0.1);
  ASSERT_GE(peer_->ticks.size(), 10u);
  EXPECT_LE(peer_->ticks.size(), 11u);
  EXPECT_NEAR(peer_->ticks[1] - peer_->ticks[0], 0.010, 1e-9);
}

TEST_F(Line, SilenceLetsNothingThrough) {
  make(LineMode::Modem, {{"silence", ""}});
  EXPECT_EQ(send("ATZ\r", now_ + 1), "");
}

TEST_F(Line, SilentRegisterKeepsTheModemHeard) {
  make(LineMode::Modem, {{"silent-register", ""}});
  EXPECT_EQ(send("ATZ\r", now_ + 1), "\r\nOK\r\n");
  dial();
  EXPECT_EQ(send("S000\r", now_ + 1), "");
  EXPECT_EQ(peer_->received_bytes, "S000\r");  // the register heard the poller
}

TEST_F(Line, NoAnswerAt2400CarriesNothingUntilTheSpeedFallsBack) {
  make(LineMode::Modem, {{"no-answer-2400", ""}});
  EXPECT_EQ(send("ATZ\r", now_ + 1), "");
  line_->set_baud(1200, now_);
  EXPECT_EQ(send("ATZ\r", now_ + 1), "\r\nOK\r\n");

  make(LineMode::Direct, {{"no-answer-2400", ""}});
  EXPECT_EQ(send("S000\r", now_ + 1), "");
  EXPECT_EQ(peer_->received_bytes, "");  // garbled at the wrong speed
  line_->set_baud(1200, now_);
  EXPECT_EQ(send("S000\r", now_ + 1), "TS000\r");
}

TEST_F(Line, CarrierDropsAfterTheGivenNumberOfDataBlocks) {
  make(LineMode::Modem, {{"drop-after-blocks", "2"}});
  dial();
  run_until(now_ + 1);
  // "T" lines are no blocks; the two data blocks are sent whole, the rest of
  // the register's output is lost with the carrier, and the modem says so.
  peer_->say("T0001\rA01xyz99\rB02abc77\rB03lost00\r");
  const std::string out = run_until(now_ + 1);
  EXPECT_EQ(out, "T0001\rA01xyz99\rB02abc77\r\r\nNO CARRIER\r\n");
  EXPECT_FALSE(line_->carrier());
  EXPECT_EQ(line_->blocks_sent(), 2);
}

// Seeded noise: about the given share of the register's characters (and of
// the poller's) are lost or changed, the same ones for the same seed; the
// modem's own characters are not touched.
TEST_F(Line, NoiseLosesOrChangesTheGivenShareOfCharacters) {
  const std::string sent(20000, 'A');
  std::string first;
  for (int run = 0; run < 2; ++run) {
    make(LineMode::Direct, {{"noise", "7:10"}});
    peer_->say(sent);
    const std::string out = run_until(now_ + 20000 * kChar2400 + 1);
    const auto changed =
        static_cast<std::size_t>(std::count_if(out.begin(), out.end(), [](char c) { return c != 'A'; }));
    const std::size_t lost = sent.size() - out.size();
    EXPECT_GT(lost, 60u);
    EXPECT_LT(lost, 140u);
    EXPECT_GT(changed, 60u);
    EXPECT_LT(changed, 140u);
    for (char c : out) EXPECT_EQ(c & 0x80, 0);
    if (run == 0) first = out;
    EXPECT_EQ(out, first);
  }
  line_->from_poller(std::string(20000, 'H'), now_);
  EXPECT_LT(peer_->received_bytes.size(), 20000u);
  EXPECT_GT(peer_->received_bytes.size(), 19860u);

  make(LineMode::Modem, {{"noise", "7:1000"}});
  EXPECT_EQ(send("ATZ\r", now_ + 1), "\r\nOK\r\n");
}

// After the given number of data blocks nothing crosses the line for the
// given seconds; then it carries again, carrier up throughout.
TEST_F(Line, SilenceAfterBlocksHushesTheLineForAWhile) {
  make(LineMode::Direct, {{"silence-after-blocks", "1:5"}});
  peer_->say("A01xyz99\rB02abc77\r");
  EXPECT_EQ(run_until(now_ + 1), "A01xyz99\r");
  EXPECT_EQ(send("H48\r", now_ + 1), "");
  EXPECT_EQ(peer_->received_bytes, "");
  EXPECT_TRUE(line_->carrier());
  run_until(now_ + 4);
  EXPECT_EQ(send("H48\r", now_ + 1), "TH48\r");
}

TEST_F(Line, RegisterHangUpDropsTheCarrier) {
  make(LineMode::Direct);
  EXPECT_EQ(send("C43\r", now_ + 1), "TC43\r");
  peer_->hang_up = true;
  peer_->say("H48\r");
  run_until(now_ + 1);
  EXPECT_FALSE(line_->carrier());
  EXPECT_EQ(send("more\r", now_ + 1), "");  // the register is off the line
  EXPECT_EQ(peer_->received_bytes, "C43\r");
}

}  // namespace
}  // namespace kv::regsim
