// Test doubles of the devices that only take output: they record what they
// got.
#pragma once

#include <string>
#include <vector>

#include "platform/console/screen.h"
#include "platform/diagnostics.h"
#include "platform/printer.h"
#include "platform/process/launcher.h"
#include "platform/serial/serial.h"
#include "platform/speaker.h"

namespace kv::testing {

// Collects the printer's bytes. fail_next(n) makes the next n writes throw
// RunError(number) without printing anything.
class RecordingDiagnostics : public platform::Diagnostics {
 public:
  void failure(const std::string& line) override { failures.push_back(line); }
  void notice(const std::string& line) override { notices.push_back(line); }
  std::vector<std::string> failures;
  std::vector<std::string> notices;
};

class RecordingPrinter : public platform::Printer {
 public:
  void write(std::string_view bytes) override;
  void set_width(int columns) override { width = columns; }
  void close() override { ++closes; }

  void fail_next(int times, int error_number = 25) {
    failures_left = times;
    failure_number = error_number;
  }

  std::string output;  // every byte written, in order
  int width = 80;
  int closes = 0;
  int failures_left = 0;
  int failure_number = 25;
  int failed_writes = 0;
};

class RecordingSpeaker : public platform::Speaker {
 public:
  struct Tone {
    double frequency, ticks;
    bool operator==(const Tone&) const = default;
  };
  void tone(double frequency, double ticks) override { tones.push_back({frequency, ticks}); }
  void beep() override { ++beeps; }

  std::vector<Tone> tones;
  int beeps = 0;
};

// Records each hand-off and returns (a real one never does). fail_next()
// makes the next exec throw RunError(number) instead.
class RecordingLauncher : public platform::Launcher {
 public:
  struct Call {
    std::string program_dir, name;
    platform::HandOffSettings settings;
  };
  void exec(const std::string& program_dir, const std::string& name,
            const platform::HandOffSettings& settings) override;
  void fail_next(int times = 1, int error_number = 53) {
    failures_left = times;
    failure_number = error_number;
  }

  std::vector<Call> calls;
  int failures_left = 0;
  int failure_number = 53;
};

// A display that writes one line per event into `log`:
//   "cls", "print R,C[,pos] BYTES", "eol", "cell R,C CH", "scroll", "bell",
//   "flush"; counts bells and clears.
class RecordingDisplay : public platform::Display {
 public:
  void cleared() override;
  void printed(int row, int col, std::string_view bytes, bool positioned) override;
  void line_ended() override { log.push_back("eol"); }
  void cell_written(int row, int col, platform::Cell cell) override;
  void scrolled() override { log.push_back("scroll"); }
  void bell() override;
  void flush() override { log.push_back("flush"); }

  std::vector<std::string> log;
  int bells = 0;
  int clears = 0;
};

// No serial ports: every open is RunError(68), device unavailable.
class NoSerialPorts : public platform::SerialPorts {
 public:
  std::unique_ptr<platform::SerialPort> open(int port_number, const std::string& options) override;
  std::vector<int> opened;  // the port numbers asked for
};

}  // namespace kv::testing
