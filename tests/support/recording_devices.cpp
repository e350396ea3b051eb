/*
 * Notes each call in public members for a test to read afterwards, and throws a RunError where a
 * failure was asked for. The printer and the launcher count failures_left down to 0 and then work
 * normally again.
 */
#include "support/recording_devices.h"

#include "base/run_error.h"

namespace kv::testing {

void RecordingPrinter::write(std::string_view bytes) {
  // Throws before the append, so a failed write leaves no bytes in `output`.
  if (failures_left > 0) {
    --failures_left;
    ++failed_writes;
    throw RunError(failure_number, "printer");
  }
  output.append(bytes);
}

void RecordingLauncher::exec(const std::string& program_dir, const std::string& name,
                             const platform::HandOffSettings& settings) {
  // Recorded before the failure check, so failed hand-offs are in `calls` too.
  calls.push_back({program_dir, name, settings});
  if (failures_left > 0) {
    --failures_left;
    throw RunError(failure_number, program_dir + name);
  }
}

void RecordingDisplay::cleared() {
  ++clears;
  log.push_back("cls");
}

void RecordingDisplay::printed(int row, int col, std::string_view bytes, bool positioned) {
  // Row 3, column 10, "OK" gives "print 3,10,pos OK" when positioned, else "print 3,10 OK".
  log.push_back("print " + std::to_string(row) + "," + std::to_string(col) + (positioned ? ",pos " : " ") +
                std::string(bytes));
}

void RecordingDisplay::cell_written(int row, int col, platform::Cell cell) {
  log.push_back("cell " + std::to_string(row) + "," + std::to_string(col) + " " +
                std::string(1, static_cast<char>(cell.ch)));
}

void RecordingDisplay::bell() {
  ++bells;
  log.push_back("bell");
}

std::unique_ptr<platform::SerialPort> NoSerialPorts::open(int port_number, const std::string&) {
  opened.push_back(port_number);
  throw RunError(kDeviceUnavailable, "COM" + std::to_string(port_number));
}

}  // namespace kv::testing
