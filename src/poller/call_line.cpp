#include "poller/call_line.h"

#include <algorithm>
#include <cmath>

#include "base/run_error.h"
#include "wire/framing.h"

namespace kv::poller {

CallLine::CallLine(platform::Clock& clock, platform::Keyboard& keyboard, platform::Screen& screen, CommLog& log,
                   Statements& statements, CallClock& times)
    : clock_(clock), keyboard_(keyboard), screen_(screen), log_(log), statements_(statements), times_(times) {}

void CallLine::close() {
  if (!port_) return;
  auto port = std::move(port_);
  try {
    port->close();
  } catch (const RunError&) {
    // The call is over either way.
  }
}

double CallLine::elapsed() { return clock_.monotonic() - times_.call_start; }
bool CallLine::past_time_limit() { return clock_.monotonic() > times_.time_limit; }

void CallLine::fail() { throw PollFailure{}; }

void CallLine::report(std::string_view text) {
  last_report_ = std::string(text);
  log_.line("    " + std::string(text) + " - Timer: " + item(elapsed()));
  std::string shown(text.substr(0, kReportWidth));
  shown.resize(kReportWidth, ' ');
  screen_.locate(kReportRow, kReportColumn);
  screen_.print(shown);
}

void CallLine::fail_on_escape() {
  if (!esc_pressed()) return;
  report("ESC pressed");
  fail();
}

void CallLine::fail_if_past_time_limit() {
  if (past_time_limit()) fail();
}

bool CallLine::esc_pressed() {
  auto key = keyboard_.poll();
  return key && *key == "\x1B";
}

long CallLine::whole_seconds() { return static_cast<long>(std::floor(clock_.monotonic())); }

void CallLine::timed_wait(double seconds) {
  const double target = clock_.monotonic() + seconds;
  for (;;) {
    fail_on_escape();
    const double left = target - clock_.monotonic();
    if (left < 1e-6) return;
    clock_.sleep(std::min(kWaitSlice, left));
  }
}

bool CallLine::take_input(std::string& into) {
  bool got = false;
  statements_.stmt(2010, [&] {
    char buffer[512];
    // At most kTakeMost a call: a line that floods still leaves the reader
    // time to look at the carrier, the keyboard and the clock.
    for (std::size_t taken = 0; taken < kTakeMost;) {
      const std::size_t n = port_->read(buffer, sizeof buffer);
      if (n == 0) break;
      into.append(buffer, n);
      taken += n;
      got = true;
      if (n < sizeof buffer) break;
    }
  });
  return got;
}

void CallLine::wait_input(double seconds) {
  statements_.stmt(2020, [&] { port_->wait_readable(seconds); });
}

bool CallLine::carrier() {
  bool present = false;
  statements_.stmt(2030, [&] { present = port_->carrier(); });
  if (present) carrier_seen_ = true;
  return present;
}

void CallLine::lower_speed() {
  statements_.stmt(2040, [&] { port_->set_baud(1200); });
  report("Speed lowered to 1200 baud");
}

void CallLine::show_modem_command(std::string_view command) {
  screen_.locate(20, 12);
  screen_.print(std::string(20, ' '));
  screen_.locate(21, 12);
  screen_.print(std::string(20, ' '));
  screen_.locate(20, 2);
  screen_.print("To modem: " + std::string(command));
}

void CallLine::show_modem_reply(std::string_view reply) {
  screen_.locate(21, 12);
  screen_.print(std::string(20, ' '));
  screen_.locate(21, 2);
  screen_.print("Fr modem: " + std::string(reply));
}

void CallLine::send_modem_command(std::string_view command) {
  last_command_ = std::string(command) + "\r";
  show_modem_command(last_command_);
  statements_.stmt(2050, [&] { port_->write(last_command_); });
}

std::string CallLine::read_modem_line() {
  fail_if_past_time_limit();
  std::string buffer;
  const double start = clock_.monotonic();
  double last = start;
  for (;;) {
    const bool arrived = take_input(buffer);
    bool progressed = false;
    if (arrived) {
      last = clock_.monotonic();
      // Modem replies are short: a buffer this long without its line end is
      // noise, and only its tail can still hold the start of a reply.
      if (buffer.size() > kMaxModemBuffer) buffer.erase(0, buffer.size() - kModemTailKept);
    } else if (auto end = buffer.find("\r\n"); end != std::string::npos) {
      progressed = true;
      if (end == 0) {
        buffer.erase(0, 2);
      } else if (buffer.compare(0, end, last_command_) == 0 && end == last_command_.size()) {
        // The modem's echo of the command: drop it and the CR after it; the
        // LF left in front goes on a later pass.
        buffer.erase(0, end + 1);
      } else if (buffer[0] == '\r' || buffer[0] == '\n') {
        buffer.erase(0, 1);
      } else {
        std::string reply = buffer.substr(0, end);
        show_modem_reply(reply);
        return reply;
      }
    }
    fail_on_escape();
    fail_if_past_time_limit();  // a line that never goes quiet cannot outlast the call
    // 3 seconds after the last character or 30 after the start.
    const double deadline = std::min(last + 3, start + 30);
    const double now = clock_.monotonic();
    if (now >= deadline) return {};
    if (arrived)
      clock_.sleep(std::min(kLineGather, deadline - now));  // let the rest of the reply come
    else if (!progressed)
      wait_input(std::min(kWaitSlice, deadline - now));
  }
}

void CallLine::send_message(std::string_view body) {
  const std::string line = wire::framed(body);
  statements_.stmt(2060, [&] { port_->write(line); });
}

std::string CallLine::read_register_line(double char_timeout) {
  const long timeout = static_cast<long>(char_timeout == 0 ? 2 : char_timeout);
  fail_if_past_time_limit();
  const long start = whole_seconds();
  long last = start;
  std::string line;
  LineArrival arrival;
  for (;;) {
    const bool arrived = take_input(line);
    if (arrived) {
      last = whole_seconds();
      arrival.note(line.size(), clock_.monotonic());
    }
    if (!carrier()) {
      if (carrier_seen_) {
        report("Line Dropped");
        fail();
      }
      // A line that never had carrier did not drop: its cable or port lacks
      // carrier detect (the port's "nocd" setting tells the poller so). It
      // gets the read's own time-out to come up first, since a network port
      // in the middle may pass on the far end's carrier late.
      if (whole_seconds() - start > timeout) {
        report("Line has no carrier detect");
        fail();
      }
    }
    fail_on_escape();
    fail_if_past_time_limit();
    if (auto cr = line.find('\r'); cr != std::string::npos) {
      line.resize(cr);
      expected_line_length_ = cr + 1;
      return line;
    }
    // No register line is this long: keep its start, drop the flood.
    if (line.size() > kMaxRegisterLine) line.resize(kMaxRegisterLine);
    const long now = whole_seconds();
    if (now - start >= 30 || now - last > timeout) return line;
    if (arrived)
      clock_.sleep(arrival.gather(line.size(), expected_line_length_));
    else
      wait_input(kWaitSlice);
  }
}

void LineArrival::note(std::size_t size, double now) {
  if (first_size_ == 0) {
    first_size_ = size;
    first_at_ = now;
  }
  latest_size_ = size;
  latest_at_ = now;
}

double LineArrival::gather(std::size_t size, std::size_t expected) const {
  const std::size_t since_first = latest_size_ - first_size_;
  const double spent = latest_at_ - first_at_;
  if (expected <= size || since_first < 8 || spent <= 0) return kLineGather;
  const double rate = static_cast<double>(since_first) / spent;  // characters a second
  const double until_end = static_cast<double>(expected - size) / rate - kLineGather / 2;
  return std::clamp(until_end, kLineGather, kLineGatherMost);
}

void CallLine::wait_for_carrier(double limit) {
  const double start = clock_.monotonic();
  for (;;) {
    if (carrier()) return;
    if (clock_.monotonic() - start > limit) {
      report("Dial failed: no carrier detect " + std::to_string(static_cast<long>(limit)) + " seconds after the dial");
      fail();
    }
    fail_on_escape();
    clock_.sleep(kWaitSlice);
  }
}

}  // namespace kv::poller
