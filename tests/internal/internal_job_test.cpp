// KV0INT as a whole: the totals it posts from the store files, which
// definitions take part, the menu, the queued run and the hand-off.
#include "internal/internal_job.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "calendar/calendar_builder.h"
#include "storefiles/internal_definition_file.h"
#include "storefiles/pos_file.h"
#include "storefiles/store_file.h"
#include "support/fake_env.h"
#include "support/kill_every_write.h"
#include "support/left_commit.h"

namespace kv::internal {
namespace {

// Runs the internal totals job from start to hand-off in a fake environment and checks what it
// leaves behind: the POS totals, the error log, the screen, the block and the launched program.
// The fixture prepares a queued run for store 005; a typical test writes its input files, calls
// run() and reads the result back with posted(). Files, block and launcher calls carry over
// between runs within one test, so the loops over cases clear what they are about to compare. The
// codes select a store file, as the digit in a definition does.
constexpr int kHourly = 4, kSalesItems = 3, kPayroll = 2, kInventory = 1;

// Builds a definition whose value is added up over the records on which its condition holds. The
// selection text is empty unless given, and an empty one lets the definition take part.
storefiles::InternalDefinition definition(char code, const std::string& name, const std::string& value,
                                          const std::string& condition, const std::string& selection = "") {
  storefiles::InternalDefinition d;
  d.file_code = code;
  d.name = name;
  d.selection = selection;
  d.value_formula = value;
  d.condition_formula = condition;
  return d;
}

class InternalJobTest : public ::testing::Test {
 protected:
  InternalJobTest() {
    block.run_state = 2;
    block.data_dir = fake.dir();
    block.program_dir = "/suite/bin/";
    block.normal_fg = 7;
    block.title_fg = 15;
    block.title_bg = 1;
    block.store_number = 5;
    // Store number 5 picks this row of the table, and a queued run takes the file extension from
    // it.
    block.store_table[5][7] = "005";
    // This next program is what makes the run a queued one without a menu; the menu tests put
    // KV0000 here instead.
    block.next_program = "kv0dque";
    // The key is a NUL followed by a semicolon, so the length must be given: without it the string
    // would end at the NUL and be empty.
    block.exit_key = std::string("\0;", 2);
    fake.clock.set_now({1988, 4, 10, 6, 0, 0, 0});
    calendar::CalendarPlan plan;
    plan.start = {1988, 1, 1};
    plan.period_days = calendar::parse_period_list("4-4-5", 4);
    plan.business_day = days::Date{1988, 4, 9};
    fake.write_file("KVDFIN.005", calendar::build_calendar(plan));
  }

  void define(const std::vector<storefiles::InternalDefinition>& definitions) {
    storefiles::InternalDefinitionFile file(fake.files(), fake.path("KVDINTRN.005"));
    // Records are numbered from 1 while the vector counts from 0.
    for (std::size_t i = 0; i < definitions.size(); ++i) file.write(static_cast<std::int64_t>(i + 1), definitions[i]);
  }
  // Hour slots with net sales (field 1) and labour hours (field 5).
  void hourly(const std::vector<std::pair<float, float>>& slots) {
    storefiles::StoreFile file = storefiles::select_store_file(fake.files(), kHourly, fake.dir(), "005");
    for (std::size_t i = 0; i < slots.size(); ++i) {
      // Clearing first keeps values of the previous slot out of the fields that are not set below.
      file.clear();
      file.set_single(1, slots[i].first);
      file.set_single(5, slots[i].second);
      file.write(static_cast<std::int64_t>(i + 1));
    }
  }
  // Sales items: name, item number, item code and sales amount.
  struct Item {
    const char* name;
    float number;
    std::int16_t code;
    float amount;
  };
  void sales_items(const std::vector<Item>& items) {
    storefiles::StoreFile file = storefiles::select_store_file(fake.files(), kSalesItems, fake.dir(), "005");
    for (std::size_t i = 0; i < items.size(); ++i) {
      file.clear();
      file.set_text(1, items[i].name);
      file.set_single(2, items[i].number);
      file.set_integer(3, items[i].code);
      file.set_single(4, items[i].amount);
      file.write(static_cast<std::int64_t>(i + 1));
    }
  }
  // The POS totals file as name -> amount, in record order.
  std::vector<std::pair<std::string, double>> posted() {
    // The file is opened anew on each call, so the answer comes from what the run stored there.
    storefiles::PosFile pos(fake.files(), fake.path("KVDPOS.005"));
    std::vector<std::pair<std::string, double>> out;
    for (std::int64_t r = 1; r <= pos.record_count(); ++r) {
      const storefiles::PosTotal t = pos.read(r);
      out.emplace_back(t.name, t.amount);
    }
    return out;
  }
  int run() { return run_internal_job(fake.env, block); }

