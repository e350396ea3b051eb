// One poll of a realistic store through the simulator at true line speed:
// tables 5, 16-18, 24, 25, 29, 31, 33, 34, 60-62 of a few KB each, a direct
// line at 2400 baud. The simulator runs in this process, the poller is the
// installed program. Reported:
//
//   elapsed_s     the call on the line: carrier up to the quit message
//   wire_s        the time the register's bytes need on the line (10 bits a
//                 character): the physical limit of the transfer
//   quiet_s       waits of a second or more between the register's last byte
//                 and the poller's next message: the time-outs the dialogue
//                 waits out on a quiet line (the resynchronise reads before
//                 every table)
//   turnaround_s  the other gaps: the poller's reaction to each line
//   ratio         elapsed / wire
//   ratio_active  (elapsed - quiet) / wire: what the poller adds to the line
//   cpu_pct       the poller's processor time / its run time
//
// True line speed takes minutes, so this is not part of the test suite:
//   build/bin/poll_bench                       (about 6 minutes)
//   POLL_BENCH_SCALE=20 build/bin/poll_bench   (a quick look, scaled line)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "frame/block_file.h"
#include "poller/poll_files.h"
#include "regsim/register_factory.h"
#include "regsim/register_table_files.h"
#include "regsim/rfc2217_server_socket.h"
#include "storefiles/mbf.h"
#include "storefiles/poll_setup.h"
#include "storefiles/table_index.h"
#include "wire/framing.h"

extern char** environ;

namespace {

double now_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double scale_from_environment() {
  const char* text = std::getenv("POLL_BENCH_SCALE");
  const double scale = text ? std::atof(text) : 1.0;
  return scale > 0 ? scale : 1.0;
}

// What crossed the line and when, as the register saw it.
struct LineTrace {
  std::mutex mutex;
  double scale = 1;
  int baud = 2400;
  double start = -1;   // carrier up
  double last_in = 0;  // the poller's last message
  double free_at = 0;  // when the register's output queued so far has left
  double wire = 0, quiet = 0, turnaround = 0;
  long bytes_out = 0, bytes_in = 0;

  double char_seconds() const { return 10.0 / baud / scale; }
};

class TracedRegister : public kv::regsim::LinePeer {
 public:
  TracedRegister(std::unique_ptr<kv::regsim::LinePeer> inner, LineTrace& trace)
      : inner_(std::move(inner)), trace_(trace) {}

  void connected(int baud) override {
    {
      std::lock_guard lock(trace_.mutex);
      trace_.start = trace_.free_at = now_seconds();
      trace_.baud = baud;
    }
    inner_->connected(baud);
  }
  void received(std::string_view bytes, int baud) override {
    {
      std::lock_guard lock(trace_.mutex);
      const double t = now_seconds();
      trace_.baud = baud;
      if (t > trace_.free_at) (t - trace_.free_at >= 1.0 ? trace_.quiet : trace_.turnaround) += t - trace_.free_at;
      trace_.free_at = std::max(trace_.free_at, t);
      trace_.last_in = t;
      trace_.bytes_in += static_cast<long>(bytes.size());
    }
    inner_->received(bytes, baud);
  }
  std::string take_output() override {
    std::string out = inner_->take_output();
    if (!out.empty()) {
      std::lock_guard lock(trace_.mutex);
      const double t = now_seconds();
      const double busy = static_cast<double>(out.size()) * trace_.char_seconds();
      trace_.free_at = std::max(trace_.free_at, t) + busy;
      trace_.wire += busy;
      trace_.bytes_out += static_cast<long>(out.size());
    }
    return out;
  }
  bool wants_hang_up() override { return inner_->wants_hang_up(); }
  void tick(double now) override { inner_->tick(now); }

