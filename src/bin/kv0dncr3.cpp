/*
 * Passes the command line straight to convert_main and exits with its result.
 */
#include "convert/convert_job.h"

int main(int argc, char** argv) { return kv::convert::convert_main(argc, argv); }
