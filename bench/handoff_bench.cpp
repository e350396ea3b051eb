// One hand-off: read the block, run the prologue, write the block, exec the
// next program. BM_HandOffAgainstHello runs paired rounds: kv0rque handing
// control to kv0vp, against kv0vp started directly plus a static program
// that does nothing (the least a hand-off can cost: one more program
// started). A round's ratio is the first over the second; the run reports
// their min, median and max, and cpu_median compares the children's
// processor time (the median of each half). The single starts follow for
// reference.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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

struct Cost {
  double wall_ms = 0;
  double cpu_ms = 0;  // user and system time of the program and what it execs
  Cost& operator+=(const Cost& o) {
    wall_ms += o.wall_ms;
    cpu_ms += o.cpu_ms;
    return *this;
  }
};

double children_cpu_ms() {
  rusage r{};
  getrusage(RUSAGE_CHILDREN, &r);
  return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1e3 + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e3;
}

Cost cost_of_run(const std::string& program) {
  const double cpu = children_cpu_ms();
  const auto start = std::chrono::steady_clock::now();
  run(program);
  return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
          children_cpu_ms() - cpu};
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void BM_HandOffAgainstHello(benchmark::State& state) {
  scratch();
  std::vector<double> ratios;
  std::vector<double> cpu_hand_off;
  std::vector<double> cpu_alone;
  bool hand_off_first = true;
  for (auto _ : state) {
    // The two halves take turns going first, so neither always meets a
    // warmer cache.
    Cost hand_off;
    Cost alone;
    if (hand_off_first) hand_off = cost_of_run("kv0rque");
    alone += cost_of_run("kv0vp");
    alone += cost_of_run("static_hello");
    if (!hand_off_first) hand_off = cost_of_run("kv0rque");
    hand_off_first = !hand_off_first;
    ratios.push_back(hand_off.wall_ms / alone.wall_ms);
    cpu_hand_off.push_back(hand_off.cpu_ms);
    cpu_alone.push_back(alone.cpu_ms);
  }
  std::sort(ratios.begin(), ratios.end());
  state.counters["min"] = ratios.front();
  state.counters["median"] = ratios[ratios.size() / 2];
  state.counters["max"] = ratios.back();
  // Processor time comes in clock ticks per run: compared as medians.
  state.counters["cpu_median"] = median(cpu_hand_off) / std::max(median(cpu_alone), 1e-9);
}
BENCHMARK(BM_HandOffAgainstHello)->Iterations(500)->Unit(benchmark::kMillisecond)->UseRealTime();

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
