// The test doubles behave like the devices they stand in for.
#include "support/fake_env.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/run_error.h"

namespace kv::testing {
namespace {

// Drives the doubles of FakeEnv mostly through `env`, then looks at the double itself for what
// arrived. Each test builds its own FakeEnv, so no time, key or file carries over to the next. A
// test that wants counted or in-memory files switches to them first, before it opens a file
// through `env.fs`.
TEST(FakeEnv, PointsEnvAtItsDoublesAndATemporaryDirectory) {
  // Outlives the inner block, so the path can still be checked once FakeEnv is destroyed.
  std::string dir;
  {
    FakeEnv fake;
    dir = fake.dir();
    ASSERT_EQ(dir.back(), '/');
    EXPECT_EQ(fake.env.clock, &fake.clock);
    EXPECT_EQ(fake.env.keyboard, &fake.keys);
    EXPECT_EQ(fake.env.block_path, dir + "KVBLOCK");
    auto f = fake.env.fs->open_output(fake.path("report.txt"));
    f->write("A\r\n");
    // Read while `f` is still open: written text must not wait for a close.
    EXPECT_EQ(fake.read_file("REPORT.TXT"), "A\r\n");
  }
  EXPECT_FALSE(std::filesystem::exists(dir));
}

TEST(FakeEnv, ClockStartsAtItsDefaultAndSleepMovesBothClocks) {
  FakeEnv fake;
  EXPECT_EQ(fake.clock.monotonic(), 1000.0);
  // 3661.5 s is 1 h 1 min 1.5 s, so 11:01:01 and a fraction of 0.5 mean a start at 10:00:00.
  fake.clock.sleep(3661.5);
  auto t = fake.clock.now();
  EXPECT_EQ(platform::date_text(t), "01-04-1988");
  EXPECT_EQ(platform::time_text(t), "11:01:01");
  EXPECT_DOUBLE_EQ(t.fraction, 0.5);
  EXPECT_EQ(fake.clock.monotonic(), 4661.5);
}

TEST(FakeEnv, CountingFileSystemCountsRecordsPerPath) {
  FakeEnv fake;
  auto& counting = fake.count_files();
  auto f = fake.env.fs->open_records(fake.path("kvdpos.005"), 4);
  char buf[12];
  f->read(1, buf);
  // A run is one call but three records: 1 + 3 = 4 records in 2 calls, under either spelling.
  f->read_many(2, 3, buf);
  EXPECT_EQ(counting.records_read(fake.path("KVDPOS.005")), 4);
  EXPECT_EQ(counting.read_calls(fake.path("kvdpos.005")), 2);
  EXPECT_EQ(counting.total_records_read(), 4);
  counting.reset_counts();
  f->read(1, buf);
  EXPECT_EQ(counting.total_records_read(), 1);
}

TEST(FakeEnv, PrinterFailsAsOftenAsToldThenPrints) {
  FakeEnv fake;
  fake.printer.fail_next(2);
  for (int i = 0; i < 2; ++i) {
    try {
      fake.env.printer->write("X\r\n");
      FAIL() << "no error";
    } catch (const RunError& e) {
      EXPECT_EQ(e.number(), 25);
    }
  }
  fake.env.printer->write("X\r\n");
  // The two failed writes leave nothing in the output.
  EXPECT_EQ(fake.printer.output, "X\r\n");
}

TEST(FakeEnv, KeysComeFromTheScriptThenEnterWhenExhausted) {
  FakeEnv fake;
  fake.keys.push_script("a{F1}");
  fake.keys.push("\r");
  EXPECT_EQ(platform::wait_key_press(*fake.env.keyboard), "a");
  // The length is given because a plain C string would end at the leading zero byte.
  EXPECT_EQ(platform::wait_key_press(*fake.env.keyboard), std::string("\0;", 2));
  EXPECT_EQ(fake.env.keyboard->poll(), "\r");
  EXPECT_TRUE(fake.keys.exhausted());
  EXPECT_EQ(platform::wait_key_press(*fake.env.keyboard), "\r");
}

TEST(FakeEnv, MemoryFilesMatchNamesLikeTheRealOnes) {
  FakeEnv fake;
  fake.use_memory_files();
  fake.memory.set("data/KVDINDX.005", "abc");
  EXPECT_EQ(fake.env.fs->read_file("data/kvdindx.005"), "abc");
  fake.env.fs->open_output("data/new.txt")->write("x");
  EXPECT_EQ(fake.memory.get("data/NEW.TXT"), "x");
  EXPECT_THROW(fake.env.fs->remove("data/none"), RunError);
}

}  // namespace
}  // namespace kv::testing
