/*
 * Runs the same run_menu_standin as kv0000 through job_main, under the title KV0VP.
 */
#include "frame/job.h"
#include "queue/companions.h"

int main(int argc, char** argv) {
  return kv::job_main(
      argc, argv, {"kv0vp", "stand-in for the program that hand-off code 99 starts", nullptr},
      [](kv::platform::Env& env, kv::Block& block) { return kv::tools::run_menu_standin(env, block, "KV0VP"); });
}
