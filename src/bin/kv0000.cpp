/*
 * Hands control to job_main with a job body that runs run_menu_standin on the block under the back
 * office menu's title.
 */
#include "frame/job.h"
#include "queue/companions.h"

int main(int argc, char** argv) {
  return kv::job_main(argc, argv, {"kv0000", "menu stand-in: shows where the suite stopped and ends", nullptr},
                      [](kv::platform::Env& env, kv::Block& block) {
                        return kv::tools::run_menu_standin(env, block, "KV0000 - back office menu");
                      });
}