 private:
  std::unique_ptr<kv::regsim::LinePeer> inner_;
  LineTrace& trace_;
};

constexpr int kStoreTables[][2] = {{5, 2400},  {16, 3000}, {17, 1200}, {18, 1800}, {24, 4000}, {25, 3600}, {29, 1000},
                                   {31, 2000}, {33, 2500}, {34, 1500}, {60, 3000}, {61, 2000}, {62, 2800}};

void write(const std::string& path, const std::string& content) { std::ofstream(path, std::ios::binary) << content; }

// The store: register tables for the simulator, the poll list, an index as
// an earlier call left it, and the block.
void set_up_store(const std::string& dir) {
  std::filesystem::create_directories(dir + "tables");
  std::map<int, int> bytes_of;
  for (const auto& [table, bytes] : kStoreTables) {
    std::string hex;
    for (int i = 0; i < bytes; ++i) hex += kv::wire::hex_digits((i * 31 + table) & 0xFF, 2);
    write(dir + "tables/table" + std::to_string(table) + ".txt",
          "records=" + std::to_string(bytes / 20) + "\nrecord_length=20\nhex=" + hex + "\n");
    bytes_of[table] = bytes;
  }
  std::string setup(4 * kv::storefiles::kSetupRecordLength, '\0');
  int entry = 15;
  for (const auto& [table, bytes] : kStoreTables) {
    const auto b = kv::mbf::from_integer(static_cast<std::int16_t>(table));
    setup[3 * kv::storefiles::kSetupRecordLength + 10 * static_cast<std::size_t>(entry)] = static_cast<char>(b[0]);
    setup[3 * kv::storefiles::kSetupRecordLength + 10 * static_cast<std::size_t>(entry) + 1] = static_cast<char>(b[1]);
    ++entry;
  }
  write(dir + "KVD055.001", setup);
  std::string index;
  for (int h = 0; h < kv::storefiles::kIndexRecords; ++h) {
    kv::poller::IndexFields f{h, 0, 0, 0, 0, 0, 0};
    if (auto it = bytes_of.find(h); it != bytes_of.end()) f = {h, it->second / 20, 0, 0, 0, 20, it->second + 20};
    index += kv::poller::index_record_text(f);
  }
  write(dir + "KVDINDX.001", index);

  kv::Block block;
  block.run_state = 2;
  block.store_number = 1;
  block.labour_option = "Y";
  block.store_table[1][1] = "1";
  block.store_table[1][6] = "DIRECT";
  block.store_table[1][7] = "001";
  block.data_dir = dir;
  block.program_dir = std::string(KV_BIN_DIR) + "/";
  block.next_program = "KV0000";
  auto fs = kv::platform::make_posix_file_system();
  kv::save_block(*fs, dir + "KVBLOCK", block);
}

struct PollerRun {
  int status = -1;
  double wall = 0, cpu = 0;
};

PollerRun run_poller(const std::string& dir, int port) {
  const std::string program = std::string(KV_BIN_DIR) + "/kv0pncr3";
  std::vector<std::string> env_text = {"KV_BLOCK=" + dir + "KVBLOCK",
                                       "KV_COM1=rfc2217://127.0.0.1:" + std::to_string(port), "KV_KEYS="};
  for (char** e = environ; *e; ++e) {
    const std::string item = *e;
    if (item.rfind("KV_BLOCK=", 0) && item.rfind("KV_COM1=", 0) && item.rfind("KV_KEYS=", 0)) env_text.push_back(item);
  }
  std::vector<char*> envp;
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string arg0 = program;
  char* argv[] = {arg0.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, (dir + "poller.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  PollerRun run;
  rusage before{};
  getrusage(RUSAGE_CHILDREN, &before);
  const double start = now_seconds();
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) return run;
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  waitpid(pid, &status, 0);
  run.wall = now_seconds() - start;
  rusage after{};
  getrusage(RUSAGE_CHILDREN, &after);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  run.cpu = seconds(after.ru_utime) - seconds(before.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_stime);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

void BM_PollRealisticStore(benchmark::State& state) {
  const double scale = scale_from_environment();
  char dir_template[] = "/tmp/kv_poll_bench_XXXXXX";
  if (!mkdtemp(dir_template)) {
    state.SkipWithError("mkdtemp failed");
    return;
  }
  const std::string dir = std::string(dir_template) + "/";
  set_up_store(dir);

  for (auto _ : state) {
    LineTrace trace;
    trace.scale = scale;
    kv::regsim::RegsimOptions options;
    options.mode = kv::regsim::LineMode::Direct;
    options.scale = scale;
    options.tables = dir + "tables";
    options.once = true;
    kv::regsim::RegsimServer server(options, [&trace](const kv::regsim::RegsimOptions& o) {
      return std::make_unique<TracedRegister>(kv::regsim::make_register(o), trace);
    });
    server.listen();
    std::thread serving([&server] { server.run(); });
    const PollerRun run = run_poller(dir, server.port());
    server.stop();
    serving.join();

    std::ifstream log(dir + "KVDCOMX");
    const std::string text((std::istreambuf_iterator<char>(log)), {});
    if (run.status != 0 || text.find("Successful!!!") == std::string::npos) {
      state.SkipWithError("the poll did not succeed");
      break;
    }
    const double elapsed = trace.last_in - trace.start;
    state.counters["elapsed_s"] = elapsed;
    state.counters["wire_s"] = trace.wire;
    state.counters["quiet_s"] = trace.quiet;
    state.counters["turnaround_s"] = trace.turnaround;
    state.counters["ratio"] = elapsed / trace.wire;
    state.counters["ratio_active"] = (elapsed - trace.quiet) / trace.wire;
    state.counters["cpu_pct"] = 100.0 * run.cpu / run.wall;
    state.counters["bytes_out"] = static_cast<double>(trace.bytes_out);
    state.counters["bytes_in"] = static_cast<double>(trace.bytes_in);
    state.counters["scale"] = scale;
  }
  std::filesystem::remove_all(dir);
}

BENCHMARK(BM_PollRealisticStore)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
