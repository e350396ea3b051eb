// A CallLine on a scripted fake port and the FakeEnv clock, keyboard and
// screen, with the communications log in the test's directory.
#pragma once

#include <gtest/gtest.h>

#include "poller/call_line.h"
#include "poller/comm_log.h"
#include "support/fake_env.h"
#include "support/fake_serial.h"

namespace kv::poller {

class LineFixture : public ::testing::Test {
 protected:
  LineFixture() {
    times.call_start = fake.clock.monotonic();
    times.time_limit = times.call_start + 2700;
    log.open(fake.path("KVDCOMX"));
    line.attach(ports.open(1, ""));
  }

  // Seconds the fake clock moved since `from`.
  double since(double from) { return fake.clock.monotonic() - from; }
  std::string comm_log() {
    log.close();
    return fake.read_file("KVDCOMX");
  }

  testing::FakeEnv fake;
  testing::FakeSerialPorts ports{fake.clock};
  testing::FakeSerialPort& port = ports.port(1);
  PlainStatements statements;
  CommLog log{*fake.env.fs, statements};
  CallClock times;
  CallLine line{fake.clock, fake.keys, fake.screen, log, statements, times};
};

}  // namespace kv::poller
