/*
 * Hands control to job_main with a job body that passes the environment and the block to run_rque.
 */
#include "frame/job.h"
#include "queue/companions.h"

int main(int argc, char** argv) {
  return kv::job_main(argc, argv,
                      {"kv0rque", "report queue stand-in: ends the store's report request, hands control on", nullptr},
                      [](kv::platform::Env& env, kv::Block& block) { return kv::tools::run_rque(env, block); });
}
