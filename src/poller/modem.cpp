/*
 * Takes the line from a modem reset to a present carrier. The steps run in a fixed order over one
 * CallLine: reset, carrier-wait setting, dial, wait. A step that gives up throws PollFailure, so a
 * returned DialResult means the carrier was there.
 */
#include "poller/modem.h"

#include <cmath>

#include "poller/poll_screen.h"

namespace kv::poller {
namespace {

// Up to three resets; true when one was answered "OK".
bool reset_modem(CallLine& line, const std::string& reset_suffix) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    line.send_modem_command("ATZ" + reset_suffix);
    line.timed_wait(0.2);
    const std::string reply = line.read_modem_line();
    // Only an exact "OK" counts. Silence or other text goes straight to the next attempt; "ERROR"
    // first gets a bare CR between two one-second waits.
    if (reply == "OK") return true;
    if (reply == "ERROR") {
      line.report("Modem reset answered ERROR");
      line.timed_wait(1);
      line.send_modem_command("");
      line.timed_wait(1);
    }
  }
  return false;
}

}  // namespace

DialResult dial(CallLine& line, platform::Screen& screen, CommLog& log, const std::string& number,
                const std::string& reset_suffix) {
  DialResult result;
  show_at(screen, 8, 8, "Dialing: " + number);
  log.line("    Dialing " + number + "  - Timer:" + item(line.elapsed()));

  while (!reset_modem(line, reset_suffix)) {
    // A nonzero count means the three resets after the fall-back failed too, so at most six are
    // sent.
    if (result.speed_fallbacks != 0) {
      line.report("Dial failed: no OK to the modem reset at 2400 or 1200 baud");
      throw PollFailure{};
    }
    ++result.speed_fallbacks;
    line.lower_speed();
  }
  // Whole seconds, as the modem steps are counted.
  const double ok_at = std::floor(line.elapsed());

  for (;;) {
    // S7 is the modem's own carrier wait; 55 seconds outlasts the 50 given to wait_for_carrier(),
    // so the program's limit ends first.
    line.send_modem_command("ATS7=55");
    line.timed_wait(1);
    if (line.read_modem_line() == "OK") break;
    // Both times are whole seconds: an "OK" at 10.9 counts as 10, and the loop gives up once the
    // timer reads 16.0.
    if (std::floor(line.elapsed()) - ok_at > 5) {
      line.report("Dial failed: no OK from the modem to ATS7=55 within 5 seconds");
      throw PollFailure{};
    }
  }

  line.read_modem_line();
  line.timed_wait(0.005);
  // Q1 turns the modem's result codes off, so the carrier, not a reply, tells that the call went
  // through.
  line.send_modem_command("ATQ1TD" + number);
  line.wait_for_carrier(50);

  show_at(screen, 8, 40, "Connection Established");
  line.read_modem_line();
  line.read_modem_line();
  return result;
}

}  // namespace kv::poller
