/*
 * Passes the command line straight to poller_main and exits with its result.
 */
#include "poller/poller_job.h"

int main(int argc, char** argv) { return kv::poller::poller_main(argc, argv); }