  testing::FakeEnv fake;
  Block block;
};

// Names come back from the file filled up to 20 characters. The argument must not be longer than
// that, because the subtraction is unsigned.
std::string padded(const std::string& name) { return name + std::string(20 - name.size(), ' '); }

TEST_F(InternalJobTest, QueuedRunPostsTheSumsOverTheStoreFilesAndHandsToThePosting) {
  hourly({{100.5F, 2.5F}, {200, 3.25F}, {0, 0}, {50, 1}});
  sales_items({{"BURGER", 101, 1, 25.5F}, {"FRIES", 205, 2, 10}, {"CHEESEBURGER", 102, 1, 30.25F}});
  define({
      definition('4', "LABOUR HRS", "D5", "1"),
      definition('3', "BURGER $", "D4", "D3=1"),
      definition('4', "BUSY HOURS", "1", "D1>99"),
  });
  block.store_ext = "999";  // the table row counts
  EXPECT_EQ(run(), 0);
  // Labour is 2.5 + 3.25 + 0 + 1 = 6.75, the two items with code 1 give 25.5 + 30.25 = 55.75, and
  // two slots have sales above 99. These sums are exact in binary, so they can be compared with
  // plain equality.
  EXPECT_EQ(posted(), (std::vector<std::pair<std::string, double>>{
                          {padded("[LABOUR HRS]"), 6.75},
                          {padded("[BURGER $  ]"), 55.75},
                          {padded("[BUSY HOURS]"), 2},
                      }));
  ASSERT_EQ(fake.launcher.calls.size(), 1u);
  EXPECT_EQ(fake.launcher.calls[0].name, "kv0fin4");
  EXPECT_EQ(fake.launcher.calls[0].program_dir, "/suite/bin/");
  EXPECT_EQ(block.store_ext, "");  // the posting job runs as part of the queue
  EXPECT_EQ(block.next_program, "kv0dque");
  EXPECT_EQ(block.version_tag, "6.0:00");
  EXPECT_EQ(block.recalc_request, 0);
  // No menu in the queue: the title, then the box, then the end.
  EXPECT_NE(fake.row(1).find("Calculate internal file formulas for store :005"), std::string::npos);
  EXPECT_EQ(fake.row(7), "                   ╔══════════════════════════════╗");
  EXPECT_EQ(fake.row(8), "                   ║     Process complete         ║");
  EXPECT_EQ(fake.row(10), "                   ║ Complete 100%│ Internal   3  ║");
  EXPECT_EQ(fake.row(11), "                   ╚══════════════╧═══════════════╝");
  // Bright means 8 added to the normal foreground: 7 + 8 = 15 on background 0. The title below is
  // 15 + 16 * 1 = 0x1F.
  EXPECT_EQ(fake.screen.cell(8, 26).attr, 0x0F);  // the status text bright
  EXPECT_EQ(fake.screen.cell(8, 20).attr, 0x07);  // the box in the normal colours
  EXPECT_EQ(fake.screen.cell(1, 20).attr, 0x1F);  // the title in the title colours
}

TEST_F(InternalJobTest, WhichDefinitionsArePostedAndWithWhat) {
  // With two records, a value of 1 under a condition that holds throughout adds up to 2, and a
  // value of 5 to 10.
  hourly({{10, 1}, {20, 2}});
  std::vector<storefiles::InternalDefinition> defs = {
      definition('4', "FIVE", "5", "1"),                     // 1: 2 records x 5
      definition('0', "OFF", "5", "1"),                      // 2: switched off, not posted
      definition('4', "NONE SEL", "5", "1", "ALL OR NONE"),  // 3: off by its selection text
      definition('5', "CODE 5", "5", "1"),                   // 4: no such file: posted as 0
      definition('4', "DIV 0", "5/0", "1"),                  // 5: a failed value adds 0
      definition('4', "BAD COND", "5", "(1"),                // 6: a failed condition never holds
      definition('4', "NO COND", "5", ""),                   // 7: an empty condition never holds
      definition('4', "REC NO", "R",
                 "R\xD8"
                 "1"),                                // 8: record numbers: 2
      definition('4', "HALF CENT", ".125", "R=1"),    // 9: rounded away from zero: .13
      definition('4', "MINUS HALF", "-.125", "R=1"),  // 10: -.13
  };
  while (defs.size() < 50) defs.push_back(definition('4', "FILL " + std::to_string(defs.size() + 1), "1", "1"));
  defs.push_back(definition('4', "REC 51", "1", "1"));  // beyond the 50 that take part
  define(defs);
  run();
  const auto got = posted();
  std::map<std::string, double> by_name(got.begin(), got.end());
  // Equal sizes show that no name was posted twice. This has to come before the lookups, since
  // indexing the map inserts a missing name.
  EXPECT_EQ(by_name.size(), got.size());
  EXPECT_EQ(by_name[padded("[FIVE      ]")], 10);
  // Totals that must be absent are checked with contains, because indexing would create them with
  // amount 0.
  EXPECT_FALSE(by_name.contains(padded("[OFF       ]")));
  EXPECT_FALSE(by_name.contains(padded("[NONE SEL  ]")));
  EXPECT_EQ(by_name[padded("[CODE 5    ]")], 0);
  EXPECT_EQ(by_name[padded("[DIV 0     ]")], 0);
  EXPECT_EQ(by_name[padded("[BAD COND  ]")], 0);
  EXPECT_EQ(by_name[padded("[NO COND   ]")], 0);
  // The condition held on record 2 alone; had it held on both, the record numbers would add up to
  // 3.
  EXPECT_EQ(by_name[padded("[REC NO    ]")], 2);
  // The condition R=1 lets the value in once. Rounding halves to even would give .12 instead of
  // .13.
  EXPECT_EQ(by_name[padded("[HALF CENT ]")], 0.13);
  EXPECT_EQ(by_name[padded("[MINUS HALF]")], -0.13);
  EXPECT_EQ(by_name[padded("[FILL 50   ]")], 2);
  EXPECT_FALSE(by_name.contains(padded("[REC 51    ]")));
  // The 50 that take part, less the one switched off and the one deselected. The count also shows
  // that the totals of 0 above were really posted, since a missing name would read as 0 as well.
  EXPECT_EQ(got.size(), 50u - 2u);
  EXPECT_EQ(got[0].first, padded("[FIVE      ]"));  // posted in record order
}

TEST_F(InternalJobTest, TotalsOnOneFileSeeTheSameRecordsAndAddOnlyIntoTheirOwn) {
  sales_items({{"BURGER", 101, 1, 25.5F}, {"FRIES", 205, 2, 10}, {"SHAKE", 301, 3, 4}});
  // In the last definition the text is split after the escape because D is a hex digit and would
  // be taken into it.
  define({
      definition('3', "ALL", "D4", "1"),
      definition('4', "HOURLY", "1", "1"),  // the hourly file is missing: created, no records
      definition('3', "NOT FRIES", "D4", "D1\xD8'FRIES'+'             '"),
      definition('3', "ITEM NOS", "D2",
                 "'BURGER'\xF0"
                 "D1+D1"),
  });
  // Counting starts after the input files are written, so their setup does not show in the
  // figures.
  fake.count_files();
  run();
  // All items give 25.5 + 10 + 4 = 39.5, and without the fries 29.5. The last condition holds on
  // the burger's record only, which gives its item number, 101.
  EXPECT_EQ(posted(), (std::vector<std::pair<std::string, double>>{
                          {padded("[ALL       ]"), 39.5},
                          {padded("[HOURLY    ]"), 0},
                          {padded("[NOT FRIES ]"), 29.5},
                          {padded("[ITEM NOS  ]"), 101},
                      }));
  EXPECT_TRUE(fake.has_file("KVDHOUR.005"));
  EXPECT_EQ(fake.read_file("KVDHOUR.005"), "");
  // The sales item file is read once, whole, for all three totals.
  EXPECT_EQ(fake.counting().whole_reads(fake.path("KVDITEM.005")), 1);
  // No file is read record by record either, so the single whole read above is the only pass over
  // the sales items.
  EXPECT_EQ(fake.counting().total_records_read(), 0);
}

TEST_F(InternalJobTest, OnlyTheFirstHundredDefinitionsAreRead) {
  // All the definitions share one name, so the number of posted records shows whether totals of
  // the same name share a record.
  std::vector<storefiles::InternalDefinition> defs(120, definition('4', "X", "1", "1"));
  define(defs);
  fake.count_files();
  run();
  EXPECT_EQ(fake.counting().whole_reads(fake.path("KVDINTRN.005")), 1);
  EXPECT_EQ(posted().size(), 1u);  // 50 totals of one name: the first record takes them all
}

TEST_F(InternalJobTest, AnOverflowGoesToTheErrorHandlerAndPostsNothing) {
  hourly({{10, 1}});
  // Unlike a division by zero, which counts as 0, an overflow in a formula ends the run.
  define({definition('4', "HUGE", "1E38^9", "1")});
  // The log is written under a relative name, so the test moves into the fake's directory to find
  // it there.
  fake.chdir_into();
  run();
  EXPECT_NE(fake.read_file("KVDELOG").find("KV0INT"), std::string::npos);
  EXPECT_NE(fake.read_file("KVDELOG").find("ERROR    6  LINE    600"), std::string::npos) << fake.read_file("KVDELOG");
  EXPECT_EQ(posted().size(), 0u);
  ASSERT_EQ(fake.launcher.calls.size(), 1u);
  // After the error the job hands off to KV0000 and not to the posting job, which would otherwise
  // work on totals that were not renewed.
  EXPECT_EQ(fake.launcher.calls[0].name, "KV0000");
}

// A total the POS totals file cannot take fails the run before any total
// is written: the posting never sees half a run.
TEST_F(InternalJobTest, ATotalTheFileCannotTakePostsNoneOfTheRun) {
  struct Case {
    const char* what;
    std::vector<storefiles::InternalDefinition> totals;
    std::vector<std::string> already;  // names in the file before the run
    const char* logged;
  };
  std::vector<std::string> full;
  // A thousand names fill the file, so one more total has no record to go to.
  for (int i = 1; i <= 1000; ++i) full.push_back("T" + std::to_string(i));
  const std::vector<Case> cases = {
      {"amount beyond the file's reals",
       {definition('4', "A", "24", "1"), definition('4', "B", "1E37*1E37", "1")},
       {},
       "ERROR    6  LINE    700"},
      {"a 1001st name", {definition('4', "A", "24", "1")}, full, "ERROR    9  LINE    700"},
  };
  // This must come before the loop, which removes the log by its relative name.
  fake.chdir_into();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The files of the previous case are removed, or its totals and definitions would still be
    // there for this one.
    std::remove(fake.path("KVDPOS.005").c_str());
    std::remove(fake.path("KVDINTRN.005").c_str());
    std::remove("KVDELOG");
    {
      // The inner block ends the file object's life before the job opens the same file.
      storefiles::PosFile pos(fake.files(), fake.path("KVDPOS.005"));
      for (std::size_t i = 0; i < c.already.size(); ++i)
        pos.write(static_cast<std::int64_t>(i + 1), {c.already[i], 0, 0});
    }
    hourly({{10, 1}});
    define(c.totals);
    fake.launcher.calls.clear();
    run();
    EXPECT_NE(fake.read_file("KVDELOG").find(c.logged), std::string::npos) << fake.read_file("KVDELOG");
    EXPECT_EQ(posted().size(), c.already.size());
    // The names put in beforehand begin with T and internal totals with a bracket, so this shows
    // that none of the run's totals got in.
    for (const auto& [name, amount] : posted()) EXPECT_EQ(name.front(), 'T') << name;
  }
}

// A register total whose name holds "file not" is a total like any other:
// the internal totals go after it and never over the totals behind it.
TEST_F(InternalJobTest, TotalsAreAddressedByTheirRecordsWhateverTheirNames) {
  hourly({{10, 1.5F}});
  define({definition('4', "LABOUR HRS", "D5", "1")});
  {
    storefiles::PosFile pos(fake.files(), fake.path("KVDPOS.005"));
    // The two register totals keep records 1 and 2, and the internal total must go to record 3.
    pos.write(1, {"file not", 1, 10});
    pos.write(2, {"CHARGE 7", 3, 70});
  }
  run();
  EXPECT_EQ(posted(), (std::vector<std::pair<std::string, double>>{
                          {padded("file not"), 10}, {padded("CHARGE 7"), 70}, {padded("[LABOUR HRS]"), 1.5}}));
}

// A failing formula still counts as 0, and the run says so once for each
// formula, however many records it failed on.
TEST_F(InternalJobTest, EachFailedFormulaIsReportedOncePerRun) {
  // The sales of 0, 5 and 0 make "10/D1" fail on records 1 and 3 and give 10 / 5 = 2 on record 2.
  // The labour hours add up to 1 + 2 + 3 = 6.
  hourly({{0, 1}, {5, 2}, {0, 3}});
  define({
      definition('4', "BAD", "D5+", "1"),
      definition('4', "PER SALE", "10/D1", "1"),
      definition('4', "HOURS", "D5", "D1*'X'"),
      definition('4', "FINE", "D5", "1"),
  });
  // Failed formulas do not fail the run: it still returns 0.
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(posted(), (std::vector<std::pair<std::string, double>>{{padded("[BAD       ]"), 0},
                                                                   {padded("[PER SALE  ]"), 2},
                                                                   {padded("[HOURS     ]"), 0},
                                                                   {padded("[FINE      ]"), 6}}));
  // A notice names the definition by its record number and tells a failed value from a failed
  // condition. The fourth total has no notice because its formulas worked.
  EXPECT_EQ(fake.diagnostics.notices,
            (std::vector<std::string>{
                "store 005: internal total 1 [BAD       ]: the value formula failed (malformed (unbalanced "
                "parentheses, the byte FEh or an operator without two operands)); it counts as 0",
                "store 005: internal total 2 [PER SALE  ]: the value formula failed (divides by zero or by a text); "
                "it counts as 0",
                "store 005: internal total 3 [HOURS     ]: the condition failed (multiplies, raises, ands or ors by a "
                "text); it counts as 0",
            }));
}

TEST_F(InternalJobTest, AStoreTakenByAnotherJobPostsNothing) {
  hourly({{10, 1}});
  define({definition('4', "HOURS", "1", "1")});
  fake.chdir_into();
  fake.locks.hold_elsewhere(fake.path("KVDLOCK.005"));
  run();
  EXPECT_NE(fake.read_file("KVDELOG").find("ERROR   70  LINE    350"), std::string::npos) << fake.read_file("KVDELOG");
  EXPECT_EQ(posted().size(), 0u);
}

TEST_F(InternalJobTest, ASecondRunReplacesWhatTheFirstPosted) {
  hourly({{10, 1.5F}});
  define({definition('4', "HOURS", "D5", "1")});
  {
    storefiles::PosFile pos(fake.files(), fake.path("KVDPOS.005"));
    pos.write(1, {"NET SALES 3", 12, 500});
  }
  run();
  // The second run finds the record of the first by its name and replaces the amount: 1.5, not 3,
  // with the register total untouched.
  run();
  EXPECT_EQ(posted(),
            (std::vector<std::pair<std::string, double>>{{padded("NET SALES 3"), 500}, {padded("[HOURS     ]"), 1.5}}));
}

TEST_F(InternalJobTest, NoDefinitionsPostNothingAndStillHandOn) {
  hourly({{10, 1}});
  // No definition file has been written at all, which counts as having no totals and not as an
  // error.
  run();
  EXPECT_EQ(posted().size(), 0u);
  ASSERT_EQ(fake.launcher.calls.size(), 1u);
  EXPECT_EQ(fake.launcher.calls[0].name, "kv0fin4");
}

TEST_F(InternalJobTest, FromTheMenuTheChoiceDecides) {
  hourly({{10, 1}});
  define({definition('4', "HOURS", "D5", "1")});
  // Any run that does not come from the queue shows the menu, and its store extension is taken as
  // given.
  block.next_program = "KV0000";
  block.store_ext = "005";
  struct Case {
    const char* keys;
    float recalc;
    const char* hand_off;
    bool posts;
  };
  // The first item also asks for the financial totals and leaves the request at 1, while the
  // second runs the internal totals alone. The last item and the exit key go back to kv0000
  // without posting.
  const Case cases[] = {
      {"{ENTER}", 1, "kv0fin4", true},
      {"{DOWN}{ENTER}", 0, "kv0fin4", true},
      {"{UP}{ENTER}", 0, "kv0000", false},
      {"{F1}", 0, "kv0000", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // The totals of the previous choice are removed, so a record found afterwards comes from this
    // run.
    std::remove(fake.path("KVDPOS.005").c_str());
    block.recalc_request = 0;
    fake.launcher.calls.clear();
    fake.keys.push_script(c.keys);
    run();
    EXPECT_EQ(block.recalc_request, c.recalc);
    ASSERT_EQ(fake.launcher.calls.size(), 1u);
    EXPECT_EQ(fake.launcher.calls[0].name, c.hand_off);
    EXPECT_EQ(posted().size(), c.posts ? 1u : 0u);
    EXPECT_EQ(block.store_ext, "005");  // kept outside the queue
  }
}

TEST_F(InternalJobTest, TheMenuWaitsOverTheTitleAndLeavesItAsItWas) {
  block.next_program = "KV0000";
  block.store_ext = "005";
  fake.keys.push_script("{UP}{ENTER}");
  // The menu is gone by the time the run returns, so its picture has to be taken from the dump
  // made while it waited for a key.
  fake.screen.set_dump_path(fake.path("dump.txt"));
  run();
  const std::string dump = fake.read_file("dump.txt");
  // The snapshot of the wait: the menu's frame at rows 7-11, columns 23-55.
  const std::size_t wait = dump.find("╔═══════════════════════════════╗");
  ASSERT_NE(wait, std::string::npos);
  EXPECT_NE(dump.find("                      ║ Recalculate Financial Totals  ║"), std::string::npos);
  EXPECT_EQ(fake.row(7), "");  // closed again before the hand-off
  EXPECT_NE(fake.row(1).find("store :005"), std::string::npos);
}

TEST_F(InternalJobTest, TitleIsCentredOnTheLine) {
  const std::string line = title_line("005");
  // Both lines come to 79 characters: 16 + 47 + 16 and 16 + 46 + 17.
  EXPECT_EQ(line, std::string(16, ' ') + "Calculate internal file formulas for store :005" + std::string(16, ' '));
  // 47 characters: 15.5 and 16.5 spaces, halves to even; 46: 16 and 17.
  EXPECT_EQ(title_line("05"),
            std::string(16, ' ') + "Calculate internal file formulas for store :05" + std::string(17, ' '));
}

TEST_F(InternalJobTest, ACommitAKilledJobLeftIsFinishedFirst) {
  for (const auto& left : testing::kLeftCommits) {
    SCOPED_TRACE(left.form);
    define({definition('4', "LABOUR HRS", "D5", "1")});
    // The unfinished commit is put in the store just before the run, which has to finish it and
    // still do its own work with result 0.
    left.leave(fake);
    EXPECT_EQ(run(), 0);
    testing::expect_left_commit_finished(fake);
  }
}

// The run's postings go in place together: killed at any write, the POS
// totals hold all of them or none.
TEST_F(InternalJobTest, AKillAtAnyWriteLeavesTheStoreBeforeOrAfter) {
  hourly({{100.5F, 2.5F}, {200, 3.25F}});
  sales_items({{"BURGER", 101, 1, 25.5F}});
  define({definition('4', "LABOUR HRS", "D5", "1"), definition('3', "BURGER $", "D4", "D3=1"),
          definition('1', "STOCK", "1", "1")});  // on the inventory file, which the run creates
  // The run changes the block, for example its version tag, so each repetition starts from this
  // copy.
  const Block start = block;
  // The callback is run again for each point at which a kill is tried, so it must not depend on
  // what an earlier round left in the block.
  testing::expect_before_or_after_at_every_kill(fake, "005", [&] {
    block = start;
    run();
  });
}

}  // namespace
}  // namespace kv::internal
