// Dialling the store through a Hayes-command modem: reset (with the speed
// fall-back when the modem does not answer at 2400 baud), carrier wait
// setting, tone dial, carrier.
#pragma once

#include <string>

#include "platform/console/screen.h"
#include "poller/call_line.h"
#include "poller/comm_log.h"

namespace kv::poller {

struct DialResult {
  int speed_fallbacks = 0;  // 1 when the reset needed 1200 baud
};

// Fails (PollFailure) when the modem gives no "OK" to the reset at either
// speed, no "OK" to ATS7=55 within 5 seconds of the reset's "OK", or no
// carrier 50 seconds after the dial command.
DialResult dial(CallLine& line, platform::Screen& screen, CommLog& log, const std::string& number,
                const std::string& reset_suffix);

}  // namespace kv::poller
