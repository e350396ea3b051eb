// One hand-off: read the block, run the prologue, write the block, exec the
// next program. Measured as the time kv0rque takes to hand control to kv0vp,
// less the time kv0vp takes when started directly.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "frame/block_file.h"
#include "platform/files/files.h"
#include "tools/kvblock.h"

extern char** environ;

namespace {

struct Scratch {
  Scratch() {
    char name[] = "/tmp/kvbench-XXXXXX";
    dir = mkdtemp(name);
    dir += "/";
    fs = kv::platform::make_posix_file_system();
    kv::Block block = kv::tools::default_block(dir, std::string(KV_BIN_DIR) + "/");
    block.next_program = "kv0vp";
    for (int r = 1; r <= 32; ++r)
      for (int f = 1; f <= 11; ++f) block.store_table[r][f] = "store " + std::to_string(r);
    for (int n = 1; n <= 32; ++n) block.polled_flags[n] = std::string(60, 'X');
    kv::save_block(*fs, dir + "KVBLOCK", block);
    setenv("KV_BLOCK", (dir + "KVBLOCK").c_str(), 1);
  }
  ~Scratch() { std::filesystem::remove_all(dir); }
  std::string dir;
  std::unique_ptr<kv::platform::FileSystem> fs;
};

Scratch& scratch() {
  static Scratch s;
  return s;
}

void run(const std::string& program) {
  const std::string path = std::string(KV_BIN_DIR) + "/" + program;
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ) != 0) std::abort();
  int status = 0;
  waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
}

void BM_BlockReadAndWrite(benchmark::State& state) {
  auto& s = scratch();
  for (auto _ : state) {
    kv::Block block = kv::load_block(*s.fs, s.dir + "KVBLOCK");
    block.version_tag = "6.0:000";
    kv::save_block(*s.fs, s.dir + "KVBLOCK", block);
  }
}
BENCHMARK(BM_BlockReadAndWrite)->Unit(benchmark::kMicrosecond);

void BM_StartStaticHello(benchmark::State& state) {
  scratch();
  for (auto _ : state) run("static_hello");
}
BENCHMARK(BM_StartStaticHello)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StartKv0vpAlone(benchmark::State& state) {
  scratch();
  for (auto _ : state) run("kv0vp");
}
BENCHMARK(BM_StartKv0vpAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Kv0rqueHandsOffToKv0vp(benchmark::State& state) {
  scratch();
  for (auto _ : state) run("kv0rque");
}
BENCHMARK(BM_Kv0rqueHandsOffToKv0vp)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
