// A serial port whose far end is the simulator's line (modem or direct
// cable) with the simulated register, run on a FakeClock: waits move the
// clock to the line's next event, so a poll's time-outs cost no real time.
//
//   SimulatedPorts ports(fake.clock, options, settings);
//   fake.env.serial = &ports;
//   ... run the job ...
//   ports.line().written()   every byte the poller wrote
//   ports.events()           what the register did
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/run_error.h"
#include "platform/serial/serial.h"
#include "regsim/line_simulator.h"
#include "regsim/register_peer.h"
#include "support/fake_clock.h"

namespace kv::testing {

// open() must come before read, write, carrier or set_baud, because sim_ is null until then. Time
// comes from the shared clock alone, so the far end moves on only when one of these calls asks for
// what is due by now.
class SimulatedLine {
 public:
  SimulatedLine(FakeClock& clock, const regsim::RegsimOptions& options, regsim::RegisterSettings settings,
                std::vector<std::string>& events)
      : clock_(clock), options_(options), settings_(std::move(settings)), events_(events) {}

  void open() {
    // A copy takes the event callback, so settings_ stays as given and a second open() starts a
    // new simulator from the same settings. The callback holds `this`, so the line must stay at
    // its address while the simulator lives.
    auto settings = settings_;
    settings.on_event = [this](const std::string& e) { events_.push_back(e); };
    sim_ = std::make_unique<regsim::LineSimulator>(options_, std::make_unique<regsim::RegisterPeer>(settings));
    sim_->start(clock_.monotonic());
    ++opens_;
    closed_ = false;
  }

  // Never waits: it hands over what is due by now, or 0 when nothing is. With 5 characters ready
  // and max 3 it returns 3 and keeps 2 for the next read.
  std::size_t read(char* buffer, std::size_t max) {
    pull();
    const std::size_t n = std::min(max, ready_.size());
    std::copy_n(ready_.data(), n, buffer);
    ready_.erase(0, n);
    return n;
  }

  bool wait_readable(double seconds) {
    const double until = clock_.monotonic() + seconds;
    const bool had_carrier = carrier();
    for (;;) {
      pull();
      // A change of carrier ends the wait just as characters do, so true can come with nothing to
      // read, and a dropped call is noticed before the time-out.
      if (!ready_.empty() || carrier() != had_carrier) return true;
      const double now = clock_.monotonic();
      if (now >= until) return false;
      // The lower bound keeps the clock moving when the next event is already due, which would
      // otherwise loop for ever. At time 10 with the wait ending at 12, an event at 10.5 sleeps
      // 0.5, one at 9 sleeps 0.0001 and one at 50 sleeps 2.
      const double next = std::clamp(sim_->next_wakeup(), now + 1e-4, until);
      clock_.sleep(next - now);
    }
  }

  void write(std::string_view bytes) {
    written_ += bytes;
    sim_->from_poller(bytes, clock_.monotonic());
  }
  bool carrier() {
    pull();
    return sim_->carrier();
  }
  void set_baud(int baud) {
    bauds_.push_back(baud);
    sim_->set_baud(baud, clock_.monotonic());
  }
  // Only sets the flag: the simulator and the record of what was written remain for the test to
  // look at.
  void close() { closed_ = true; }

  const std::string& written() const { return written_; }
  const std::vector<int>& bauds() const { return bauds_; }
  bool closed() const { return closed_; }
  int opens() const { return opens_; }

 private:
  // Collects what the simulator has sent up to the present moment, behind anything not yet read,
  // so the order of characters is kept.
  void pull() { ready_ += sim_->advance(clock_.monotonic()); }

  FakeClock& clock_;
  regsim::RegsimOptions options_;
  regsim::RegisterSettings settings_;
  std::vector<std::string>& events_;
  std::unique_ptr<regsim::LineSimulator> sim_;
  std::string ready_;
  std::string written_;
  std::vector<int> bauds_;
  bool closed_ = false;
  int opens_ = 0;
};

class SimulatedPorts : public platform::SerialPorts {
 public:
  SimulatedPorts(FakeClock& clock, const regsim::RegsimOptions& options, regsim::RegisterSettings settings)
      : line_(clock, options, std::move(settings), events_) {}

  // Each port number leads to the same line, and each successful open restarts its simulator. The
  // request is noted before fail_open is looked at, so a refused open shows in `opened` but is not
  // counted by the line's opens().
  std::unique_ptr<platform::SerialPort> open(int port_number, const std::string& options) override {
    opened.push_back(port_number);
    opened_options.push_back(options);
    if (fail_open) throw RunError(kDeviceUnavailable, "test");
    line_.open();
    return std::make_unique<Handle>(line_);
  }

  SimulatedLine& line() { return line_; }
  const std::vector<std::string>& events() const { return events_; }

  std::vector<int> opened;
  std::vector<std::string> opened_options;
  bool fail_open = false;

 private:
  // The caller owns the handle but the line belongs to SimulatedPorts, which must outlive it.
  // written() and bauds() can therefore still be read after the job has destroyed its port.
  class Handle : public platform::SerialPort {
   public:
    explicit Handle(SimulatedLine& line) : line_(line) {}
    std::size_t read(char* buffer, std::size_t max) override { return line_.read(buffer, max); }
    bool wait_readable(double seconds) override { return line_.wait_readable(seconds); }
    void write(std::string_view bytes) override { line_.write(bytes); }
    bool carrier() override { return line_.carrier(); }
    void set_baud(int baud) override { line_.set_baud(baud); }
    void close() override { line_.close(); }

   private:
    SimulatedLine& line_;
  };

  // Declared before line_, which keeps a reference to it, so it is destroyed after the simulator
  // that reports into it.
  std::vector<std::string> events_;
  SimulatedLine line_;
};

}  // namespace kv::testing
