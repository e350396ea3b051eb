// The transfer of POS totals into the posting record: the transfer rules,
// the value of each field, cash over/short and what the screen shows.
#include "finpost/transfer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "finpost/screen_transcript.h"
#include "support/memory_file_system.h"
#include "support/recording_devices.h"

namespace kv::finpost {
namespace {

// Drives transfer_pos_totals directly on in-memory files and checks the posted record, the
// definition file and the printed lines. A case writes POS totals, instructions, definitions and
// stored values first, then calls run, which builds the lookup table from the instruction file and
// posts to record 3. The returned record is what the cases mostly examine, and some read the file
// again to see that it was saved. Files and display live as long as one test, so cases looped
// inside a test must reset whatever an earlier pass changed.
constexpr std::int64_t kDay = 3;  // the posting record of every case

class TransferTest : public ::testing::Test {
 protected:
  TransferTest() {
    definitions.ensure_created();
    // A day record with a calendar entry and the unused tail filled with
    // bytes nobody writes, to see that they pass through.
    storefiles::FinRecord day = storefiles::FinRecord::blank();
    day.set_field90(" D");
    day.set_date_text("19880103");
    day.set_period(1);
    day.set_week(1);
    day.set_day_name("SUN");
    day.set_reached('C');
    day.set_status(' ');
    day.set_period_mark('C');
    // Gives bytes 423 to 429 the distinct values A0h to A6h, so a shifted or cleared tail would
    // show up in a comparison.
    for (std::size_t i = 423; i < storefiles::kFinRecordLength; ++i) day.data()[i] = static_cast<char>(0xA0 + i - 423);
    // Five identical records give record 3 a neighbour on each side, and both can be compared with
    // the same original.
    for (std::int64_t r = 1; r <= 5; ++r) fin.write(r, day);
  }

  // Writes from record 1 upwards and removes nothing, so a shorter list in a second call would
  // leave the later records of the first in place.
  void pos_totals(const std::vector<storefiles::PosTotal>& totals) {
    for (std::size_t i = 0; i < totals.size(); ++i) pos.write(static_cast<std::int64_t>(i + 1), totals[i]);
  }
  void instructions(const std::vector<storefiles::Instruction>& list) {
    for (std::size_t i = 0; i < list.size(); ++i) instr.write(static_cast<std::int64_t>(i + 1), list[i]);
  }
  // Starts from the created definition, so the field keeps its standard name and only the
  // over/short marks and the percentage differ. The default of 100 leaves amounts unscaled.
  void define(int field, char flag, char sign, float percentage = 100) {
    storefiles::FieldDefinition d = storefiles::created_definition(field);
    d.over_short_flag = flag;
    d.over_short_sign = sign;
    d.percentage = percentage;
    definitions.write(field, d);
  }
  // Reads, changes and rewrites the record, so values stored earlier and the calendar entry
  // survive several calls before a run.
  void store(int field, double value) {
    storefiles::FinRecord r = fin.read(kDay);
    r.set_field(field, value);
    fin.write(kDay, r);
  }

  storefiles::FinRecord run(TransferRules rules) {
    PostingFiles files{definitions, instr, pos, fin};
    return transfer_pos_totals(files, instr.lookup_table(), kDay, rules, screen);
  }
  std::vector<std::string> lines() const { return test::transcript_lines(display); }

