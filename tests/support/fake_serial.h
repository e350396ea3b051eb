// Serial line doubles for job tests, timed on a Clock (normally the
// FakeClock of FakeEnv, so waits cost no real time).
//
//   kv::testing::FakeSerialPorts ports(fake.clock);
//   fake.env.serial = &ports;
//   kv::testing::FakeSerialPort& line = ports.port(1);
//
//   line.reply_to("ATZ\r", "ATZ\r\r\nOK\r\n");    // a modem answering a write
//   line.reply_to("ATZ\r", "\r\nERROR\r\n", 0.1, 3); // ... 0.1 s later, 3 times
//   line.feed("T0001\r");                          // input that is there now
//   line.feed_after(2.5, "A01...\r");              // arrives 2.5 s from now
//   line.feed_at(1010.0, "...");                   // at monotonic 1010.0
//   line.set_carrier(true);                        // carrier now (off at start)
//   line.carrier_after(5.0, false);                // the line drops in 5 s
//
//   line.written()   every byte the job wrote, as it went on the wire (the
//                    serial options are applied, so "LF" shows its line feeds)
//   line.bauds()     every set_baud() in order; line.baud() is 2400 at start
//   ports.opens      each open() with its port number and options text
//   line.closed()    the job closed the port (or dropped it)
//
// Timing: read() gives every input whose time has come. wait_readable(s)
// returns true at once when input is there; otherwise it sleeps the clock to
// the next input or carrier change when that falls within s (and returns
// true), or sleeps s (and returns false). Using a port after it was closed is
// reported as a test failure.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/serial/serial.h"

namespace kv::testing {

class FakeSerialPort : public platform::SerialPort {
 public:
  explicit FakeSerialPort(platform::Clock& clock) : clock_(clock) {}

  // Scripting the far end.
  void feed(std::string bytes) { feed_at(clock_.monotonic(), std::move(bytes)); }
  void feed_after(double seconds, std::string bytes) { feed_at(clock_.monotonic() + seconds, std::move(bytes)); }
  void feed_at(double monotonic, std::string bytes);
  void set_carrier(bool on) { carrier_at(clock_.monotonic(), on); }
  void carrier_after(double seconds, bool on) { carrier_at(clock_.monotonic() + seconds, on); }
  void carrier_at(double monotonic, bool on);
  // Each time the written bytes come to hold `trigger`, `reply` arrives
  // `delay` seconds later; `times` matches at most (0 = every time). The
  // written bytes are read in order and each match is used once: when rules
  // share a trigger, the first one given answers until its times are used
  // up, then the next. A rule only sees bytes written after it was given.
  void reply_to(std::string trigger, std::string reply, double delay = 0.0, int times = 1);
  // Called with each write's bytes after the rules; for scripts that need
  // more than reply_to.
  void on_write(std::function<void(FakeSerialPort&, std::string_view)> hook) { hook_ = std::move(hook); }

  // What the job did.
  const std::string& written() const { return written_; }
  // The written bytes not yet taken, then forgets them (written() keeps all).
  std::string take_written();
  const std::vector<int>& bauds() const { return bauds_; }
  int baud() const { return baud_; }
  bool closed() const { return closed_; }
  int open_count() const { return opens_; }
  // Input scheduled but not yet read (whether or not its time has come).
  std::size_t unread() const;

  // platform::SerialPort
  std::size_t read(char* buffer, std::size_t max) override;
  bool wait_readable(double seconds) override;
  void write(std::string_view bytes) override;
  bool carrier() override;
  void set_baud(int baud) override;
  void close() override { closed_ = true; }

  // Used by FakeSerialPorts.
  void reopen();

 private:
  struct Input {
    double at;
    std::string bytes;
  };
  struct CarrierChange {
    double at;
    bool on;
  };
  struct Rule {
    std::string trigger, reply;
    double delay;
    int times_left;        // < 0: every time
    std::size_t from = 0;  // written_ when the rule was given
  };
  void check_open(const char* what) const;
  // The earliest scheduled input or carrier change after now; < 0 when none.
  double next_event_after(double now) const;

  platform::Clock& clock_;
  std::vector<Input> inputs_;                   // sorted by time; the first may be partly read
  std::vector<CarrierChange> carrier_changes_;  // sorted by time
  bool carrier_initial_ = false;
  std::vector<Rule> rules_;
  std::size_t matched_upto_ = 0;  // written_ up to here is used by a match
  std::function<void(FakeSerialPort&, std::string_view)> hook_;
  std::string written_;
  std::size_t taken_ = 0;
  std::vector<int> bauds_;
  int baud_ = 2400;
  bool closed_ = false;
  int opens_ = 0;
};

// Ports 1 and 2 as FakeSerialPorts; open() hands out a handle to the same
// line each time, so a test keeps its script and records across the job's
// open and close.
class FakeSerialPorts : public platform::SerialPorts {
 public:
  explicit FakeSerialPorts(platform::Clock& clock) : port1_(clock), port2_(clock) {}
  FakeSerialPort& port(int number) { return number == 2 ? port2_ : port1_; }

  std::unique_ptr<platform::SerialPort> open(int port_number, const std::string& options) override;

  struct Open {
    int port;
    std::string options;
  };
  std::vector<Open> opens;
  // When set, every open() is RunError(68) (recorded in `opens` all the same).
  bool fail_open = false;

 private:
  FakeSerialPort port1_, port2_;
};

}  // namespace kv::testing
