/*
 * Passes the door job's program data and run_door_job to job_main, whose result becomes the exit
 * status.
 */
#include "door/door_job.h"

int main(int argc, char** argv) {
  const kv::ProgramInfo info{"kv0door", "DOS door: leave the suite for the shell and come back",
                             kv::door::kDoorVersion};
  return kv::job_main(argc, argv, info, kv::door::run_door_job);
}
