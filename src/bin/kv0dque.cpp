#include <cstring>
#include <iostream>

#include "frame/job.h"
#include "platform/files.h"
#include "tools/companions.h"

// kv0dque --init stores="1 2" jobs="KV0PNCR3 KV0DNCR3" poll_date=0104 year_text=1988
// writes a new queue file; without arguments the queue runs its next step.
static int init_queue(int argc, char** argv) {
  std::string text;
  for (int i = 2; i < argc; ++i) text += std::string(argv[i]) + "\n";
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
  if (argc > 1 && std::strcmp(argv[1], "--init") == 0) return init_queue(argc, argv);
  return kv::job_main(argc, argv,
                      {"kv0dque", "job queue: runs a list of jobs for a list of stores (queue file KVDQUE)", "1.0"},
                      [](kv::platform::Env& env, kv::Block& block) { return kv::tools::run_dque(env, block); });
}
