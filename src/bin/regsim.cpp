// regsim: the simulated register and its line, served as a network serial
// port for the poller (see regsim --help and docs/serial.md).
#include "regsim/register_factory.h"
#include "regsim/regsim_app.h"

int main(int argc, char** argv) { return kv::regsim::regsim_main(argc, argv, kv::regsim::make_register); }
