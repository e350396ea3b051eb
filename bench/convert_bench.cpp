// One conversion run at the capacity limits: 1000 POS totals, 400 job codes
// and 500 employees, 999 inventory items, 999 sales items of PLUs with two
// modifier levels. The register tables come from a generated store day.
// Reports wall time per run, the byte floor of the same files (byte_floor.h)
// and the peak heap of one run; then the same conversion as users run it,
// the built kv0dncr3 started as a process (its transcript written to a
// file, handing on to a static program that does nothing), beside the
// in-process run, the two taking turns in one benchmark so that the load of
// the machine weighs on both alike.
// g++ 12 follows the replaced operator new and delete into the library's
// inlined allocators and takes the size header for an out-of-bounds access.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#pragma GCC diagnostic ignored "-Warray-bounds"
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "byte_floor.h"
#include "convert/convert_job.h"
#include "frame/block_file.h"
#include "platform/env.h"
#include "regsim/store_day.h"
#include "storefiles/table_index.h"

namespace {

// Heap in use and its peak, counted by the global operator new below.
std::atomic<std::size_t> heap_now{0}, heap_peak{0};

}  // namespace

void* operator new(std::size_t size) {
  void* p = std::malloc(size + sizeof(std::max_align_t));
  if (!p) throw std::bad_alloc();
  *static_cast<std::size_t*>(p) = size;
  const std::size_t now = heap_now += size;
  std::size_t peak = heap_peak.load();
  while (now > peak && !heap_peak.compare_exchange_weak(peak, now)) {}
  return static_cast<char*>(p) + sizeof(std::max_align_t);
}
void operator delete(void* p) noexcept {
  if (!p) return;
  char* base = static_cast<char*>(p) - sizeof(std::max_align_t);
  heap_now -= *reinterpret_cast<std::size_t*>(base);
  std::free(base);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

std::string store_day_at_capacity() {
  std::string d = "[register]\nreset counter = 12\ngrand total = 100000\n[totals]\n";
  // 3 hourly totals + 3 counters + NET SALES + 993 = 1000 POS totals.
  for (int i = 1; i <= 993; ++i) d += "total = T" + std::to_string(i) + ", " + std::to_string(i) + ", 1.25\n";
  d += "[hourly]\n";
  for (int h = 0; h < 24; ++h) d += "hour = " + std::to_string(h) + ", 100.50, 12\n";
  d += "[jobs]\n";
  for (int j = 1; j <= 400; ++j) d += "job = " + std::to_string(j) + ", 5.25\n";
  d += "[labour]\n";
  for (int e = 1; e <= 500; ++e) {
    d += "employee = " + std::to_string(1000 + e) + ", EMP" + std::to_string(e) + ", 8, " +
         std::to_string(e % 400 + 1) + " 4, " + std::to_string((e + 7) % 400 + 1) + " 2.5\n";
  }
  d += "[units]\nunit = EA\nunit = CS\nunit = LB\n[inventory]\n";
  for (int i = 1; i <= 999; ++i) {
    d += "item = ITEM" + std::to_string(i) +
         ", price 1.10, factor1 4, units EA CS LB, begin 100, end 80, received 20, usage 40\n";
  }
  d += "[modifiers]\nsize = 3\ngroup 1 = A, B, C\ngroup 2 = X, Y, Z\n[plu]\n";
  for (int p = 1; p <= 111; ++p) {
    d += "plu = " + std::to_string(100 + p) + ", P" + std::to_string(p) + ", 1, groups 2 1\n";
    for (const char* first : {"X", "Y", "Z"}) {
      for (const char* second : {"A", "B", "C"}) d += std::string("sale = ") + first + ", " + second + ", 3, 4.50\n";
    }
  }
  return d;
}

class NullLauncher : public kv::platform::Launcher {
 public:
  void exec(const std::string&, const std::string&, const kv::platform::HandOffSettings&) override {}
};

struct Store {
  Store() {
    char name[] = "/tmp/kvconvert-XXXXXX";
    dir = std::string(mkdtemp(name)) + "/";
    fs = kv::platform::make_posix_file_system();
    const std::string text = store_day_at_capacity();
    const auto tables = kv::regsim::tables_from_store_day(text);
    std::string index;
    for (int t = 0; t <= 80; ++t) {
      kv::storefiles::TableEntry e;
      e.table = static_cast<float>(t);
      if (auto it = tables.find(t); it != tables.end()) {
        const auto& r = it->second;
        e = {static_cast<float>(t),
             static_cast<float>(r.record_count),
             static_cast<float>(r.group1),
             static_cast<float>(r.group2),
             0,
             static_cast<float>(r.record_length),
             static_cast<float>(r.byte_count())};
        char file[16];
        std::snprintf(file, sizeof file, t == 34 ? "DATP%03d.005" : "DAT%03d.005", t);
        fs->replace_file(dir + file, r.hex);
      }
      index += kv::storefiles::format_index_record(e);
    }
    fs->replace_file(dir + "KVDINDX.005", index);
    fs->replace_file(dir + "KVDITEM.005", kv::regsim::sales_item_file_from_store_day(text));
    fs->replace_file(dir + "NCRINVT.005", "1\r\n");
    clock = kv::platform::make_system_clock(std::nullopt);
    keyboard = kv::platform::make_script_keyboard("", *clock);
    printer = kv::platform::make_file_printer("/dev/null");
    speaker = kv::platform::make_speaker(false);
    env.fs = fs.get();
    env.clock = clock.get();
    env.screen = &screen;
    env.keyboard = keyboard.get();
    env.printer = printer.get();
    env.speaker = speaker.get();
    env.launcher = &launcher;
    env.block_path = dir + "KVBLOCK";
    if (chdir(dir.c_str()) != 0) std::abort();  // the switch file is in the current directory
  }
  ~Store() { std::filesystem::remove_all(dir); }

  kv::Block block() const {
    kv::Block block;
    block.run_state = 2;
    block.store_number = 5;
    block.store_table[5][7] = "005";
    block.data_dir = dir;
    block.next_program = "kv0dque";
    block.conversion_date = "DAY0507";
    block.labour_option = "Y";
    return block;
  }

  void convert() {
    kv::Block b = block();
    kv::convert::ConvertJob job(env, b);
    if (kv::run_job(job) != 0 || std::filesystem::exists(dir + "KVDELOG")) std::abort();
  }

  std::string dir;
  std::unique_ptr<kv::platform::FileSystem> fs;
  std::unique_ptr<kv::platform::Clock> clock;
  std::unique_ptr<kv::platform::Keyboard> keyboard;
  std::unique_ptr<kv::platform::Printer> printer;
  std::unique_ptr<kv::platform::Speaker> speaker;
  kv::platform::Screen screen;
  NullLauncher launcher;
  kv::platform::Env env;
};

void BM_ConversionAtCapacity(benchmark::State& state) {
  Store store;
  store.convert();  // the first run creates the payroll and inventory records
  std::size_t peak = 0;
  double floor = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const bench::Files before = bench::files_in(*store.fs, store.dir);
    state.ResumeTiming();
    const std::size_t heap_before = heap_now.load();
    heap_peak = heap_before;
    store.convert();
    peak = std::max(peak, heap_peak.load() - heap_before);
    state.PauseTiming();
    // The same files' bytes alone, then the conversion's files back.
    const bench::Files after = bench::files_in(*store.fs, store.dir);
    for (const auto& [name, content] : before) store.fs->replace_file(store.dir + name, content);
    floor += bench::byte_floor_seconds(*store.fs, store.dir, before, after);
    state.ResumeTiming();
  }
  state.counters["byte_floor_ms"] = 1000 * floor / static_cast<double>(state.iterations());
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_heap_MB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
  state.counters["max_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_ConversionAtCapacity)->Unit(benchmark::kMillisecond);

extern "C" char** environ;

double cpu_seconds(const timeval& user, const timeval& sys) {
  return static_cast<double>(user.tv_sec + sys.tv_sec) + static_cast<double>(user.tv_usec + sys.tv_usec) * 1e-6;
}

double own_cpu_seconds() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return cpu_seconds(usage.ru_utime, usage.ru_stime);
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// kv0dncr3 as a process on the store: KV_BLOCK names a fresh copy of the
// block, standard output is a file, the hand-off goes to static_hello.
class ConversionProcess {
 public:
  explicit ConversionProcess(Store& store)
      : store_(store), path_(std::string(KV_BIN_DIR) + "/kv0dncr3"), transcript_(store.dir + "transcript.txt") {
    const std::string bin = store.dir + "bin/";
    std::filesystem::create_directory(bin);
    // The queue it hands on to: a static program that does nothing, so that
    // what is measured past the conversion is the hand-off's exec itself.
    std::filesystem::create_symlink(std::string(KV_BIN_DIR) + "/static_hello", bin + "kv0dque");
    block_ = store.block();
    block_.program_dir = bin;
    setenv("KV_BLOCK", (store.dir + "KVBLOCK").c_str(), 1);
    setenv("KV_KEYS", "", 1);
    unsetenv("KV_SCREEN_DUMP");
  }
  void prepare() { kv::save_block(*store_.fs, store_.dir + "KVBLOCK", block_); }
  // Runs the program; gives the CPU time it took (user and system).
  double run() {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, transcript_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, store_.dir.c_str());
    char* argv[] = {const_cast<char*>(path_.c_str()), nullptr};
    pid_t pid;
    if (posix_spawn(&pid, path_.c_str(), &actions, nullptr, argv, environ) != 0) std::abort();
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || std::filesystem::exists(store_.dir + "KVDELOG")) std::abort();
    return cpu_seconds(usage.ru_utime, usage.ru_stime);
  }
  double transcript_kb() const { return static_cast<double>(std::filesystem::file_size(transcript_)) / 1024.0; }

 private:
  Store& store_;
  std::string path_, transcript_;
  kv::Block block_;
};

