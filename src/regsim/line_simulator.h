// The simulated line between the poller's port and the register: a modem or
// a direct cable, the carrier, output paced at the line speed (10 bits a
// character) and the line's scripted faults. Pure logic on line time (in
// seconds); the server feeds it the poller's bytes and the clock.
#pragma once

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "regsim/line_peer.h"
#include "regsim/modem_hayes.h"
#include "regsim/options.h"

namespace kv::regsim {

// Faults of the line itself (the register reads its own from the options).
struct LineFaults {
  bool silence = false;          // nothing at all reaches the poller
  bool silent_register = false;  // the register is never heard; the modem is
  bool no_answer_2400 = false;   // nothing crosses the line while the port runs at 2400
  int drop_after_blocks = 0;     // the carrier drops once this many data blocks went out
  // noise=SEED[:PER_MILLE]: this many characters in a thousand between the
  // poller and the register (either way) are lost or arrive as another
  // character, half and half, drawn from a generator seeded with SEED.
  int noise_per_mille = 0;
  unsigned noise_seed = 0;
  // silence-after-blocks=N[:S]: once N data blocks went out, nothing crosses
  // the line for S line seconds (default 8); the carrier stays.
  int silence_after_blocks = 0;
  double silence_seconds = 8;
};
LineFaults line_faults(const RegsimOptions& options);
ModemSettings modem_settings(const RegsimOptions& options);

class LineSimulator {
 public:
  LineSimulator(const RegsimOptions& options, std::unique_ptr<LinePeer> peer);

  // The poller's port opened at `now` (a direct line brings the carrier up).
  void start(double now);
  // The port's speed changed.
  void set_baud(int baud, double now);
  // Bytes the poller sent.
  void from_poller(std::string_view bytes, double now);
  // Moves the line on to `now`; the bytes that reach the poller by then.
  std::string advance(double now);

  bool carrier() const { return carrier_; }
  int baud() const { return baud_; }
  // Line time at which advance() has something to do; a huge value when the
  // line is idle.
  double next_wakeup() const { return std::min(next_output(), next_tick()); }
  // The next character or dial event alone, and the next register tick.
  double next_output() const;
  double next_tick() const;
  // Data blocks (register lines starting with A or B) sent in full.
  int blocks_sent() const { return blocks_sent_; }
  // Seconds one character takes at the current speed.
  double char_seconds() const { return 10.0 / baud_; }

 private:
  // Moves the line on to `now`, adding what reaches the poller to ready_.
  void step(double now);
  void connect(double now);
  void drop_carrier();
  void collect(double now);
  void queue(const std::string& bytes, char source, double now);
  bool line_deaf() const { return faults_.no_answer_2400 && baud_ == 2400; }
  // Line noise and the silence fault on what goes between the poller and
  // the register: the bytes that get through.
  std::string through_line(std::string_view bytes, double now);
  bool silenced(double now) const { return now >= silent_from_ && now < silent_until_; }

  LineMode mode_;
  LineFaults faults_;
  HayesModem modem_;
  std::unique_ptr<LinePeer> peer_;
  int baud_ = 2400;
  bool carrier_ = false;
  bool connected_ = false;  // the register is on the line
  bool dropped_once_ = false;
  double next_tick_ = 0;
  std::string ready_;           // reached the poller, not yet handed out
  std::string pending_;         // bytes waiting for the line
  std::string pending_source_;  // per byte: 'M' modem, 'R' register
  double line_free_at_ = 0;     // when the character now on the line ends
  bool at_line_start_ = true;   // register output: next byte starts a line
  bool in_block_ = false;
  int blocks_sent_ = 0;
  std::mt19937 noise_;
  double silent_from_ = 0, silent_until_ = 0;
};

}  // namespace kv::regsim
