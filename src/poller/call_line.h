// The serial line of one call: the port, the two line readers (modem replies
// and register lines), the timed wait, the carrier and the speed fall-back.
//
// Every wait polls the keyboard (ESC fails the poll) and waits on the port
// or the clock in short slices, so a silent line costs no processor time.
// The line readers also fail as soon as the call time limit passes, so a
// line that never goes quiet cannot hold the call past it.
// All time-outs and the call time limit are measured on the monotonic clock.
// "Fail" throws PollFailure.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "frame/statements.h"
#include "platform/clock/clock.h"
#include "platform/console/keyboard.h"
#include "platform/console/screen.h"
#include "platform/serial/serial.h"
#include "poller/comm_log.h"
#include "poller/poll_failure.h"

namespace kv::poller {

struct CallClock {
  double call_start = 0;  // monotonic; every "Timer" value is the time since
  double time_limit = 0;  // monotonic end of the call (start of the job + 2700 s)
};

class CallLine {
 public:
  CallLine(platform::Clock& clock, platform::Keyboard& keyboard, platform::Screen& screen, CommLog& log,
           Statements& statements, CallClock& times);

  void attach(std::unique_ptr<platform::SerialPort> port) {
    port_ = std::move(port);
    carrier_seen_ = false;
  }
  bool attached() const { return port_ != nullptr; }
  void close();

  // Seconds since the call start.
  double elapsed();
  bool past_time_limit();

  // Waits `seconds` (fractions allowed); ESC fails.
  void timed_wait(double seconds);
  // Appends CR, remembers it as the last command, shows it on rows 20-21 and
  // writes it.
  void send_modem_command(std::string_view command);
  // One modem response line: the modem's echo of the last command and empty
  // lines are passed over; empty after 3 seconds without a character or 30
  // seconds in all.
  std::string read_modem_line();
  // Body + checksum + CR.
  void send_message(std::string_view body);
  // One register line without its CR (anything after the CR is dropped), or
  // what came before `char_timeout` seconds (2 when 0 is given) without a
  // character or 30 seconds in all. A lost carrier logs "Line Dropped" and
  // fails; a carrier never present since the port was opened fails once the
  // character time-out has passed without it, logging "Line has no carrier
  // detect" instead. A line longer than kMaxRegisterLine keeps
  // its start.
  std::string read_register_line(double char_timeout);
  bool carrier();
  // Waits until the carrier is present; fails after `limit` seconds, saying
  // so in the log.
  void wait_for_carrier(double limit);
  // The speed fall-back: the port runs at 1200 baud from now on (logged).
  void lower_speed();
  // A fault or the cause of a failure, for the person reading the log: "    "
  // + text + " - Timer: " + elapsed in the log, the text on the screen at
  // row kReportRow, column kReportColumn.
  void report(std::string_view text);

  const std::string& last_command() const { return last_command_; }
  // The last text report() gave: why a failed call ended, as the log says.
  const std::string& last_report() const { return last_report_; }

 private:
  [[noreturn]] void fail();
  void fail_if_past_time_limit();
  bool esc_pressed();
  // ESC fails the poll, saying so.
  void fail_on_escape();
  // Appends whatever has arrived; true when something did.
  bool take_input(std::string& into);
  void wait_input(double seconds);
  void show_modem_command(std::string_view command);
  void show_modem_reply(std::string_view reply);
  // Whole seconds of the monotonic clock, as the register line reader counts.
  long whole_seconds();

  platform::Clock& clock_;
  platform::Keyboard& keyboard_;
  platform::Screen& screen_;
  CommLog& log_;
  Statements& statements_;
  CallClock& times_;
  std::unique_ptr<platform::SerialPort> port_;
  std::string last_command_;
  std::string last_report_;
  std::size_t expected_line_length_ = 0;  // the last register line, with its CR
  bool carrier_seen_ = false;             // since the port was attached
};

// Where report() shows its text: the free row of the status box.
inline constexpr int kReportRow = 13;
inline constexpr int kReportColumn = 8;
inline constexpr std::size_t kReportWidth = 64;
// What one look at the port takes at most.
inline constexpr std::size_t kTakeMost = 4096;
// The line readers' own bounds. A register line (a data block with its
// header and checksum) is well under 300 characters; modem replies are a
// few words.
inline constexpr std::size_t kMaxRegisterLine = 2048;
inline constexpr std::size_t kMaxModemBuffer = 1024;
inline constexpr std::size_t kModemTailKept = 256;

// The slice a wait sleeps between two looks at the keyboard.
inline constexpr double kWaitSlice = 0.05;
// Once a register line has started, the reader lets characters gather
// instead of waking for each one: it sleeps towards the expected end of the
// line (the length of the last line, at the rate the characters come), in
// steps of at most kLineGatherMost, and looks every kLineGather near the
// end, so at most about kLineGather is added to a line.
inline constexpr double kLineGather = 0.01;
inline constexpr double kLineGatherMost = 0.05;

// The arrival of one line: its first and latest batch of characters.
class LineArrival {
 public:
  void note(std::size_t size, double now);
  // Seconds to sleep before looking again.
  double gather(std::size_t size, std::size_t expected) const;

 private:
  std::size_t first_size_ = 0, latest_size_ = 0;
  double first_at_ = 0, latest_at_ = 0;
};

}  // namespace kv::poller