// Per iteration one conversion in process and one as a process, on the same
// store; the time is the process run's, the
// counters give both and their ratio (aim: at most 1.2), in wall time and in
// CPU time (user and system: what the load of a shared machine does not
// stretch), as the ratio of the means and as the median of each round's
// ratio (a round the shared machine stretched on one side moves the mean,
// not the median).
void BM_ConversionAsProcessBesideInProcess(benchmark::State& state) {
  Store store;
  store.convert();
  ConversionProcess process(store);
  double in_process = 0, as_process = 0, in_process_cpu = 0, as_process_cpu = 0;
  std::vector<double> round_ratios, round_cpu_ratios;
  for (auto _ : state) {
    double in_wall = 0, in_cpu = 0, as_wall = 0, as_cpu = 0;
    auto run_in_process = [&] {
      const auto start = std::chrono::steady_clock::now();
      const double cpu_before = own_cpu_seconds();
      store.convert();
      in_cpu = own_cpu_seconds() - cpu_before;
      in_wall = seconds_since(start);
    };
    auto run_as_process = [&] {
      process.prepare();
      const auto start = std::chrono::steady_clock::now();
      as_cpu = process.run();
      as_wall = seconds_since(start);
    };
    // Each follows the other: the in-process run always comes after a
    // process, the process always after an in-process run.
    run_in_process();
    run_as_process();
    in_process += in_wall;
    in_process_cpu += in_cpu;
    as_process += as_wall;
    as_process_cpu += as_cpu;
    round_ratios.push_back(as_wall / in_wall);
    if (in_cpu > 0) round_cpu_ratios.push_back(as_cpu / in_cpu);
    state.SetIterationTime(as_wall);
  }
  auto median = [](std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  const double runs = static_cast<double>(state.iterations());
  state.counters["in_process_ms"] = 1000 * in_process / runs;
  state.counters["as_process_ms"] = 1000 * as_process / runs;
  state.counters["ratio"] = as_process / in_process;
  state.counters["median_ratio"] = median(round_ratios);
  state.counters["in_process_cpu_ms"] = 1000 * in_process_cpu / runs;
  state.counters["as_process_cpu_ms"] = 1000 * as_process_cpu / runs;
  state.counters["cpu_ratio"] = as_process_cpu / in_process_cpu;
  state.counters["median_cpu_ratio"] = median(round_cpu_ratios);
  state.counters["transcript_KB"] = process.transcript_kb();
}
BENCHMARK(BM_ConversionAsProcessBesideInProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
