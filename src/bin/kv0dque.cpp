/*
 * Chooses between three kinds of run from one command line: writing a new queue file, running or
 * querying the night, and taking one step as a job of the suite. main tests for them in that
 * order, so --init wins over the operand night, and the job frame starts only when no operand is
 * left. In the job frame, the environment variable KV_NIGHT_RETURN decides whether the block goes
 * to run_night_return or to run_dque.
 */
#include <cstdlib>
#include <ostream>

#include "frame/command_line.h"
#include "frame/job.h"
#include "platform/files/files.h"
#include "queue/companions.h"
#include "queue/night_command.h"

// kv0dque --init stores="1 2" jobs="KV0PNCR3 KV0DNCR3" poll_date=0104 year_text=1988
// writes a new queue file; without arguments the queue runs its next step.
// kv0dque night --config FILE runs the night of the installation.
static int init_queue(const std::vector<std::string>& lines) {
  // Each KEY=VALUE argument becomes one line of queue text, so the arguments go through the same
  // parser as a queue text; stores="1 2" arrives as the line stores=1 2.
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  try {
    kv::tools::QueueState state = kv::tools::parse_queue(text);
    // A new queue starts at step 0 with nothing done, whatever the arguments said about either.
    state.step = 0;
    state.done.clear();
    // The file is replaced only after the whole text has been parsed; when parse_queue throws, the
    // queue file on disk stays as it was and the program ends with status 2.
    kv::platform::make_posix_file_system()->replace_file(kv::tools::kQueueFile, kv::tools::format_queue(state));
  } catch (const std::exception& e) {
    kv::platform::standard_error() << "kv0dque: " << e.what() << "\n";
    return 2;
  }
  return 0;
}

int main(int argc, char** argv) {
  static constexpr kv::ProgramInfo kInfo{
      "kv0dque", "job queue: runs a list of jobs for a list of stores (queue file KVDQUE)", nullptr};
  static constexpr kv::platform::OptionSpec kOptions[] = {
      {"init", 0, nullptr, "write a new queue file from the KEY=VALUE arguments (stores, jobs, poll_date, year_text)"},
      {"config", 'c', "FILE", "with the operand night: the night's settings (docs/night.md)"},
      {"status", 0, nullptr, "with night: print where the last night (or --date's) stands, and end"},
      {"again", 0, nullptr, "with night: call again the last night's stores that did not finish, or STORE..."},
      {"date", 0, "YYYYMMDD", "with night: the night of that day"},
  };
  const kv::platform::ProgramTexts texts{
      "kv0dque", "[--init KEY=VALUE... | night --config FILE [--status | --again [STORE...]] [--date YYYYMMDD]]",
      "Job queue: runs a list of jobs for a list of stores (queue file KVDQUE in the current directory).\n"
      "Without arguments it runs the queue's next step, started by a hand-off.\n"
      "'night --config FILE' runs the night of the whole installation: exit status 0 when every store\n"
      "finished its night, 1 when some store did not, 2 for settings the night cannot use.\n"
      "'--status' prints where a running or stopped night stands; '--again [STORE...]' calls again in the\n"
      "morning the stores of the last night that did not finish (or the stores named).\n"};
  const auto line = kv::platform::read_command_line(argc, argv, texts, kOptions);
  // A status set by read_command_line ends the program before an option or operand is acted on.
  if (line.exit_status) return *line.exit_status;
  if (line.has("init")) return init_queue(line.operands);
  if (!line.operands.empty() && line.operands.front() == "night") {
    if (!line.has("config")) return kv::platform::usage_error(texts, "night needs --config FILE", kv::platform::standard_error());
    kv::tools::NightCommand command;
    command.config_path = line.value("config");
    command.status = line.has("status");
    command.again = line.has("again");
    if (line.has("date")) command.date = line.value("date");
    // Both options choose what the night command does, so the pair is refused before anything
    // runs.
    if (command.status && command.again)
      return kv::platform::usage_error(texts, "--status and --again do not go together", kv::platform::standard_error());
    // The operands go in whole, with the word night still at the front; a false result ends with
    // status 2, the status the help text gives for unusable settings.
    if (!kv::tools::read_night_operands(line.operands, command, kv::platform::standard_error())) return 2;
    return kv::tools::run_night_command(command);
  }
  if (!line.operands.empty()) {
    return kv::platform::usage_error(texts, "arguments need --init or night, got '" + line.operands.front() + "'",
                                     kv::platform::standard_error());
  }
  // Started by a chain of the night: the block goes back to the supervisor.
  const char* night_return = std::getenv("KV_NIGHT_RETURN");
  // A variable that is set but empty counts as not set, so the queue's normal step runs.
  const bool returning = night_return && *night_return;
  return kv::run_job_program(kInfo, [&](kv::platform::Env& env, kv::Block& block) {
    if (returning) return kv::tools::run_night_return(env, block, night_return);
    return kv::tools::run_dque(env, block);
  });
}