  // Must stay declared before the four files, which are constructed with a reference to it;
  // members are initialised in the order of their declaration.
  testing::MemoryFileSystem fs;
  storefiles::DefinitionFile definitions{fs, "/d/KVDDFINA.005"};
  storefiles::InstructionFile instr{fs, "/d/KVDDFINB.005"};
  storefiles::PosFile pos{fs, "/d/KVDPOS.005"};
  storefiles::FinFile fin{fs, "/d/KVDFIN.005"};
  testing::RecordingDisplay display;
  platform::Screen screen{&display};
};

// The queue mode comes first and the recalculation request second. With 99 any validly fed field
// is replaced; with both at 0 only a field fed by a bracketed total is.
const TransferRules kQueued{99, 0};
const TransferRules kInteractive{0, 0};

TEST_F(TransferTest, WhichRunsReplaceAField) {
  struct Case {
    const char* what;
    float queue_mode, recalc;
    const char* pos_name;
    bool replaced;
  };
  // Pins the edges of the three rules: queue mode counts from 99 upwards, the recalculation
  // request only when it is exactly 1, and a bracket only as the first character of the POS name.
  const Case cases[] = {
      {"queue mode 99", 99, 0, "NET SALES 3", true},           {"queue mode above 99", 150, 0, "NET SALES 3", true},
      {"queue mode 98", 98, 0, "NET SALES 3", false},          {"recalculation request 1", 0, 1, "NET SALES 3", true},
      {"recalculation request 2", 0, 2, "NET SALES 3", false}, {"bracketed internal total", 0, 0, "[FOODCOST]", true},
      {"bracket not first", 0, 0, " [FOODCOST]", false},       {"plain register total", 0, 0, "NET SALES 3", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pos_totals({{c.pos_name, 4, 250.5}});
    instructions({{12, '+', 1, 'A', ""}});
    // Stored again for each case, because a replacing case leaves 250.5 in the field and the next
    // one could not tell kept from replaced.
    store(12, 7.25);
    const storefiles::FinRecord r = run({c.queue_mode, c.recalc});
    EXPECT_EQ(r.field(12), c.replaced ? 250.5 : 7.25);
    EXPECT_EQ(fin.read(kDay).field(12), r.field(12));
  }
}

TEST_F(TransferTest, OppositeSignsOnTheSameTotalCancel) {
  pos_totals({{"NET SALES 3", 4, 250.5}});
  instructions({{1, '+', 1, 'A', ""}, {1, '-', 1, 'A', ""}});
  // The 99 must give way to 0: instructions that cancel out still count as a transfer, so the
  // result is 250.5 - 250.5 and not the old value.
  store(1, 99);
  EXPECT_EQ(run(kQueued).field(1), 0);
}

TEST_F(TransferTest, CountSelectorAndSumsOfSeveralTotals) {
  pos_totals({{"NET SALES 3", 4, 250.5}, {"Transaction Counter 1", 57, 0}, {"PAID OUT 4", 2, 10.25}});
  // C takes the count, giving 57 although that total's amount is 0; A takes the amounts, giving
  // 250.5 - 10.25 = 240.25.
  instructions({{5, '+', 2, 'C', ""}, {1, '+', 1, 'A', ""}, {1, '-', 3, 'A', ""}});
  const storefiles::FinRecord r = run(kQueued);
  EXPECT_EQ(r.field(5), 57);
  EXPECT_EQ(r.field(1), 240.25);
}

TEST_F(TransferTest, InstructionsOutsideThePosFileAreSkipped) {
  // The amounts 1, 2 and 4 give a different sum for each combination, so a result of 4 proves that
  // only POS record 3 was added.
  pos_totals({{"A", 0, 1}, {"B", 0, 2}, {"C", 0, 4}});
  // POS record 3 (the last) is used, 4 and 0 and -1 are skipped.
  instructions({{2, '+', 3, 'A', ""}, {2, '+', 4, 'A', ""}, {2, '+', 0, 'A', ""}, {2, '+', -1, 'A', ""}});
  EXPECT_EQ(run(kQueued).field(2), 4);
}

TEST_F(TransferTest, SkippedInstructionsDoNotReplaceEvenUnderRecalculation) {
  pos_totals({{"NET SALES 3", 4, 250.5}});
  // POS record 0 does not exist, so neither instruction is valid and the field has no source. It
  // keeps 33.5 instead of being replaced by an empty sum of 0.
  instructions({{1, '+', 0, 'A', ""}, {1, '-', 0, 'C', ""}});
  store(1, 33.5);
  EXPECT_EQ(run({0, 1}).field(1), 33.5);
  EXPECT_EQ(lines()[0], "NET SALES           ");
}

TEST_F(TransferTest, InteractiveRunReplacesAFieldFedByAnInternalTotalWithTheWholeSum) {
  pos_totals({{"NET SALES 3", 4, 250.5}, {"[ADJUST]", 0, -0.5}});
  // One bracketed source is enough to replace field 1, and the register total then counts too:
  // 250.5 - 0.5 = 250, not -0.5 alone.
  instructions({{1, '+', 1, 'A', ""}, {1, '+', 2, 'A', ""}, {11, '+', 1, 'A', ""}});
  store(11, 8);
  const storefiles::FinRecord r = run(kInteractive);
  EXPECT_EQ(r.field(1), 250);
  EXPECT_EQ(r.field(11), 8);  // register total only: kept
}

TEST_F(TransferTest, TargetsOutsideOneToEightyFourNeverPost) {
  pos_totals({{"NET SALES 3", 4, 250.5}});
  instructions({{85, '+', 1, 'A', ""}, {86, '+', 1, 'A', ""}, {0, '+', 1, 'A', ""}, {-1, '+', 1, 'A', ""}});
  // Field 85 holds the over/short result, so its 12 is recomputed to 0 and the 250.5 aimed at it
  // is not posted.
  store(85, 12);
  const storefiles::FinRecord before = fin.read(kDay);
  const storefiles::FinRecord r = run(kQueued);
  EXPECT_EQ(r.field(85), 0);  // no field marked for over/short
  for (int f = 1; f <= 84; ++f) EXPECT_EQ(r.field(f), before.field(f)) << f;
}

TEST_F(TransferTest, PercentageScalesAndRoundsHalfCentsDown) {
  struct Case {
    double amount;
    float percentage;
    double expected;
  };
  // A tie goes to the lower cent whatever the sign: 0.125 becomes 0.12 and -0.125 becomes -0.13,
  // while -0.124 still rounds to the nearer -0.12. In the second case 0.25 at 50 percent is 0.125
  // again. These ties are exact in binary, so they really test the half.
  const Case cases[] = {
      {0.125, 100, 0.12}, {0.25, 50, 0.12}, {-0.125, 100, -0.13}, {-0.124, 100, -0.12}, {1000, 12.5, 125}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.amount);
    pos_totals({{"X", 0, c.amount}});
    instructions({{1, '+', 1, 'A', ""}});
    define(1, 'N', ' ', c.percentage);
    EXPECT_DOUBLE_EQ(run(kQueued).field(1), c.expected);
  }
}

TEST_F(TransferTest, PercentageNotAboveOneThousandthIsRepairedInTheFile) {
  // 0.001f is the boundary itself and still counts as bad. The repaired 100 already applies in the
  // same run, which is why 80 is posted in full.
  for (float bad : {0.0f, 0.001f, -20.0f}) {
    SCOPED_TRACE(bad);
    pos_totals({{"X", 0, 80}});
    instructions({{3, '+', 1, 'A', ""}});
    define(3, 'N', ' ', bad);
    define(4, 'N', ' ', bad);  // repaired too, though no instruction feeds it
    EXPECT_EQ(run(kQueued).field(3), 80);
    EXPECT_EQ(definitions.read(3).percentage, 100);
    EXPECT_EQ(definitions.read(4).percentage, 100);
    EXPECT_EQ(definitions.read(3).name, "undefined           ");
  }
}

TEST_F(TransferTest, SingleFieldsAreNarrowedDoubleFieldsAreNot) {
  pos_totals({{"X", 0, 123456.78}});
  instructions({{10, '+', 1, 'A', ""}, {11, '+', 1, 'A', ""}});
  const storefiles::FinRecord r = run(kQueued);
  EXPECT_EQ(r.field(10), 123456.78);
  // Field 11 is kept in single precision, where the nearest value to 123456.78 is 123456.78125;
  // field 10 keeps the double.
  EXPECT_EQ(r.field(11), static_cast<double>(123456.78f));
}

TEST_F(TransferTest, CashOverShortSumsTheMarkedFieldsAsTheyStandAfterTheRun) {
  pos_totals({{"SALES", 0, 100}, {"DEPOSIT", 0, 98.5}, {"PAID OUT", 0, 1.25}});
  instructions({{1, '+', 1, 'A', ""}, {2, '+', 2, 'A', ""}, {21, '+', 3, 'A', ""}});
  define(1, 'Y', 'D');
  define(2, 'Y', ' ');
  define(21, 'Y', 'x');  // anything but D adds
  define(30, 'Y', 'D');  // not transferred: its stored value counts
  store(30, 0.5);
  store(85, 777);  // rewritten whatever it held
  const storefiles::FinRecord r = run(kQueued);
  // D subtracts and other signs add: -100 + 98.5 + 1.25 - 0.5 = -0.75. The old 777 takes no part
  // in the sum.
  EXPECT_FLOAT_EQ(static_cast<float>(r.field(85)), -100 + 98.5f + 1.25f - 0.5f);
}

TEST_F(TransferTest, OverShortIsRewrittenOnAnInteractiveRunWithoutTransfers) {
  pos_totals({{"SALES", 0, 100}});
  instructions({{1, '+', 1, 'A', ""}});
  store(1, 40);
  store(85, 5);
  define(1, 'Y', ' ');
  // The register total of 100 is not posted on this run, so over/short uses the stored 40. Once
  // the mark is removed, the next run gives 0 rather than leaving 40 behind.
  EXPECT_EQ(run(kInteractive).field(85), 40);
  define(1, 'N', ' ');
  EXPECT_EQ(run(kInteractive).field(85), 0);
}

TEST_F(TransferTest, CalendarEntryAndTailPassThroughUnchanged) {
  pos_totals({{"SALES", 0, 100}});
  instructions({{1, '+', 1, 'A', ""}, {84, '+', 1, 'A', ""}});
  const storefiles::FinRecord before = fin.read(kDay);
  run(kQueued);
  const storefiles::FinRecord after = fin.read(kDay);
  // The 50 bytes from offset 380 are the 43-byte calendar entry followed by the 7 tail bytes that
  // the constructor filled.
  EXPECT_EQ(std::string(after.data() + 380, 50), std::string(before.data() + 380, 50));
  // Neighbouring records are not touched.
  EXPECT_EQ(fin.read(kDay - 1).bytes(), before.bytes());
  EXPECT_EQ(fin.read(kDay + 1).bytes(), before.bytes());
}

TEST_F(TransferTest, RunningTwiceGivesTheSameRecord) {
  pos_totals({{"SALES", 3, 100.1}, {"[INT]", 0, 2}});
  instructions({{1, '+', 1, 'A', ""}, {1, '+', 2, 'A', ""}, {12, '+', 1, 'C', ""}});
  define(1, 'Y', ' ');
  const storefiles::FinRecord first = run(kQueued);
  // Fields 1 and 12 and the over/short in field 85 must be computed afresh; adding to the stored
  // values would turn 102.1 in field 1 into 204.2.
  const storefiles::FinRecord second = run(kQueued);
  EXPECT_EQ(first.bytes(), second.bytes());
  EXPECT_EQ(fin.read(kDay).bytes(), first.bytes());
}

TEST_F(TransferTest, ScreenShowsOneLinePerFieldOneToEightyFour) {
  pos_totals({{"SALES", 0, 100}});
  instructions({{1, '+', 1, 'A', ""}, {26, '+', 1, 'A', ""}});
  run(kQueued);
  const auto shown = lines();
  // Fields without a transfer get a line as well, ending after the padded name, so field f is at
  // index f - 1.
  ASSERT_EQ(shown.size(), 84u);
  EXPECT_EQ(shown[0], "NET SALES           transferred");
  EXPECT_EQ(shown[1], "DEPOSIT             ");
  EXPECT_EQ(shown[25], "LABOR HOURS         transferred");
  EXPECT_EQ(shown[83], "undefined           ");
}

TEST_F(TransferTest, FreshFilesTransferNothingAndZeroOverShort) {
  instr.ensure_created();
  pos.ensure_placeholder();
  store(85, 3);
  store(1, 12);
  // Even a queued run keeps the 12 in field 1, since newly created instructions feed no field,
  // while over/short is still rewritten from 3 to 0.
  const storefiles::FinRecord r = run(kQueued);
  EXPECT_EQ(r.field(85), 0);
  EXPECT_EQ(r.field(1), 12);
  for (const std::string& line : lines()) EXPECT_EQ(line.find("transferred"), std::string::npos) << line;
}

TEST_F(TransferTest, MoreThanEightyFiveDefinitionsStillStopAtEightyFour) {
  for (int f = 86; f <= 99; ++f) definitions.write(f, storefiles::created_definition(1));
  pos_totals({{"SALES", 0, 100}});
  instructions({{84, '+', 1, 'A', ""}, {85, '+', 1, 'A', ""}, {86, '+', 1, 'A', ""}, {90, '+', 1, 'A', ""}});
  const storefiles::FinRecord before = fin.read(kDay);
  const storefiles::FinRecord r = run(kQueued);
  EXPECT_EQ(r.field(84), 100);
  EXPECT_EQ(r.field(85), 0);
  // Targets 86 and 90 have definitions here, so this guards against posting past the fields into
  // the calendar entry.
  EXPECT_EQ(r.calendar_entry(), before.calendar_entry());
  EXPECT_EQ(lines().size(), 84u);
}

TEST_F(TransferTest, FewerDefinitionsTransferFewerFields) {
  // The fixture's own definition file already has its full set of records, so a short one needs a
  // separate file system.
  testing::MemoryFileSystem other;
  storefiles::DefinitionFile five(other, "/d/KVDDFINA.005");
  for (int f = 1; f <= 5; ++f) five.write(f, storefiles::created_definition(f));
  pos_totals({{"SALES", 0, 100}});
  instructions({{4, '+', 1, 'A', ""}, {5, '+', 1, 'A', ""}});
  PostingFiles files{five, instr, pos, fin};
  const storefiles::FinRecord r = transfer_pos_totals(files, instr.lookup_table(), kDay, kQueued, screen);
  EXPECT_EQ(r.field(4), 100);
  // Five definitions transfer fields 1 to 4, one less than their number, just as 85 definitions
  // give 84 fields.
  EXPECT_EQ(r.field(5), 0);  // the last definition record is not transferred
  EXPECT_EQ(lines().size(), 4u);
}

}  // namespace
}  // namespace kv::finpost
