// The night without the line on 4, 8, 16 and 32 stores (the conversion,
// posting and close of every store with their hand-offs, the night's own
// bookkeeping and the day report), reported as ms per store, so a night that
// grows faster than its stores shows; and the whole night of 32 stores on 1,
// 4 and 16 simulated lines (one table a poll, the simulator at its fastest
// scale).
//   night_bench                                  both (about 5 minutes)
//   night_bench --benchmark_filter=Desk          the part without the line
// The sites are made under TMPDIR (default /tmp): TMPDIR=/dev/shm shows the
// night without the disk's syncs. NIGHT_BENCH_KEEP=1 keeps every site as it
// was before its night, in kvnight-XXXXXX.fresh/, to run and profile one
// night by hand.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "frame/block_file.h"
#include "platform/files/files.h"
#include "regsim/register_tables.h"
#include "storefiles/table_index.h"
#include "tools/kvblock.h"

extern char** environ;

namespace {

constexpr int kStoresOnLines = 32;
const std::string kBin = std::string(KV_BIN_DIR) + "/";

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs a program to its end with standard output and error in `log`.
int run(const std::vector<std::string>& args, const std::string& cwd, const std::string& log) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const std::string old = std::filesystem::current_path();
  std::filesystem::current_path(cwd);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  std::filesystem::current_path(old);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return 127;  // pid 0 would wait for any child, a simulator too
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// A step of a site's set-up: a site that is not what the night expects
// would fail the night for the bench's own sake.
void set_up(const std::vector<std::string>& args, const std::string& dir) {
  if (run(args, dir, dir + "setup.log") == 0) return;
  std::fprintf(stderr, "set-up failed: %s (see %ssetup.log)\n", args[0].c_str(), dir.c_str());
  std::abort();
}

// A fresh directory under TMPDIR, ending in "/".
std::string scratch_directory(const std::string& prefix) {
  const char* tmp = std::getenv("TMPDIR");
  std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
  if (!mkdtemp(name.data())) std::abort();
  return name + "/";
}

std::string store_day() { return slurp(std::string(KV_SOURCE_DIR) + "/demo/store-day.txt"); }

// The sites are removed when the benchmark ends, not between its nights. On
// a file system without a journal (ext4 made so) a new file's inode is
// sought past every inode freed in the last minute or so: the thousand files
// of one site removed just before the next night would be charged to it.
struct SpentSites {
  std::vector<std::string> dirs;
  ~SpentSites() {
    for (const auto& dir : dirs) std::filesystem::remove_all(dir);
  }
};
SpentSites& spent_sites() {
  static SpentSites sites;
  return sites;
}

// An installation of `stores` stores in a fresh directory. `polled`: the
// day's tables are already there (the night starts at the conversion).
struct Site {
  Site(int stores, bool polled, const std::vector<std::string>& lines, int desk_jobs = 4) {
    dir = scratch_directory("kvnight");
    std::filesystem::create_directories(dir + "data");
    auto fs = kv::platform::make_posix_file_system();
    kv::Block block = kv::tools::default_block(dir + "data/", kBin);
    block.labour_option = "Y";
    const auto tables = kv::regsim::tables_from_store_day(store_day());
    std::string index;
    for (int t = 0; t <= 80; ++t) {
      kv::storefiles::TableEntry e;
      e.table = static_cast<float>(t);
      if (auto it = tables.find(t); it != tables.end())
        e = {static_cast<float>(t),
             static_cast<float>(it->second.record_count),
             static_cast<float>(it->second.group1),
             static_cast<float>(it->second.group2),
             static_cast<float>(it->second.header_value5),
             static_cast<float>(it->second.record_length),
             static_cast<float>(it->second.byte_count())};
      index += kv::storefiles::format_index_record(e);
    }
    for (int s = 1; s <= stores; ++s) {
      char ext[16];
      std::snprintf(ext, sizeof ext, "%03d", s);
      block.store_table[s][6] = "DIRECT";
      block.store_table[s][7] = ext;
      std::ofstream(dir + "data/KVDINDX." + ext, std::ios::binary) << index;
      if (polled) {
        for (const auto& [t, table] : tables) {
          char file[24];
          std::snprintf(file, sizeof file, t == 34 ? "DATP%03d." : "DAT%03d.", t);
          std::ofstream(dir + "data/" + file + ext, std::ios::binary) << table.hex;
        }
      }
      set_up({kBin + "kvpollset",
           "--data-dir",
           dir + "data/",
           "--ext",
           ext,
           "-",
           "-",
           "-",
           "-",
           "-",
           "-",
           "-",
           "-",
           "-",
           "-",
           "-",
           "-",
           "-",
           "-",
           "-",
           "25"},
          dir);
      set_up({kBin + "kvcalendar", "--start", "1988-01-01", "--orientation", "D", "--periods", "4-4-5", "--repeat", "4",
           "--business-day", "1988-01-04", "--replace", dir + "data/KVDFIN." + ext},
          dir);
    }
    kv::save_block(*fs, dir + "KVBLOCK", block);
    std::string conf = "block = " + dir + "KVBLOCK\nnight_dir = " + dir + "night\npoll_date = 0105\nyear_text = 1988\n";
    conf += polled ? "jobs = KV0DNCR3 KV0FIN4 KV0CLOSE\n" : "jobs = KV0PNCR3 KV0DNCR3 KV0FIN4 KV0CLOSE\n";
    conf += "desk_jobs = " + std::to_string(desk_jobs) + "\n";
    conf += "lines =";
    for (const auto& l : lines) conf += " " + l;
    conf += "\n";
    std::ofstream(dir + "night.conf") << conf;
  }
  ~Site() { spent_sites().dirs.push_back(dir); }
  int night() {
    if (std::getenv("NIGHT_BENCH_KEEP")) {
      const std::string kept = dir.substr(0, dir.size() - 1) + ".fresh";
      std::filesystem::copy(dir, kept, std::filesystem::copy_options::recursive);
      std::printf("kept %s\n", kept.c_str());
    }
    setenv("KV_NOW", "1988-01-05 00:30:00", 1);
    return run({kBin + "kv0dque", "night", "--config", dir + "night.conf"}, dir, dir + "night.out");
  }
  std::string dir;
};

struct Regsim {
  explicit Regsim(const std::string& dir, int n) {
    const std::string port_file = dir + "line" + std::to_string(n) + ".port";
    const std::string log = dir + "line" + std::to_string(n) + ".log";
    std::vector<std::string> args = {kBin + "regsim",
                                     "--listen",
                                     "127.0.0.1:0",
                                     "--port-file",
                                     port_file,
                                     "--mode",
                                     "direct",
                                     "--scale",
                                     "1000",
                                     "--tables",
                                     std::string(KV_SOURCE_DIR) + "/demo/store-day.txt"};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // A loaded machine may take a while to start sixteen simulators; a line
    // without its port would fail the night's settings, not its polls.
    for (int i = 0; i < 3000 && port.empty(); ++i) {
      std::ifstream in(port_file);
      std::getline(in, port);
      if (port.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (port.empty()) {
      std::fprintf(stderr, "regsim of line %d gave no port in 30 s (%s)\n", n, log.c_str());
      std::abort();
    }
  }
  ~Regsim() {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  pid_t pid = 0;
  std::string port;
};

// The syncs a night makes for each store, on this file system (counted with
// strace): the store transactions of the conversion, the posting and the
// close (16 hold files and markers, 9 syncs of the data directory), the day
// kept twice (the file and its directory) and the state log's synced
// appends.
constexpr int kSyncedFilesPerStore = 18;
constexpr int kDirectorySyncsPerStore = 11;
constexpr int kLogSyncsPerStore = 3;

void sync_or_abort(int fd) {
  if (::fsync(fd) != 0) std::abort();
}

// The night's syncs alone, on small files in a directory under the site,
// made as the night makes them: the stores' syncs `desk_jobs` stores at a
// time, the state log's beside them. The floor under the night's wall time
// that no saving of processor time lowers. Returns its ms.
double sync_floor_ms(const std::string& site_dir, int stores, int desk_jobs) {
  const std::string dir = site_dir + "floor/";
  std::filesystem::create_directories(dir);
  const std::string page(1024, 'x');
  const auto start = std::chrono::steady_clock::now();
  const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  const int log_fd = ::open((dir + "log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  auto desk = [&](int first) {
    for (int s = first; s < stores; s += desk_jobs) {
      for (int f = 0; f < kSyncedFilesPerStore; ++f) {
        const std::string name = dir + std::to_string(s) + "." + std::to_string(f);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::write(fd, page.data(), page.size()) != static_cast<ssize_t>(page.size())) std::abort();
        sync_or_abort(fd);
        ::close(fd);
      }
      for (int d = 0; d < kDirectorySyncsPerStore; ++d) sync_or_abort(dir_fd);
    }
  };
  std::vector<std::thread> desks;
  for (int t = 0; t < desk_jobs; ++t) desks.emplace_back(desk, t);
  for (int l = 0; l < kLogSyncsPerStore * stores; ++l)
    if (::write(log_fd, page.data(), 64) != 64 || ::fdatasync(log_fd) != 0) std::abort();
  for (auto& t : desks) t.join();
  ::close(log_fd);
  ::close(dir_fd);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Processor time of the children waited for so far, theirs and their own
// children's, in ms.
double children_cpu_ms() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Conversion, posting and close of N stores with their hand-offs, the jobs
// of desk_jobs stores side by side (the night's default 4; 1 for the night
// one store's job at a time, beside it in the same run).
// ms_per_store is the night's wall time over its stores; sync_floor_ms the
// same syncs alone, made the same way, measured after each night; cpu_ms
// the processor time of the night's programs together.
void BM_NightDesk(benchmark::State& state) {
  const int stores = static_cast<int>(state.range(0));
  const int desk_jobs = static_cast<int>(state.range(1));
  double total_ms = 0;
  double floor_ms = 0;
  double cpu_ms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Site site(stores, true, {}, desk_jobs);
    state.ResumeTiming();
    const double cpu_before = children_cpu_ms();
    const auto start = std::chrono::steady_clock::now();
    const int status = site.night();
    total_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    cpu_ms += children_cpu_ms() - cpu_before;
    state.PauseTiming();
    floor_ms += sync_floor_ms(site.dir, stores, desk_jobs);
    state.ResumeTiming();
    if (status != 0) state.SkipWithError(("night exit status " + std::to_string(status)).c_str());
  }
  const double nights = static_cast<double>(state.iterations());
  state.counters["stores"] = stores;
  state.counters["ms_per_store"] = total_ms / nights / stores;
  state.counters["night_ms"] = total_ms / nights;
  state.counters["sync_floor_ms"] = floor_ms / nights;
  state.counters["cpu_ms"] = cpu_ms / nights;
}
BENCHMARK(BM_NightDesk)
    ->ArgNames({"stores", "desk_jobs"})
    ->Args({4, 4})
    ->Args({8, 4})
    ->Args({16, 4})
    ->Args({32, 4})
    ->Args({32, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// The whole night on N lines.
void BM_NightOf32StoresOnLines(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  int second_calls = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string sims = scratch_directory("kvlines");
    std::vector<std::unique_ptr<Regsim>> registers;
    std::vector<std::string> urls;
    for (int l = 1; l <= lines; ++l) {
      registers.push_back(std::make_unique<Regsim>(sims, l));
      urls.push_back("rfc2217://127.0.0.1:" + registers.back()->port);
    }
    Site site(kStoresOnLines, false, urls);
    state.ResumeTiming();
    const int status = site.night();
    state.PauseTiming();
    // A first call that failed and was made again is a slower night.
    const std::string log = slurp(site.dir + "night/19880105/state.log");
    for (auto at = log.find(" call 2 started"); at != std::string::npos; at = log.find(" call 2 started", at + 1))
      ++second_calls;
    registers.clear();
    if (status != 0) {
      // What the failed night left, for its state log and the calls' logs.
      const std::string kept = site.dir.substr(0, site.dir.size() - 1) + ".failed";
      std::filesystem::copy(site.dir, kept, std::filesystem::copy_options::recursive);
      std::filesystem::copy(sims, kept + "/registers", std::filesystem::copy_options::recursive);
      std::printf("night exit status %d: kept %s\n", status, kept.c_str());
    }
    std::filesystem::remove_all(sims);
    state.ResumeTiming();
    if (status != 0) state.SkipWithError(("night exit status " + std::to_string(status)).c_str());
  }
  state.counters["second_calls"] = second_calls;
}
BENCHMARK(BM_NightOf32StoresOnLines)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
