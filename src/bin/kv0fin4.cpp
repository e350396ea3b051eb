/*
 * Passes the posting job's program data and run_posting_job to job_main, whose result becomes the
 * exit status.
 */
#include "finpost/posting_job.h"

int main(int argc, char** argv) {
  const kv::ProgramInfo info{"kv0fin4", "financial posting job: POS totals into the business day's financial record",
                             kv::finpost::kPostingVersion};
  return kv::job_main(argc, argv, info, kv::finpost::run_posting_job);
}
