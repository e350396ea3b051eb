// A CallLine on a real port and the real clock: a key script for the
// keyboard, the communications log and the ports' lock files in a test
// directory.
#pragma once

#include <memory>
#include <string>

#include "platform/clock/clock.h"
#include "platform/console/screen.h"
#include "platform/console/script_keyboard.h"
#include "platform/serial/serial.h"
#include "poller/call_line.h"
#include "poller/comm_log.h"
#include "support/fake_env.h"

namespace kv::poller {

class RealLine {
 public:
  // `setting` as KV_COM1 takes it; `keys` a key script.
  RealLine(const std::string& setting, const std::string& keys, double time_limit = 2700)
      : clock_(platform::make_system_clock(std::nullopt)),
        keys_(keys, *clock_),
        times_{clock_->monotonic(), clock_->monotonic() + time_limit} {
    log_.open(fake_.path("KVDCOMX"));
    line.attach(platform::open_serial_setting(setting, fake_.dir()));
  }
  ~RealLine() { line.close(); }

  double now() { return clock_->monotonic(); }
  std::string comm_log() {
    log_.close();
    return fake_.read_file("KVDCOMX");
  }

 private:
  testing::FakeEnv fake_;
  std::unique_ptr<platform::Clock> clock_;
  platform::ScriptKeyboard keys_;
  platform::Screen screen_;
  PlainStatements statements_;
  CommLog log_{*fake_.env.fs, statements_};
  CallClock times_;

 public:
  CallLine line{*clock_, keys_, screen_, log_, statements_, times_};
};

}  // namespace kv::poller
