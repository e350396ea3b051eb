// Everything a job reaches outside itself, one narrow interface per device.
// Job logic uses only this; the real Env is built from the process
// environment, tests build one of doubles.
#pragma once

#include <memory>
#include <string>

#include "platform/clock/clock.h"
#include "platform/console/keyboard.h"
#include "platform/console/screen.h"
#include "platform/diagnostics.h"
#include "platform/files/files.h"
#include "platform/files/locks.h"
#include "platform/printer.h"
#include "platform/process/launcher.h"
#include "platform/serial/serial.h"
#include "platform/speaker.h"

namespace kv::platform {

struct Env {
  FileSystem* fs = nullptr;
  Clock* clock = nullptr;
  Screen* screen = nullptr;
  Keyboard* keyboard = nullptr;
  Printer* printer = nullptr;
  Speaker* speaker = nullptr;
  Launcher* launcher = nullptr;
  Diagnostics* diagnostics = nullptr;      // why a run failed, beside the fixed logs
  SerialPorts* serial = nullptr;           // none in a program without lines
  Locks* locks = nullptr;                  // none: jobs take no store lock
  std::string block_path = "KVBLOCK";      // KV_BLOCK
  std::string access_code = "4817302651";  // KV_ACCESS_CODE
  // KV_COMM_LOG: the poller writes the call to this file (exact path)
  // instead of KVDCOMX; the night supervisor appends it to KVDCOMX whole.
  std::string comm_log;
  // KV_NIGHT_STEP: the night's id of the step this job runs in; the
  // conversion keeps it in KVDNIGHT with its changes.
  std::string night_step;
  // KV_NIGHT_ERRORS: the error handler also writes each entry it logs to
  // this file, the step's own record of its errors: KVDELOG is shared with
  // the polls that run beside it.
  std::string night_errors;
  // KV_PORT_NAME: how the port behind KV_COM1 was set up, for messages
  // about it (the night: its line and the lines entry).
  std::string port_name;
  // KV_NOW was set: a hand-off sets it to the suite's current time, so the
  // next program runs on from here.
  bool pass_clock = false;
};

// Owns the real devices and the Env that points at them.
class SystemEnv {
 public:
  // Reads KV_BLOCK, KV_NOW, KV_KEYS, KV_SCREEN_DUMP, KV_PRINTER, KV_COM1,
  // KV_COM2, KV_LOCK_DIR and KV_ACCESS_CODE. A malformed KV_NOW or KV_KEYS throws
  // std::invalid_argument (the program stops like for a malformed block).
  // A variable set to the empty text counts as unset, except KV_KEYS (an
  // empty script: no keys at all). The screen goes to a terminal display
  // when standard output is a terminal, else to the plain transcript.
  // `serial` makes the serial ports; without it the program has none.
  // `program` names the program on standard error and in the system log.
  explicit SystemEnv(SerialPortsMaker serial = nullptr, const std::string& program = "kvsuite");
  ~SystemEnv();
  Env& env() { return env_; }

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
  Env env_;
};

}  // namespace kv::platform
