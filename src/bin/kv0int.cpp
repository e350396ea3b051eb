/*
 * Passes the internal totals job's program data and run_internal_job to job_main, whose result
 * becomes the exit status.
 */
#include "internal/internal_job.h"

int main(int argc, char** argv) {
  const kv::ProgramInfo info{"kv0int", "internal totals job: store formulas posted as bracketed POS totals",
                             kv::internal::kVersion};
  return kv::job_main(argc, argv, info, kv::internal::run_internal_job);
}
