/*
 * Passes the closing job's program data and run_close_job to job_main, whose result becomes the
 * exit status.
 */
#include "close/close_job.h"

int main(int argc, char** argv) {
  const kv::ProgramInfo info{"kv0close", "closing job: closes a store's business days, weeks, periods and years",
                             kv::close::kCloseVersion};
  return kv::job_main(argc, argv, info, kv::close::run_close_job);
}
