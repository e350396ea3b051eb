/*
 * Plays the far end of a serial line against a clock. Scripted input and carrier changes wait in
 * lists ordered by time; read() and carrier() use what is due now, while wait_readable() moves the
 * clock on to the next event. write() matches the written stream against the reply rules and
 * schedules the answers as new input. The job holds a handle that forwards to the line, so script
 * and records outlast its close.
 */
#include "support/fake_serial.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/run_error.h"

namespace kv::testing {

void FakeSerialPort::feed_at(double monotonic, std::string bytes) {
  if (bytes.empty()) return;
  // After every input already due at or before this time: arrival order.
  auto pos =
      std::upper_bound(inputs_.begin(), inputs_.end(), monotonic, [](double t, const Input& in) { return t < in.at; });
  inputs_.insert(pos, Input{monotonic, std::move(bytes)});
}

void FakeSerialPort::carrier_at(double monotonic, bool on) {
  // Changes given for the same moment keep their order, so the one given last decides what
  // carrier() reports.
  auto pos = std::upper_bound(carrier_changes_.begin(), carrier_changes_.end(), monotonic,
                              [](double t, const CarrierChange& c) { return t < c.at; });
  carrier_changes_.insert(pos, CarrierChange{monotonic, on});
}

void FakeSerialPort::reply_to(std::string trigger, std::string reply, double delay, int times) {
  // A times of 0 or less is stored as -1, which write() never counts down. The current length of
  // written_ becomes the rule's starting point.
  rules_.push_back(Rule{std::move(trigger), std::move(reply), delay, times > 0 ? times : -1, written_.size()});
}

std::string FakeSerialPort::take_written() {
  std::string out = written_.substr(taken_);
  taken_ = written_.size();
  return out;
}

std::size_t FakeSerialPort::unread() const {
  std::size_t n = 0;
  for (const Input& in : inputs_) n += in.bytes.size();
  return n;
}

void FakeSerialPort::check_open(const char* what) const {
  if (closed_) ADD_FAILURE() << "serial port used after close: " << what;
}

std::size_t FakeSerialPort::read(char* buffer, std::size_t max) {
  check_open("read");
  const double now = clock_.monotonic();
  std::size_t n = 0;
  // One call can join several due inputs and split the last: with "AB" and "CDE" due and max 4 it
  // gives "ABCD" and leaves "E" in front for the next call.
  while (n < max && !inputs_.empty() && inputs_.front().at <= now) {
    std::string& bytes = inputs_.front().bytes;
    const std::size_t take = std::min(max - n, bytes.size());
    std::copy_n(bytes.begin(), take, buffer + n);
    n += take;
    bytes.erase(0, take);
    if (bytes.empty()) inputs_.erase(inputs_.begin());
  }
  return n;
}

double FakeSerialPort::next_event_after(double now) const {
  double next = -1;
  for (const Input& in : inputs_)
    if (in.at > now) {
      next = in.at;
      break;
    }
  for (const CarrierChange& c : carrier_changes_)
    if (c.at > now) {
      if (next < 0 || c.at < next) next = c.at;
      break;
    }
  return next;
}

bool FakeSerialPort::wait_readable(double seconds) {
  check_open("wait_readable");
  const double now = clock_.monotonic();
  if (!inputs_.empty() && inputs_.front().at <= now) return true;
  // The negated test also sends a NaN wait back at once.
  if (!(seconds > 0)) return false;
  const double next = next_event_after(now);
  // From 1000.0 with a wait of 5, an event at 1002.5 sleeps 2.5 and gives true; one at 1006.0
  // sleeps the full 5 and gives false. A carrier change counts as an event, so read() may still
  // return 0 after true.
  if (next >= 0 && next <= now + seconds) {
    clock_.sleep(next - now);
    return true;
  }
  clock_.sleep(seconds);
  return false;
}

void FakeSerialPort::write(std::string_view bytes) {
  check_open("write");
  written_ += bytes;
  // The stream is read in order: the trigger completed first fires, and of
  // rules with the same trigger the first one still in use.
  for (;;) {
    Rule* best = nullptr;
    std::size_t best_end = 0;
    for (Rule& rule : rules_) {
      if (rule.times_left == 0) continue;
      // Searching the whole stream rather than this call's bytes lets a trigger be completed
      // across writes: "AT" and then "Z\r" fires a rule for "ATZ\r".
      const std::size_t at = written_.find(rule.trigger, std::max(rule.from, matched_upto_));
      if (at == std::string::npos) continue;
      const std::size_t end = at + rule.trigger.size();
      // The strict comparison keeps the earlier rule when two matches end at the same byte.
      if (!best || end < best_end) {
        best = &rule;
        best_end = end;
      }
    }
    if (!best) break;
    // The bytes up to here are used up for the other rules too, even for one whose longer trigger
    // overlaps this match.
    matched_upto_ = best_end;
    if (best->times_left > 0) --best->times_left;
    feed_after(best->delay, best->reply);
  }
  if (hook_) hook_(*this, bytes);
}

bool FakeSerialPort::carrier() {
  check_open("carrier");
  const double now = clock_.monotonic();
  bool on = carrier_initial_;
  for (const CarrierChange& c : carrier_changes_) {
    if (c.at > now) break;
    on = c.on;
  }
  return on;
}

void FakeSerialPort::set_baud(int baud) {
  check_open("set_baud");
  bauds_.push_back(baud);
  baud_ = baud;
}

void FakeSerialPort::reopen() {
  // Unread input, rules, written bytes and the baud rate all carry over to the new opening.
  closed_ = false;
  ++opens_;
}

namespace {

// What the job holds: forwards to the test's line; closing (or dropping it)
// closes the line.
class PortHandle : public platform::SerialPort {
 public:
  explicit PortHandle(FakeSerialPort& line) : line_(line) {}
  ~PortHandle() override {
    // A handle that was closed explicitly leaves the line alone here, as a newer handle may have
    // reopened it since.
    if (!closed_) line_.close();
  }
  std::size_t read(char* buffer, std::size_t max) override { return line_.read(buffer, max); }
  bool wait_readable(double seconds) override { return line_.wait_readable(seconds); }
  void write(std::string_view bytes) override { line_.write(bytes); }
  bool carrier() override { return line_.carrier(); }
  void set_baud(int baud) override { line_.set_baud(baud); }
  void close() override {
    closed_ = true;
    line_.close();
  }

 private:
  FakeSerialPort& line_;
  bool closed_ = false;
};

}  // namespace

std::unique_ptr<platform::SerialPort> FakeSerialPorts::open(int port_number, const std::string& options) {
  opens.push_back(Open{port_number, options});
  // Other numbers have to be refused before port() is called, because it maps everything except 2
  // to port 1.
  if (fail_open || (port_number != 1 && port_number != 2)) throw RunError(kDeviceUnavailable, "fake port");
  FakeSerialPort& line = port(port_number);
  line.reopen();
  return platform::with_serial_options(std::make_unique<PortHandle>(line), options);
}

}  // namespace kv::testing
