// A Hayes-command modem as the poller meets it: commands typed after "AT"
// and ended by CR, echoed while echo is on, answered with result codes; a
// dial brings the carrier up after a while and the modem goes on line.
//
// Understood: Z (reset), E0/E1 (echo), V0/V1 (numeric or word results),
// Sr=v and Sr? (registers; S7 is the carrier wait), D... (dial; the rest of
// the line is the number), H (hang up). Q, T, P, X, L, M, I, N, W, Y, B, C,
// F and &x with their numbers are accepted and change nothing: result codes
// always come (so a dial is answered "CONNECT 2400" even after Q1). Anything
// else is ERROR. A line that does not start with AT, or a bare CR, gets no
// answer.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace kv::regsim {

struct ModemSettings {
  bool echo_after_reset = true;
  double dial_seconds = 2.0;  // dial command to carrier
  bool no_carrier = false;    // a dial never connects (NO CARRIER after S7)
  int reset_errors = 0;       // this many reset commands are answered ERROR
};

class HayesModem {
 public:
  explicit HayesModem(ModemSettings settings);

  // Bytes typed by the poller while the modem is not on line; `now` in line
  // seconds, `baud` the line speed.
  void input(std::string_view bytes, double now, int baud);
  // Runs the dial timer. True once when the dial connects: the carrier is up
  // and the modem is on line from then on.
  bool advance(double now, int baud);
  // The carrier went (or the line hung up): back to commands, "NO CARRIER".
  void carrier_lost();
  // What the modem has said since the last call.
  std::string take_output();

  bool online() const { return state_ == State::Online; }
  // Line time when the pending dial ends; < 0 when none.
  double dial_ends_at() const { return state_ == State::Dialing ? dial_ends_at_ : -1; }
  bool echo() const { return echo_; }

 private:
  enum class State { Command, Dialing, Online };
  void run_line(const std::string& line, double now);
  void result(const char* words, int number);
  // Runs the commands after "AT"; false on one it does not know.
  bool run_commands(const std::string& commands, double now);

  ModemSettings settings_;
  State state_ = State::Command;
  bool echo_;
  bool verbose_ = true;
  std::map<int, int> s_registers_;
  int resets_seen_ = 0;
  double dial_ends_at_ = 0;
  bool dial_fails_ = false;
  std::string line_;
  std::string output_;
};

}  // namespace kv::regsim
