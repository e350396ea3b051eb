// The serial line double the job tests script their modems and registers with.
#include "support/fake_serial.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "base/run_error.h"
#include "support/fake_clock.h"

namespace kv::testing {
namespace {

// Reads until the port has nothing more at this moment; a result of 0 does not mean that the line
// has closed. The small buffer makes longer input take several reads, so the pieces must join up
// in order.
std::string read_all(platform::SerialPort& port) {
  std::string got;
  char buf[4];
  for (std::size_t n; (n = port.read(buf, sizeof buf)) > 0;) got.append(buf, n);
  return got;
}

class FakeLine : public ::testing::Test {
 protected:
  FakeClock clock;
  FakeSerialPorts ports{clock};
  // The double behind port 1 exists before it is opened. Tests script it through `line` while the
  // code under test uses the port that open returns.
  FakeSerialPort& line = ports.port(1);
};

// The clock starts at 1000.0, so the second input is due at 1002.5. The wait of 1 s runs out at
// 1001.0, and the wait of 5 s ends after 1.5 s, when the input arrives.
TEST_F(FakeLine, InputArrivesAtItsTimeAndWaitsMoveTheClock) {
  auto port = ports.open(1, "");
  line.feed("now\r");
  line.feed_after(2.5, "later\r");
  EXPECT_TRUE(port->wait_readable(10));
  EXPECT_EQ(clock.monotonic(), 1000.0);  // already there: no sleep
  EXPECT_EQ(read_all(*port), "now\r");

  EXPECT_FALSE(port->wait_readable(1.0));  // nothing within the second
  EXPECT_EQ(clock.monotonic(), 1001.0);
  EXPECT_EQ(read_all(*port), "");
  EXPECT_TRUE(port->wait_readable(5.0));  // sleeps just to the arrival
  EXPECT_EQ(clock.monotonic(), 1002.5);
  EXPECT_EQ(read_all(*port), "later\r");
  EXPECT_EQ(line.unread(), 0u);
}

TEST_F(FakeLine, RepliesToWhatIsWritten) {
  auto port = ports.open(1, "");
  // The last argument is how often the rule may answer. Rules for the same trigger are used in the
  // order they were added: this one twice, then the next one once, after its delay of 0.2 s.
  line.reply_to("ATZ\r", "\r\nERROR\r\n", 0.0, 2);
  line.reply_to("ATZ\r", "ATZ\r\r\nOK\r\n", 0.2);
  port->write("ATZ\r");
  EXPECT_EQ(read_all(*port), "\r\nERROR\r\n");
  port->write("AT");
  port->write("Z\r");  // a trigger split over writes still matches
  EXPECT_EQ(read_all(*port), "\r\nERROR\r\n");
  port->write("ATZ\r");
  EXPECT_EQ(read_all(*port), "");  // 0.2 s away
  clock.advance(0.2);
  EXPECT_EQ(read_all(*port), "ATZ\r\r\nOK\r\n");
  port->write("ATZ\r");  // every rule used up
  clock.advance(1);
  EXPECT_EQ(read_all(*port), "");
  // The record holds all four commands, the unanswered one included, with no trace of how the
  // second was split.
  EXPECT_EQ(line.written(), "ATZ\rATZ\rATZ\rATZ\r");
}

TEST_F(FakeLine, OneWriteWithTwoCommandsAnswersBothInOrder) {
  auto port = ports.open(1, "");
  port->write("ATZ\r");  // before any rule: never answered
  // A count of 0 does not switch the rule off: it still answers the write below.
  line.reply_to("ATZ\r", "Z-OK ", 0.0, 0);
  line.reply_to("ATS7=55\r", "S-OK ");
  // The answers follow the order of the commands in the write, not the order in which the rules
  // were added.
  port->write("ATS7=55\rATZ\r");
  EXPECT_EQ(read_all(*port), "S-OK Z-OK ");
}

TEST_F(FakeLine, CarrierChangesAtItsTimeAndWakesAWait) {
  auto port = ports.open(1, "");
  EXPECT_FALSE(port->carrier());
  line.set_carrier(true);
  line.carrier_after(3.0, false);
  EXPECT_TRUE(port->carrier());
  // No input is due, so the change of carrier alone ends the wait, at 1003.0 instead of 1010.0.
  EXPECT_TRUE(port->wait_readable(10));
  EXPECT_EQ(clock.monotonic(), 1003.0);
  EXPECT_FALSE(port->carrier());
}

TEST_F(FakeLine, RecordsOpensOptionsSpeedAndClose) {
  auto port = ports.open(2, ",RS,LF");
  port->write("C43\r");
  port->set_baud(1200);
  // The LF option puts a line feed after the carriage return, and the record shows the bytes after
  // that change.
  EXPECT_EQ(ports.port(2).written(), "C43\r\n");  // as it went on the wire
  EXPECT_EQ(ports.port(2).bauds(), std::vector<int>{1200});
  EXPECT_EQ(ports.port(2).baud(), 1200);
  // take_written hands the record over and empties it, so the second call returns nothing.
  EXPECT_EQ(ports.port(2).take_written(), "C43\r\n");
  EXPECT_EQ(ports.port(2).take_written(), "");
  EXPECT_FALSE(ports.port(2).closed());
  port->close();
  EXPECT_TRUE(ports.port(2).closed());
  ASSERT_EQ(ports.opens.size(), 1u);
  EXPECT_EQ(ports.opens[0].port, 2);
  EXPECT_EQ(ports.opens[0].options, ",RS,LF");

  { auto again = ports.open(2, ""); }  // dropping the port closes it too
  EXPECT_TRUE(ports.port(2).closed());
  // The count goes on across closes: one open at the top of the test and one in the block above.
  EXPECT_EQ(ports.port(2).open_count(), 2);
}

TEST_F(FakeLine, FailingOpensAndUseAfterClose) {
  ports.fail_open = true;
  try {
    ports.open(1, "");
    ADD_FAILURE() << "opened";
  } catch (const RunError& e) {
    EXPECT_EQ(e.number(), 68);
  }
  ports.fail_open = false;
  auto port = ports.open(1, "");
  port->close();
  // The double reports use after close as a test failure of its own. The macro catches that
  // failure and passes only if its text contains "used after close".
  EXPECT_NONFATAL_FAILURE(port->write("Q51\r"), "used after close");
}

}  // namespace
}  // namespace kv::testing
