// One internal totals run at the scale of a full store: 50 totals spread
// over the four store files of 999 records each, every total with a value
// and a condition formula; then the posting of the 50 bracketed totals.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "calendar/calendar_builder.h"
#include "internal/internal_job.h"
#include "platform/env.h"
#include "storefiles/internal_definition_file.h"
#include "storefiles/store_file.h"

namespace {

constexpr int kRecords = 999;
// Not a multiple of four, so the first two store files get 13 totals each and the last two get 12.
constexpr int kTotals = 50;

// A hand-off made through this launcher does nothing and returns, so the benchmark process keeps
// control and can run the job again.
class NullLauncher : public kv::platform::Launcher {
 public:
  void exec(const std::string&, const std::string&, const kv::platform::HandOffSettings&) override {}
};

// Both pointers refer to string literals, which live as long as the program, so nothing here owns
// or frees them.
struct Formulas {
  const char* value;
  const char* condition;
};

// Per file, the kinds of totals a store defines: sums, counts, products and
// text matches.
const std::vector<std::vector<Formulas>> kFormulas = {
    {{"D35-D80", "D25='Z'"},
     {"D85*(D35-D80)", "D8>1"},
     {"1",
      "'ITEM1'\xF0"
      "D1"},
     {"D8",
      "R\xF3"
      "500"}},
    {{"D9*D6", "1"},
     {"D9+D10+D11", "D5='H'"},
     {"1",
      "D6\xF2"
      "8"},
     {"D6",
      "'1'\xF0"
      "D2"}},
    {{"D4", "D3=1"},
     {"D34",
      "D2\xF2"
      "100\xEF"
      "D2<200"},
     {"D4/D34", "D34>0"},
     {"1",
      "'P1'\xF0"
      "D1"}},
    {{"D5", "1"},
     {"D4",
      "R\xF3"
      "12"},
     {"D1/D2",
      "D2\xD8"
      "0"},
     {"D1*1.06", "D1>100"}},
};

// env holds raw pointers to the members, so a Store must stay where it was built. The keyboard is
// made from the clock and declared after it, so it is destroyed first.
struct Store {
  Store() {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char name[] = "/tmp/kvinternal-XXXXXX";
    dir = std::string(mkdtemp(name)) + "/";
    fs = kv::platform::make_posix_file_system();
    write_store_files();
    write_definitions();
    kv::calendar::CalendarPlan plan;
    plan.start = {1988, 1, 1};
    plan.period_days = kv::calendar::parse_period_list("4-4-5", 4);
    plan.business_day = kv::days::Date{1988, 4, 9};
    fs->replace_file(dir + "KVDFIN.005", kv::calendar::build_calendar(plan));
    clock = kv::platform::make_system_clock(kv::platform::LocalTime{1988, 4, 10, 6, 0, 0, 0});
    keyboard = kv::platform::make_script_keyboard("", *clock);
    env.fs = fs.get();
    env.clock = clock.get();
    env.screen = &screen;
    env.keyboard = keyboard.get();
    env.launcher = &launcher;
    env.block_path = dir + "KVBLOCK";
    if (chdir(dir.c_str()) != 0) std::abort();
  }
  ~Store() { std::filesystem::remove_all(dir); }

  // Field numbers match the D numbers in kFormulas, and values vary with the record number so that
  // conditions split the records. In file 1, record 3 has "Z" in field 25 and D35-D80 = 103 - 81.5
  // = 21.5.
  void write_store_files() {
    for (int f = 1; f <= 4; ++f) {
      kv::storefiles::StoreFile file = kv::storefiles::select_store_file(*fs, f, dir, "005");
      for (int r = 1; r <= kRecords; ++r) {
        file.clear();
        const auto x = static_cast<float>(r);
        switch (f) {
          case 1:
            file.set_text(1, "ITEM" + std::to_string(r));
            file.set_single(8, 1.25F + x / 100);
            file.set_text(25, r % 3 == 0 ? "Z" : "D");
            file.set_single(34, x);
            file.set_single(35, 100 + x);
            file.set_single(80, 80 + x / 2);
            file.set_single(85, 0.75F);
            break;
          case 2:
            file.set_text(1, "EMPLOYEE " + std::to_string(r));
            file.set_text(2, std::to_string(1000 + r));
            file.set_text(5, "H");
            file.set_single(6, 5 + x / 200);
            file.set_single(9, 8);
            file.set_single(10, 2.5F);
            break;
          case 3:
            file.set_text(1, "P" + std::to_string(r));
            file.set_single(2, 100 + x);
            file.set_integer(3, static_cast<std::int16_t>(r % 4));
            file.set_single(4, 4.5F * x);
            // Zero in every 17th record, which the condition D34>0 of the D4/D34 total tells
            // apart.
            file.set_integer(34, static_cast<std::int16_t>(r % 17));
            break;
          default:
            file.set_single(1, 100 + x);
            file.set_single(2, 12);
            file.set_single(4, 35.5F);
            file.set_single(5, 3.25F);
            break;
        }
        file.write(r);
      }
    }
  }

  void write_definitions() {
    kv::storefiles::InternalDefinitionFile file(*fs, dir + "KVDINTRN.005");
    for (int t = 0; t < kTotals; ++t) {
      const int f = t % 4;
      // t % 4 picks the file and t / 4 % 4 the pair, so each file goes through its four pairs in
      // turn. For t = 5 that is file 2 and its second pair, stored as TOTAL 6.
      const Formulas& formulas = kFormulas[static_cast<std::size_t>(f)][static_cast<std::size_t>(t / 4 % 4)];
      kv::storefiles::InternalDefinition d;
      d.file_code = static_cast<char>('1' + f);
      d.name = "TOTAL " + std::to_string(t + 1);
      d.value_formula = formulas.value;
      d.condition_formula = formulas.condition;
      file.write(t + 1, d);
    }
  }

  // Each run starts from a fresh block but on the files the previous run left. A nonzero result or
  // a KVDELOG file aborts, so a failed run is never timed as a good one.
  void run() {
    kv::Block block;
    block.run_state = 2;
    block.normal_fg = 7;
    block.store_number = 5;
    block.store_table[5][7] = "005";
    block.data_dir = dir;
    block.next_program = "kv0dque";
    if (kv::internal::run_internal_job(env, block) != 0 || std::filesystem::exists(dir + "KVDELOG")) std::abort();
  }

  std::string dir;
  std::unique_ptr<kv::platform::FileSystem> fs;
  std::unique_ptr<kv::platform::Clock> clock;
  std::unique_ptr<kv::platform::Keyboard> keyboard;
  kv::platform::Screen screen;
  NullLauncher launcher;
  kv::platform::Env env;
};

void BM_InternalTotals50Over4x999(benchmark::State& state) {
  // Built outside the loop, so writing the 3996 records is not timed.
  Store store;
  for (auto _ : state) store.run();
}
BENCHMARK(BM_InternalTotals50Over4x999)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
