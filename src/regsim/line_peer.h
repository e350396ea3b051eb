// What sits at the far end of the simulated line once the carrier is up: the
// register. The line side (modem or direct line, pacing, carrier) feeds it the
// bytes the poller sends and takes the bytes it answers.
#pragma once

#include <string>
#include <string_view>

namespace kv::regsim {

class LinePeer {
 public:
  virtual ~LinePeer() = default;
  // The carrier came up (the modem answered the dial, or the direct line
  // opened) at this line speed.
  virtual void connected(int baud) = 0;
  // Bytes from the poller as they arrived (parity bit already stripped), and
  // the line speed the poller's port is set to now.
  virtual void received(std::string_view bytes, int baud) = 0;
  // Bytes the register sends now; the line paces them at its speed.
  virtual std::string take_output() = 0;
  // True when the register wants the carrier dropped (a scripted fault).
  virtual bool wants_hang_up() = 0;
  // Called about every 10 ms of line time, so the register can keep its
  // own timers (silence, delays).
  virtual void tick(double /*now_seconds*/) {}
};

}  // namespace kv::regsim
