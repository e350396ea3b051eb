// The real Env, built from the process environment.
#include "platform/env.h"

#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace kv::platform {
namespace {

// The variable's value; nullopt when unset (or, unless `empty_counts`, empty).
std::optional<std::string> variable(const char* name, bool empty_counts = false) {
  const char* v = std::getenv(name);
  if (!v || (!empty_counts && *v == '\0')) return std::nullopt;
  return std::string(v);
}

std::string variable_or(const char* name, const char* fallback) { return variable(name).value_or(fallback); }

}  // namespace

struct SystemEnv::Parts {
  std::unique_ptr<FileSystem> fs;
  std::unique_ptr<Clock> clock;
  std::unique_ptr<Keyboard> keyboard;
  std::unique_ptr<Screen> screen;
  std::unique_ptr<Display> display;
  std::unique_ptr<Printer> printer;
  std::unique_ptr<Speaker> speaker;
  std::unique_ptr<Launcher> launcher;
  std::unique_ptr<SerialPorts> serial;
  std::unique_ptr<Diagnostics> diagnostics;
  std::unique_ptr<Locks> locks;

  ~Parts() {
    // The display looks at the screen: it goes first.
    if (screen) screen->set_display(nullptr);
    display.reset();
  }
};

SystemEnv::SystemEnv(SerialPortsMaker serial, const std::string& program) : parts_(std::make_unique<Parts>()) {
  Parts& p = *parts_;
  std::optional<LocalTime> start;
  if (auto now = variable("KV_NOW")) {
    start = parse_kv_now(*now);
    if (!start) throw std::invalid_argument("KV_NOW: malformed date and time \"" + *now + "\"");
  }
  p.fs = make_posix_file_system();
  p.clock = make_system_clock(start);
  if (auto keys = variable("KV_KEYS", true))
    p.keyboard = make_script_keyboard(*keys, *p.clock);
  else
    p.keyboard = make_terminal_keyboard();

  bool terminal = ::isatty(STDOUT_FILENO);
  p.screen = std::make_unique<Screen>();
  p.display = terminal ? make_terminal_display(*p.screen, STDOUT_FILENO)
                       : make_transcript_display(STDOUT_FILENO, TranscriptWrites::Gathered);
  p.screen->set_display(p.display.get());
  if (auto dump = variable("KV_SCREEN_DUMP")) p.screen->set_dump_path(*dump);

  p.printer = make_file_printer(variable_or("KV_PRINTER", "LPT1.TXT"));
  p.speaker = make_speaker(terminal);
  p.launcher = make_exec_launcher();
  if (serial) {
    p.serial = serial(variable_or("KV_COM1", "/dev/ttyS0"), variable_or("KV_COM2", "/dev/ttyS1"),
                      variable_or("KV_LOCK_DIR", ""));
    if (auto name = variable("KV_PORT_NAME")) p.serial = with_port_one_name(std::move(p.serial), *name);
  }

  env_.fs = p.fs.get();
  env_.clock = p.clock.get();
  env_.screen = p.screen.get();
  env_.keyboard = p.keyboard.get();
  env_.printer = p.printer.get();
  env_.speaker = p.speaker.get();
  env_.launcher = p.launcher.get();
  env_.serial = p.serial.get();
  p.diagnostics = make_system_diagnostics(program);
  env_.diagnostics = p.diagnostics.get();
  p.locks = make_file_locks();
  env_.locks = p.locks.get();
  env_.block_path = variable_or("KV_BLOCK", "KVBLOCK");
  env_.access_code = variable_or("KV_ACCESS_CODE", "4817302651");
  env_.comm_log = variable_or("KV_COMM_LOG", "");
  env_.night_step = variable_or("KV_NIGHT_STEP", "");
  env_.night_errors = variable_or("KV_NIGHT_ERRORS", "");
  env_.port_name = variable_or("KV_PORT_NAME", "");
  env_.pass_clock = start.has_value();
}

SystemEnv::~SystemEnv() = default;

}  // namespace kv::platform
