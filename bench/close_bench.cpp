// One period close of a store at full size: 10 000 invoices, 10 000 lines of
// projection history, 999 sales items and 999 inventory items, on the real
// file system (every file the close rewrites is flushed to disk before it
// is put in place). Reports wall time per close and the byte floor of the
// same files (byte_floor.h), measured in the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "byte_floor.h"
#include "calendar/calendar_builder.h"
#include "close/close_job.h"
#include "platform/console/keyboard.h"
#include "platform/env.h"
#include "storefiles/pos_file.h"

namespace {

class NullLauncher : public kv::platform::Launcher {
 public:
  void exec(const std::string&, const std::string&, const kv::platform::HandOffSettings&) override {}
};

std::string invoices() {
  std::string file;
  for (int i = 0; i < 10000; ++i) {
    // Half of them before the cut-off of 29 January 1988.
    char date[8];
    std::snprintf(date, sizeof date, "%02d%02d88", i % 2 ? 1 : 3, i % 28 + 1);
    std::string record(200, 'x');
    record[0] = i % 97 == 0 ? 'D' : ' ';
    record.replace(1, 6, date);
    file += record;
  }
  return file;
}

std::string history() {
  std::string file;
  for (int i = 0; i < 10000; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "%02d%02d88 projection %5d 1234.50\r\n", i % 2 ? 1 : 3, i % 28 + 1, i);
    file += line;
  }
  return file;
}

struct Store {
  Store() {
    char name[] = "/tmp/kvclose-XXXXXX";
    dir = std::string(mkdtemp(name)) + "/";
    fs = kv::platform::make_posix_file_system();
    kv::calendar::CalendarPlan plan;
    plan.start = {1988, 1, 1};
    plan.period_days = kv::calendar::parse_period_list("4-4-5", 4);
    plan.business_day = kv::days::Date{1988, 3, 31};  // the end of period 3
    files["KVDFIN.005"] = kv::calendar::build_calendar(plan);
    files["KVDINVO.005"] = invoices();
    files["KVDHIST.005"] = history();
    files["KVDITEM.005"] = std::string(999 * 200, '\0');
    files["KVDINVT.005"] = std::string(999 * 380, '\0');
    std::string pos(1000 * kv::storefiles::kPosRecordLength, '\0');
    for (int r = 0; r < 1000; ++r) {
      kv::storefiles::encode_pos_record({"TOTAL " + std::to_string(r), 3, 12.5}, pos.data() + r * 32);
    }
    files["KVDPOS.005"] = pos;
    clock = kv::platform::make_system_clock(kv::platform::LocalTime{1988, 4, 10, 6, 0, 0, 0});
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
    if (chdir(dir.c_str()) != 0) std::abort();
  }
  ~Store() { std::filesystem::remove_all(dir); }

  void restore() {
    for (const auto& [name, content] : files) fs->replace_file(dir + name, content);
  }
  void close() {
    kv::Block block;
    block.run_state = 2;
    block.store_number = 5;
    block.store_table[5][7] = "005";
    block.store_ext = "005";
    block.data_dir = dir;
    block.next_program = "KV0000";
    if (kv::close::run_close_job(env, block) != 0 || std::filesystem::exists(dir + "KVDELOG")) std::abort();
  }

  std::string dir;
  std::map<std::string, std::string> files;
  std::unique_ptr<kv::platform::FileSystem> fs;
  std::unique_ptr<kv::platform::Clock> clock;
  std::unique_ptr<kv::platform::Keyboard> keyboard;
  std::unique_ptr<kv::platform::Printer> printer;
  std::unique_ptr<kv::platform::Speaker> speaker;
  kv::platform::Screen screen;
  NullLauncher launcher;
  kv::platform::Env env;
};

void BM_PeriodCloseAtFullSize(benchmark::State& state) {
  Store store;
  double floor = 0;
  for (auto _ : state) {
    state.PauseTiming();
    store.restore();
    const bench::Files before = bench::files_in(*store.fs, store.dir);
    state.ResumeTiming();
    store.close();
    state.PauseTiming();
    // The same files' bytes alone.
    const bench::Files after = bench::files_in(*store.fs, store.dir);
    store.restore();
    floor += bench::byte_floor_seconds(*store.fs, store.dir, before, after);
    state.ResumeTiming();
  }
  state.counters["byte_floor_ms"] = 1000 * floor / static_cast<double>(state.iterations());
  // The close did purge: about half of the invoices are left.
  state.counters["invoices_kept"] = static_cast<double>(std::filesystem::file_size(store.dir + "KVDINVO.005") / 200);
}
BENCHMARK(BM_PeriodCloseAtFullSize)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
