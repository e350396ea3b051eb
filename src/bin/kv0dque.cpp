#include <iostream>

#include "frame/job.h"
#include "platform/command_line.h"
#include "platform/files.h"
#include "tools/companions.h"

// kv0dque --init stores="1 2" jobs="KV0PNCR3 KV0DNCR3" poll_date=0104 year_text=1988
// writes a new queue file; without arguments the queue runs its next step.
static int init_queue(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  try {
    kv::tools::QueueState state = kv::tools::parse_queue(text);
    state.step = 0;
    state.done.clear();
    kv::platform::make_posix_file_system()->replace_file(kv::tools::kQueueFile, kv::tools::format_queue(state));
  } catch (const std::exception& e) {
    std::cerr << "kv0dque: " << e.what() << "\n";
    return 2;
  }
  return 0;
}

int main(int argc, char** argv) {
  static constexpr kv::ProgramInfo kInfo{
      "kv0dque", "job queue: runs a list of jobs for a list of stores (queue file KVDQUE)", nullptr};
  static constexpr kv::platform::OptionSpec kOptions[] = {
      {"init", 0, nullptr, "write a new queue file from the KEY=VALUE arguments (stores, jobs, poll_date, year_text)"},
  };
  const kv::platform::ProgramTexts texts{
      "kv0dque", "[--init KEY=VALUE...]",
      "Job queue: runs a list of jobs for a list of stores (queue file KVDQUE in the current directory).\n"
      "Without arguments it runs the queue's next step, started by a hand-off.\n"};
  const auto line = kv::platform::read_command_line(argc, argv, texts, kOptions);
  if (line.exit_status) return *line.exit_status;
  if (line.has("init")) return init_queue(line.operands);
  if (!line.operands.empty()) {
    return kv::platform::usage_error(texts, "arguments need --init, got '" + line.operands.front() + "'", std::cerr);
  }
  return kv::run_job_program(kInfo,
                             [](kv::platform::Env& env, kv::Block& block) { return kv::tools::run_dque(env, block); });
}
