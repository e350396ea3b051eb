/*
 * Starts the child with its output going to two temporary files, waits for it, and reads the files
 * back once it has ended. Files rather than pipes mean that a child with much output cannot block
 * on a full pipe while the parent waits.
 */
#include "support/run_process.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/child_setup.h"

namespace kv::testing {
namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

std::string bin_path(const std::string& name) { return std::string(KV_BIN_DIR) + "/" + name; }

ProcessResult run_process(const std::vector<std::string>& argv, const std::string& cwd,
                          const std::map<std::string, std::string>& env, double timeout_seconds) {
  char out_name[] = "/tmp/kvproc-outXXXXXX";
  char err_name[] = "/tmp/kvproc-errXXXXXX";
  // Only the names are needed, as the child setup takes paths.
  close(mkstemp(out_name));
  close(mkstemp(err_name));
  ProcessResult result;
  const ChildSetup setup{.argv = argv, .cwd = cwd, .env = env, .out_path = out_name, .err_path = err_name};
  if (const auto pid = start_child(setup)) {
    auto status = wait_child(*pid, timeout_seconds);
    if (!status) {
      // No status means the time ran out; the child is still reaped after the kill, so no zombie
      // stays behind.
      kill(*pid, SIGKILL);
      status = reap_child(*pid);
    }
    result.status = *status;
  } else {
    result.status = 127;  // as a shell says of a program it cannot start
  }
  result.out = slurp(out_name);
  result.err = slurp(err_name);
  // A child that itself exits with 127 and wrote an error keeps its own text.
  if (result.status == 127 && result.err.empty())
    result.err = "run_process: cannot start " + (argv.empty() ? std::string("nothing") : argv[0]) + " in " + cwd + "\n";
  unlink(out_name);
  unlink(err_name);
  return result;
}

}  // namespace kv::testing
