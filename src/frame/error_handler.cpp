/*
 * Decides what becomes of an error raised in a job. On an attended job, printer trouble gets a
 * screen that waits for the operator and answers Retry; any other error is recorded and the job is
 * left. Both errhand forms meet in log_and_leave, which writes the night record, the KVDELOG entry
 * and the error screen, and hands off last because trap_hand_off does not return. A RunError while
 * writing either record is swallowed, so a failed record does not block the way out.
 */
#include "frame/error_handler.h"

#include "base/number_style.h"
#include "base/picture.h"
#include "frame/failure_report.h"

namespace kv {
namespace {

// The five fields take their values in the order kvdelog_line lists them. The last two span 10 and
// 8 places, the lengths of MM-DD-YYYY and HH:MM:SS.
constexpr const char* kLogPicture = "PROG \\      \\  ERROR  ###  LINE  #####  DATE  \\        \\  TIME  \\      \\";

bool printer_trouble(int number) { return number == kDeviceTimeout || number == kDeviceFault || number == kOutOfPaper; }

// The printer-not-ready screen: Retry after ENTER, or leaves to the menu.
TrapAction printer_not_ready(Job& job) {
  auto& screen = job.screen();
  auto& keyboard = job.keyboard();
  const Block& block = job.block();
  screen.cls();
  screen.print_line("* * * P R I N T E R   N O T   R E A D Y * * *");
  screen.print_line("");
  screen.print_line("PRESS <ENTER> WHEN READY OR [F1] TO EXIT THIS SECTION...");
  screen.dump();
  for (;;) {
    // One pass: a key if one comes within a beep's length, then the beep.
    auto key = keyboard.wait(0.25);
    // An empty exit key in the block matches nothing. Without the exhausted test, a keyboard with
    // no more keys to give would leave this loop beeping forever.
    const bool exit = (key && !block.exit_key.empty() && *key == block.exit_key) ||
                      (!key && keyboard.exhausted());  // no key can come: leave as the exit key would
    if (exit) {
      screen.cls();
      job.trap_hand_off("KV0000");
    }
    if (key && !block.help_key.empty() && *key == block.help_key) {
      screen.print_line("");
      screen.print_line("PLEASE CONSULT YOUR OPERATORS MANUAL");
      screen.print_line("FOR HELP...");
    } else if (key && *key == "\r") {
      screen.cls();
      // Retry makes run_statement call the failed statement's body again from its start, including
      // whatever it did before the failure.
      return TrapAction::Retry;
    }
    job.env().speaker->beep();
  }
}

TrapAction log_and_leave(Job& job, int error_number, int line, ErrhandForm form, const std::string& cause);

}  // namespace

void note_night_error(Job& job, int error_number, int line, const std::string& cause) {
  const std::string& path = job.env().night_errors;
  if (path.empty()) return;
  std::string entry = "program " + job.program_name() + "\nerror " + std::to_string(error_number) + "\nline " +
                      std::to_string(line) + "\n";
  const auto comma = job.operation_marker.find(',');
  // The marker counts only with at least two characters before its first comma: "A1,SORT" adds
  // "operation SORT", "A,SORT" adds nothing.
  if (comma != std::string::npos && comma >= 2) entry += "operation " + job.operation_marker.substr(comma + 1) + "\n";
  std::string one_line = cause;
  // The record has one entry to a line, so a line break inside the cause would look like a new
  // entry.
  for (auto& c : one_line)
    if (c == '\n' || c == '\r') c = ' ';
  if (!one_line.empty()) entry += "cause " + one_line + "\n";
  try {
    auto file = job.fs().open_append(path, platform::PathMode::Exact);
    file->write(entry + "end\n");
    file->flush();
  } catch (const RunError&) {
    // The night then finds the step ended without its own record.
  }
}

std::string kvdelog_line(const std::string& program_name, int error_number, double line, const std::string& date,
                         const std::string& time) {
  // A float holds whole numbers exactly up to 16777216, well past what the five-digit line field
  // can show.
  return format_picture(kLogPicture,
                        {program_name, static_cast<float>(error_number), static_cast<float>(line), date, time});
}

std::vector<std::string> marker_lines(const std::string& operation_marker) {
  const auto comma = operation_marker.find(',');
  if (comma == std::string::npos || comma < 2) return {};
  // "6.0,SORT,A" gives REV 6.0 and OPERATION "SORT,A": only the first comma splits. The leading
  // blanks line up the equals signs.
  return {"       REV = " + operation_marker.substr(0, comma), " OPERATION = " + operation_marker.substr(comma + 1)};
}

void append_error_log(platform::FileSystem& fs, const std::vector<std::string>& lines) {
  // One write: an entry stays whole when several jobs log at once.
  std::string entry;
  for (const auto& line : lines) entry += line + "\r\n";
  auto log = fs.open_append("KVDELOG");
  log->write(entry);
  log->flush();
}

// The printer test must stay in step with the one in log_and_leave, or an error the operator can
// still retry would be reported as a failure.
TrapAction errhand(Job& job, const RunError& error, int line, ErrhandForm form) {
  // Printer trouble asks the operator first; it is not a failure yet.
  if (job.unattended == 1 || !printer_trouble(error.number())) report_failure(job, error, line);
  return log_and_leave(job, error.number(), line, form, error.detail());
}

TrapAction errhand(Job& job, int error_number, int line, ErrhandForm form) {
  return log_and_leave(job, error_number, line, form, "");
}

namespace {

TrapAction log_and_leave(Job& job, int error_number, int line, ErrhandForm form, const std::string& cause) {
  if (job.unattended != 1 && printer_trouble(error_number)) return printer_not_ready(job);
  note_night_error(job, error_number, line, cause);

  // Read once, so that the log line and the screen show the same moment.
  const std::string date = job.date_text();
  const std::string time = job.time_text();
  std::vector<std::string> markers;
  if (form == ErrhandForm::Extended) markers = marker_lines(job.operation_marker);

  std::vector<std::string> log = {kvdelog_line(job.program_name(), error_number, line, date, time)};
  log.insert(log.end(), markers.begin(), markers.end());
  try {
    append_error_log(job.fs(), log);
  } catch (const RunError&) {
    // The error is still shown on the screen; the log is best effort.
  }

  auto& screen = job.screen();
  screen.cls();
  screen.print_line("PROG. " + job.program_name() + " ERROR #" + print_item(static_cast<float>(error_number)) +
                    " LINE#" + print_item(static_cast<float>(line)) + " TIME " + time + " DATE " + date);
  for (const auto& marker : markers) screen.print_line(marker);

  Block& block = job.block();
  if (job.unattended == 1) {
    // Cleared before the hand-off saves the block, as Job::finish does, so the next program starts
    // with no store extension.
    block.store_ext.clear();
    job.trap_hand_off(block.next_program);
  }
  screen.print_line("");
  screen.print_line("PRESS <ENTER> TO CONTINUE...");
  screen.dump();
  for (;;) {
    auto key = job.keyboard().wait(1.0);
    // Other keys are ignored; an exhausted keyboard counts as ENTER, so the wait can end.
    if ((key && *key == "\r") || (!key && job.keyboard().exhausted())) break;
  }
  screen.cls();
  job.trap_hand_off("KV0000");
}

}  // namespace

}  // namespace kv
