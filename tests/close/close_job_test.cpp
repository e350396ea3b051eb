// KV0CLOSE as a whole: its runs, passes, stop tests, closes and hand-offs.
#include "close/close_job.h"

#include <gtest/gtest.h>

#include <map>

#include "close/close_fixture.h"
#include "storefiles/pos_file.h"
#include "support/left_commit.h"

namespace kv::close::test {
namespace {

using Lines = std::vector<std::string>;

// Adds two views of a run to the fixture: the contents of the store files, and the last lines on
// the screen. Comparing a snapshot from before a run with one from after it shows a changed,
// created or removed file in one check.
class CloseJobTest : public CloseFixture {
 protected:
  // The files a close may rewrite, as they are now.
  std::map<std::string, std::string> snapshot() {
    std::map<std::string, std::string> files;
    for (const char* name : {"KVDFIN.005", "KVDITEM.005", "KVDINVT.005", "KVDPOS.005", "KVDINVO.005", "KVDHIST.005"}) {
      // The marker keeps an absent file apart from an empty one. The difference matters because a
      // period close creates a missing KVDHIST.005 with no content.
      files[name] = fake.has_file(name) ? fake.read_file(name) : "(missing)";
    }
    return files;
  }
  // n must not exceed the number of lines the last run printed, since the start iterator is
  // counted back from the end.
  Lines tail(std::size_t n) const { return Lines(lines.end() - static_cast<std::ptrdiff_t>(n), lines.end()); }
};

// An interactive run closes one day and stops, even when the business day lies further back: today
// is 10 April, yet the marker moves only from 5 to 6 April, record 96 to 97.
TEST_F(CloseJobTest, InteractiveRunClosesTheBusinessDayOnceAndReturnsToTheMenu) {
  write_calendar({1988, 4, 5});  // record 96
  write_store_files();
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(lines, (Lines{
                       "***BEGIN JOB KV0CLOSE***",
                       "Reading financial period table for store 005 ...",
                       "Checking for closes...",
                       "Opening financial period table...",
                       "Day will be closed...",
                       "Closing sales item file...",
                       "Closing Inventory file...",
                       "Setting new day marker to 04/06/1988...",
                       "Marker saved...",
                       "Clearing POS totals file...",
                   }));
  EXPECT_EQ(business_record(), 97);
  EXPECT_EQ(day(97).reached(), 'C');
  EXPECT_EQ(day(98).status(), 'F');
  EXPECT_EQ(handed_to(), "kv0000");
  EXPECT_EQ(block.next_program, "KV0000");
  EXPECT_EQ(block.store_ext, "005");
  EXPECT_EQ(block.version_tag, "6.0:001");

  auto items = store_file(3, "KVDITEM.005");
  items.read(2);
  EXPECT_EQ(items.number(6), 0);
  // Item 2 was written with 10 * 2 + 11 = 31 in field 11. It must still be there, because record
  // 96 does not end a week; only the day's figure in field 6 is cleared.
  EXPECT_EQ(items.number(11), 31);  // no week close
  auto inventory = store_file(1, "KVDINVT.005");
  inventory.read(1);
  // Inventory record 1 holds 100 + f in field f, so the day close must leave 135 + 138 - 140 - 139
  // + 142 = 136 in field 35. The terms are fields 35, 38, 40, 39 and 42 as they stood before the
  // close.
  EXPECT_EQ(inventory.single(35), 135.0f + 138 - 140 - 139 + 142);
  storefiles::PosFile pos(fake.files(), fake.path("KVDPOS.005"));
  // Names come back padded with blanks to 20 characters. The close clears the count and the amount
  // but keeps the name, so each total stays in its record.
  EXPECT_EQ(pos.read(1), (storefiles::PosTotal{"NET SALES           ", 0, 0}));
  EXPECT_EQ(pos.read(2), (storefiles::PosTotal{"[LABOR %]           ", 0, 0}));
  // Nothing of the pass is left beside the store's files.
  EXPECT_FALSE(fake.has_file("KVDCLOSE.005"));
  for (const char* hold : {"KVDFIN.005.HLD", "KVDITEM.005.HLD", "KVDINVT.005.HLD", "KVDPOS.005.HLD"}) {
    EXPECT_FALSE(fake.has_file(hold)) << hold;
  }
}

// The limit differs by the kind of run: an interactive run stops at today, a queued one at its
// poll day. Only the queued cases end with the synchronization line. In all of them the store
// files must stay byte for byte as they were.
TEST_F(CloseJobTest, NothingIsClosedOnTheBusinessDayItselfOrWhenCaughtUp) {
  struct Case {
    const char* what;
    bool is_queued;
    days::Date business;
    Lines tail;
    const char* handed_to;
  };
  const Lines caught_up = {"Checking for closes...", "No more closing needs to occur...",
                           "Synchronization complete..."};
  for (const Case& c : {
           Case{"interactive, the business day is today",
                false,
                {1988, 4, 10},
                {"Checking for closes...", "No more closing needs to occur..."},
                "kv0000"},
           Case{"queued, the business day is the poll day", true, {1988, 4, 9}, caught_up, "kv0dque"},
           Case{"queued, the business day is after the poll day", true, {1988, 4, 10}, caught_up, "kv0dque"},
       }) {
    SCOPED_TRACE(c.what);
    // Each case starts from a new block because a run changes it. queued() has to come after this
    // call, as it overrides only some of the fields set here.
    fresh_block();
    if (c.is_queued) queued("0409");
    write_calendar(c.business);
    write_store_files();
    const auto before = snapshot();
    run();
    EXPECT_EQ(tail(c.tail.size()), c.tail);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(handed_to(), c.handed_to);
  }
}

// Business day 6 April and poll day 9 April would normally give three closes, so the unchanged
// calendar shows that the held lock stopped the run. The refusal is found in the error log, not in
// a return value.
TEST_F(CloseJobTest, AStoreTakenByAnotherJobIsNotClosed) {
  queued("0409");
  write_calendar({1988, 4, 6});
  write_store_files();
  const std::string before = fake.read_file("KVDFIN.005");
  fake.chdir_into();  // the error log is in the current directory
  fake.locks.hold_elsewhere(fake.path("KVDLOCK.005"));
  run();
  EXPECT_EQ(fake.read_file("KVDELOG").substr(0, 25), "PROG KV0CLOSE  ERROR   70");
  EXPECT_EQ(fake.read_file("KVDFIN.005"), before);
  EXPECT_EQ(count_lines("Day will be closed..."), 0);
}

// The poll day becomes the new business day and is not itself closed: records 97, 98 and 99 are
// closed and the marker stops on 100, 9 April. That makes three passes within one run, each saving
// the marker once.
TEST_F(CloseJobTest, QueuedRunClosesDayAfterDayUpToThePollDay) {
  queued("0409");
  write_calendar({1988, 4, 6});  // record 97; 98 ends a week
  write_store_files();
  run();
  EXPECT_EQ(lines[1], "In the AutoPoll loop...");
  EXPECT_EQ(lines[2], "Poll date is 04091988");
  EXPECT_EQ(lines[3], "Reading financial period table for store 005 ...");
  EXPECT_EQ(count_lines("Marker saved..."), 3);
  EXPECT_EQ(count_lines("Synchronizing with today's date..."), 3);
  EXPECT_EQ(count_lines("Day will be closed..."), 3);
  EXPECT_EQ(count_lines("Week will be closed..."), 1);
  EXPECT_EQ(count_lines("Setting new day marker to 04/09/1988..."), 1);
  EXPECT_EQ(tail(2), (Lines{"No more closing needs to occur...", "Synchronization complete..."}));
  EXPECT_EQ(business_record(), 100);
  EXPECT_EQ(handed_to(), "kv0dque");
  EXPECT_EQ(block.next_program, "kv0dque");
  EXPECT_EQ(block.queue_mode, 99);
  EXPECT_EQ(block.store_ext, "");
  auto items = store_file(3, "KVDITEM.005");
  items.read(2);
  // Field 11 held 20 + 11 = 31 and moves to field 21 when record 98 ends the week. A second week
  // close would have moved the emptied field 11 over it and left 0.
  EXPECT_EQ(items.number(21), 31);  // the week moved on once
  EXPECT_EQ(items.number(11), 0);
}

TEST_F(CloseJobTest, AQueueBeforeMidnightPassingTomorrowClosesTodayAndNoFurther) {
  // Today is 04-10: a night at 23:30 has polled the day and passes 04-11.
  queued("0411");
  write_calendar({1988, 4, 10});
  write_store_files();
  run();
  EXPECT_EQ(count_lines("Day will be closed..."), 1);
  EXPECT_EQ(count_lines("Setting new day marker to 04/11/1988..."), 1);
  EXPECT_EQ(tail(2), (Lines{"No more closing needs to occur...", "Synchronization complete..."}));

  // A poll day further ahead of the clock closes no day that has not come.
  fresh_block();
  // The poll day is now three days ahead of the clock instead of one. The business day is still
  // today, so unlike the run above this one closes nothing and prints no synchronization line.
  queued("0413");
  write_calendar({1988, 4, 10});
  write_store_files();
  const auto before = snapshot();
  run();
  EXPECT_EQ(tail(2), (Lines{"Checking for closes...", "No more closing needs to occur..."}));
  EXPECT_EQ(snapshot(), before);
}

// The request turns an interactive run, which would close one day, into a catch-up: records 96 to
// 99 are closed in four passes. No item, inventory or POS file is written here, so the passes must
// also work without them.
TEST_F(CloseJobTest, SynchronisationRequestCatchesUpToYesterday) {
  block.polled_flags[1] = "SYNC";
  write_calendar({1988, 4, 5});
  run();
  EXPECT_EQ(business_record(), 100);  // 9 April, today - 1
  EXPECT_EQ(count_lines("Marker saved..."), 4);
  EXPECT_EQ(tail(2), (Lines{"No more closing needs to occur...", "Synchronization complete..."}));
  EXPECT_EQ(block.polled_flags[1], "");
  EXPECT_EQ(handed_to(), "kv0000");

  // Queued, the request changes nothing but is used up.
  fresh_block();
  queued("0407");
  block.polled_flags[1] = "SYNC";
  write_calendar({1988, 4, 5});
  run();
  // Record 98 is 7 April, the poll day. Had the request set the limit, the run would have gone on
  // to record 100 as above.
  EXPECT_EQ(business_record(), 98);
  EXPECT_EQ(block.polled_flags[1], "");
  EXPECT_EQ(handed_to(), "kv0dque");
}

// With orientation 'D' the marker moves one day. With 'W' it jumps to a week end, and a period end
// in between cuts the jump short: from record 91 the week would end on 98, but period 1 ends on
// 95. From 95 the marker goes to 105, which is 15 times 7, so weeks go on counting from record 1
// and do not restart with the period.
TEST_F(CloseJobTest, WeekCloseMovesTheDayMarkerByTheOrientation) {
  // Periods of 95 and 100 days: week 13 ends on record 91, period 1 on 95.
  plan.period_days = {95, 100, 100, 100};
  struct Case {
    char orientation;
    days::Date business;
    std::int64_t new_record;
    const char* marker_line;
  };
  for (const Case& c : {
           Case{'D', {1988, 3, 31}, 92, "Setting new day marker to 04/01/1988..."},
           // Weekly: to the end of the next week, but not past the period end.
           Case{'W', {1988, 3, 31}, 95, "Setting new day marker to 04/04/1988..."},
           // Weekly at a period end: to the end of the next week.
           Case{'W', {1988, 4, 4}, 105, "Setting new day marker to 04/14/1988..."},
       }) {
    SCOPED_TRACE(std::string(1, c.orientation) + " " + std::to_string(c.new_record));
    fresh_block();
    write_calendar(c.business, c.orientation);
    run();
    EXPECT_TRUE(printed(c.marker_line));
    EXPECT_EQ(business_record(), c.new_record);
    // One line is expected for each record the marker passes, not for each close: 95 - 91 = 4 for
    // the first weekly case and 105 - 95 = 10 for the second. The bracket turns the business date
    // into its record number, with the start date as record 1.
    EXPECT_EQ(count_lines("Marker saved..."),
              c.new_record - (days::day_number(c.business) - days::day_number(plan.start) + 1));
    EXPECT_EQ(handed_to(), "kv0000");
  }
}

// Closing period 3 sets the purge cut-off at the start of period 2, record 29 or 29 January. The
// six invoices cover the cases: 'a' is a day too old, 'b' lies on the cut-off and stays, 'c' goes
// for its D flag despite its date, 'd' has month 00 and goes, 'e' counts as 2000 and stays, and
// 'f' stays because X is not a deletion flag.
TEST_F(CloseJobTest, PeriodCloseSetsTheMarksAndPurgesInvoicesAndHistory) {
  write_calendar({1988, 3, 31});  // record 91: the end of period 3 and of week 13
  write_store_files();
  // Filled beforehand so that the check for an empty value after the run shows that the period
  // close cleared it.
  block.door_45 = "report";
  fake.write_file("KVDINVO.005", invoice(' ', "012888", 'a') + invoice(' ', "012988", 'b') +
                                     invoice('D', "030188", 'c') + invoice(' ', "000088", 'd') +
                                     invoice(' ', "010100", 'e') + invoice('X', "040188", 'f'));
  run();
  EXPECT_EQ(lines, (Lines{
                       "***BEGIN JOB KV0CLOSE***",
                       "Reading financial period table for store 005 ...",
                       "Checking for closes...",
                       "Opening financial period table...",
                       "Closing period...",
                       "Deleting invoices dated prior to 01/29/1988 ...",
                       "Deleting projection history prior to 01/29/1988 ...",
                       "Day will be closed...",
                       "Week will be closed...",
                       "Period will be closed...",
                       "Closing sales item file...",
                       "Closing Inventory file...",
                       "Setting new day marker to 04/01/1988...",
                       "Marker saved...",
                       "Clearing POS totals file...",
                   }));
  // Kept from the previous period's start on, in order, renumbered.
  EXPECT_EQ(fake.read_file("KVDINVO.005"),
            invoice(' ', "012988", 'b') + invoice(' ', "010100", 'e') + invoice('X', "040188", 'f'));
  // A missing history file is created, empty.
  EXPECT_TRUE(fake.has_file("KVDHIST.005"));
  EXPECT_EQ(fake.read_file("KVDHIST.005"), "");
  // The records tested are the edges of the periods. The closed period 3, records 57 to 91, is
  // marked P, the new period 4, records 92 to 119, is marked C, and the records on either side
  // must be blank.
  for (std::int64_t r : {1, 56, 57, 91, 92, 119, 120, 450}) {
    const char mark = r >= 57 && r <= 91 ? 'P' : r >= 92 && r <= 119 ? 'C' : ' ';
    EXPECT_EQ(day(r).period_mark(), mark) << r;
  }
  EXPECT_EQ(block.door_45, "");
  auto items = store_file(3, "KVDITEM.005");
  items.read(1);
  // Record 1 had 10 + 16 = 26 in field 16 and 36 in field 26. The period close moves the first
  // over the second and then empties field 16.
  EXPECT_EQ(items.number(26), 26);  // from 16
  EXPECT_EQ(items.number(16), 0);
  EXPECT_EQ(business_record(), 92);

  // The next period close, with a history file.
  fresh_block();
  write_calendar({1988, 4, 28});  // record 119: the end of period 4
  today(1988, 5, 1);
  // The cut-off is now 26 February, the start of period 3. The second line is one day older and
  // goes, and the third goes because its first six characters are not a date. The last line ends
  // in a bare newline and must be written back with a carriage return as well.
  fake.write_file("KVDHIST.005", "030188 kept\r\n022588 gone\r\n0226 short\r\n030588 kept too\n");
  run();
  EXPECT_TRUE(printed("Deleting projection history prior to 02/26/1988 ..."));
  EXPECT_EQ(fake.read_file("KVDHIST.005"), "030188 kept\r\n030588 kept too\r\n");
}

// A leading '*' in this field is a pending report request. It must be served before a period close
// changes the figures, so the first run hands over with the files untouched and names kv0close as
// the program to come back to.
TEST_F(CloseJobTest, DetourThroughTheReportQueueBeforeAPeriodClose) {
  queued("0401");
  block.store_table[5][3] = "*RPT";
  write_calendar({1988, 3, 31});
  write_store_files();
  const auto before = snapshot();
  run();
  EXPECT_EQ(handed_to(), "KV0RQUE");
  EXPECT_EQ(tail(1), (Lines{"Checking for closes..."}));
  EXPECT_EQ(block.next_program, "kv0close");
  EXPECT_EQ(block.store_ext, "005");
  EXPECT_EQ(snapshot(), before);

  // The report queue ends the request and hands control back.
  block.store_table[5][3].erase(0, 1);
  // Runs on the block the first run left, with no fresh_block() between. Although next_program now
  // names the close itself, the run must still be known as a queued one and end at kv0dque.
  run();
  EXPECT_EQ(handed_to(), "kv0dque");
  EXPECT_TRUE(printed("Closing period..."));
  EXPECT_EQ(business_record(), 92);
  EXPECT_EQ(block.store_table[5][3], "RPT");
  EXPECT_EQ(block.next_program, "kv0dque");
  EXPECT_EQ(block.store_ext, "");
}

// Record 96 ends no period, so there is nothing the report has to precede. The close goes ahead
// and only strips the star: "*RPT" becomes "RPT", while "RPT" and an empty field stay as they are.
TEST_F(CloseJobTest, AReportRequestWithoutAPeriodCloseIsEndedWithoutADetour) {
  for (const char* field : {"*RPT", "RPT", ""}) {
    SCOPED_TRACE(field);
    fresh_block();
    queued("0406");
    block.store_table[5][3] = field;
    write_calendar({1988, 4, 5});
    run();
    EXPECT_EQ(handed_to(), "kv0dque");
    EXPECT_EQ(business_record(), 97);
    EXPECT_EQ(block.store_table[5][3], std::string(field).substr(field[0] == '*' ? 1 : 0));
  }
}

TEST_F(CloseJobTest, YearCloseRebuildsTheCalendarThenClosesPeriodAndDay) {
  // The list adds up to 51 weeks of 7 days, 357 records, so 22 December 1988 is the last day of
  // the financial year.
  plan.period_days = calendar::parse_period_list("4-4-5-4-4-5-4-4-5-4-4-4", 1);
  write_calendar({1988, 12, 22});  // record 357, the year end
  today(1988, 12, 23);
  write_store_files();
  fake.write_file("KVDINVO.005", invoice(' ', "070185", 'a') + invoice('D', "121588", 'b'));
  run();
  // A year close takes two passes. The first rebuilds the calendar, then the table is read again
  // and the second pass closes period and day. The old last period has become period 1, with none
  // before it, so the cut-off falls back to 01/01/1980.
  const Lines expected = {
      "***BEGIN JOB KV0CLOSE***",
      "Reading financial period table for store 005 ...",
      "Checking for closes...",
      "Opening financial period table...",
      "Closing year...",
      "Moving last period to first period...",
      "Resetting financial file after period 1...",
      "Writing dates and period information to fin file...",
      "Reading financial period table for store 005 ...",
      "Checking for closes...",
      "Opening financial period table...",
      "Closing period...",
      "Deleting invoices dated prior to 01/01/1980 ...",
      "Deleting projection history prior to 01/01/1980 ...",
      "Day will be closed...",
      "Week will be closed...",
      "Period will be closed...",
      "Closing sales item file...",
      "Closing Inventory file...",
      "Setting new day marker to 12/23/1988...",
      "Marker saved...",
      "Clearing POS totals file...",
  };
  EXPECT_EQ(lines, expected);
  // The last period's four weeks, from 25 November, are now records 1 to 28. The new business day,
  // 23 December, therefore follows as record 29, the first day of period 2.
  EXPECT_EQ(business_record(), 29);
  EXPECT_EQ(day(1).date_text(), "19881125");
  EXPECT_EQ(day(1).period_mark(), 'P');
  EXPECT_EQ(day(29).period(), 2);
  EXPECT_EQ(day(29).period_mark(), 'C');
  EXPECT_EQ(day(129).status(), 'Z');
  // The 1985 invoice survives because the cut-off is 1980; the other goes for its D flag alone.
  EXPECT_EQ(fake.read_file("KVDINVO.005"), invoice(' ', "070185", 'a'));
  EXPECT_EQ(handed_to(), "kv0000");
}

TEST_F(CloseJobTest, CalendarThatCannotMoveOnEndsOnScreenAndPrinterWithNothingWritten) {
  // Weekly, a first period of 448 days: its last week's next week would end
  // past record 450.
  plan.period_days = {448, 2};
  write_calendar({1989, 3, 23}, 'W');
  today(1989, 3, 30);
  write_store_files();
  // The D invoice would be purged by this period close. Finding it again in the snapshot shows
  // that a pass which fails at the marker also drops the purges it has already worked out.
  fake.write_file("KVDINVO.005", invoice(' ', "010188", 'a') + invoice('D', "030189", 'b'));
  const auto before = snapshot();
  run();
  const std::string bad = "***FIN PERIOD FILE - NOT DEFINED CORRECTLY - STORE 005";
  EXPECT_EQ(tail(2), (Lines{"Setting new day marker to 03/30/1989...", bad}));
  EXPECT_FALSE(printed("Clearing POS totals file..."));
  EXPECT_EQ(fake.printer.output, bad + "\r\n\x0C");
  EXPECT_EQ(fake.speaker.tones, (std::vector<testing::RecordingSpeaker::Tone>{{500, 5}}));
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(handed_to(), "kv0000");

  // A printer that is not ready: ENTER prints the line once more, and only
  // the line.
  fresh_block();
  // run() clears the screen log and the launcher calls but not the printer output, so the first
  // run's line has to be removed here.
  fake.printer.output.clear();
  fake.printer.fail_next(1, 27);
  fake.keys.push("\r");
  run();
  EXPECT_EQ(fake.printer.output, bad + "\r\n\x0C");
  EXPECT_EQ(count_lines(bad), 1);
  EXPECT_EQ(handed_to(), "kv0000");
}

// Each case spoils one part: an empty or three-digit poll date, month 00, day 00, month 13, a
// three-digit year, a year before 1980, or no year at all. The last case also names kv0close as
// the next program; following that would start the close again with the same bad date.
TEST_F(CloseJobTest, PollDateThatIsNotADateEndsAQueuedRunThroughTheHandlerWithoutWaiting) {
  fake.chdir_into();
  struct Case {
    const char* poll_date;
    const char* year_text;
    const char* next_program;
  };
  for (const Case& c :
       {Case{"", "1988", "kv0dque"}, Case{"409", "1988", "kv0dque"}, Case{"0009", "1988", "kv0dque"},
        Case{"0400", "1988", "kv0dque"}, Case{"1340", "1988", "kv0dque"}, Case{"0409", "198", "kv0dque"},
        Case{"0409", "1926", "kv0dque"}, Case{"0409", "", "kv0close"}}) {
    SCOPED_TRACE(std::string(c.poll_date) + "/" + c.year_text + "/" + c.next_program);
    fresh_block();
    queued(c.poll_date, c.year_text);
    block.next_program = c.next_program;
    write_calendar({1988, 4, 5});
    const auto before = snapshot();
    // Emptied for each case, because the checks below read the log from its first character and
    // must find this run's entry there.
    fake.write_file("KVDELOG", "");
    const double clock_before = fake.clock.monotonic();
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(handed_to(), "kv0dque");  // back to the queue, never to the close itself
    EXPECT_EQ(block.next_program, "kv0dque");
    EXPECT_EQ(fake.clock.monotonic(), clock_before);  // no wait for a key
    EXPECT_FALSE(printed("PRESS <ENTER> TO CONTINUE..."));
    EXPECT_EQ(snapshot(), before);
    const std::string marker =
        std::string("POLL DATE \"") + c.poll_date + "\" YEAR \"" + c.year_text + "\" IS NOT A DATE - NO CLOSE";
    EXPECT_EQ(fake.row(1), "PROG. KV0CLOSE ERROR # 5  LINE# 300  TIME 06:00:00 DATE 04-10-1988");
    EXPECT_EQ(fake.row(2), "       REV = 6.0:001");
    EXPECT_EQ(fake.row(3), " OPERATION = " + marker);
    const std::string log = fake.read_file("KVDELOG");
    // Only the first 40 characters are compared. The rest of the entry is searched for from the
    // end of its first line, which leaves the text in between unchecked.
    EXPECT_EQ(log.substr(0, 40), "PROG KV0CLOSE  ERROR    5  LINE    300  ");
    EXPECT_NE(log.find("\r\n       REV = 6.0:001\r\n OPERATION = " + marker + "\r\n"), std::string::npos) << log;
  }
}

TEST_F(CloseJobTest, UnusableCalendarSendsAQueuedRunBackToTheQueueAndAnInteractiveOneToTheMenu) {
  fake.chdir_into();
  struct Case {
    const char* what;
    std::string calendar;
    const char* operation;
  };
  write_calendar({1988, 4, 12});  // after today
  // Kept as text so that the loop can put the same calendar back, and can compare the file with it
  // after each run.
  const std::string future = fake.read_file("KVDFIN.005");
  for (const Case& c : {Case{"no record", "", "FINANCIAL PERIODS TABLE NOT CORRECT FOR STORE 005 - NO CLOSE"},
                        Case{"business day after today", future, "INCORRECT DATE ENCOUNTERED STORE 005 - NO CLOSE"}}) {
    SCOPED_TRACE(c.what);
    fresh_block();
    queued("0409");
    fake.write_file("KVDFIN.005", c.calendar);
    run();
    EXPECT_EQ(handed_to(), "kv0dque");
    EXPECT_EQ(fake.row(3), std::string(" OPERATION = ") + c.operation);
    EXPECT_EQ(fake.read_file("KVDFIN.005"), c.calendar);

    // Starts over as an interactive run on the same calendar, which the check above has just shown
    // to be unchanged.
    fresh_block();
    run();
    EXPECT_EQ(handed_to(), "kv0000");
    EXPECT_EQ(fake.read_file("KVDFIN.005"), c.calendar);
  }
  // Reads the screen of the last run in the loop, the interactive one with the business day after
  // today, so that case has to stay last in the list.
  EXPECT_EQ(fake.row(9), "              ║  * * *  INCORRECT DATE ENCOUNTERED STORE [005]* * *  ║");
}

TEST_F(CloseJobTest, DatesOnBothSidesOfTwoThousand) {
  // A queued close in 2026 with a two-digit year text closes up to the poll
  // day of 2026.
  plan.start = {2026, 1, 2};
  // Both texts must mean 2026, yet the screen shows the year as it was passed: "063026" for one
  // and "06302026" for the other. From 28 June to the poll day on 30 June makes two closes.
  for (const char* year_text : {"26", "2026"}) {
    SCOPED_TRACE(year_text);
    fresh_block();
    queued("0630", year_text);
    today(2026, 7, 1);
    write_calendar({2026, 6, 28});
    run();
    EXPECT_TRUE(printed(std::string("Poll date is 0630") + year_text));
    EXPECT_EQ(count_lines("Marker saved..."), 2);
    EXPECT_EQ(day(business_record()).date_text(), "20260630");
  }

  // A period close in February 2000 purges by a cut-off in December 1999.
  plan.start = {1999, 11, 5};
  fresh_block();
  queued("0204", "00");
  today(2000, 2, 5);
  write_calendar({2000, 2, 3});  // record 91, the end of period 3
  // Period 2 starts 28 days after 5 November 1999, on 3 December. Compared as text, "010100" would
  // sort before "120399" and be purged; as dates, 1 January 2000 is later and stays. The 1985
  // invoice goes here, unlike under the 1980 cut-off of a year close.
  fake.write_file("KVDINVO.005", invoice(' ', "120299", 'a') + invoice(' ', "120399", 'b') +
                                     invoice(' ', "010100", 'c') + invoice(' ', "070185", 'd'));
  fake.write_file("KVDHIST.005", "120299 a\r\n120399 b\r\n020300 c\r\n");
  run();
  EXPECT_TRUE(printed("Deleting invoices dated prior to 12/03/1999 ..."));
  EXPECT_EQ(fake.read_file("KVDINVO.005"), invoice(' ', "120399", 'b') + invoice(' ', "010100", 'c'));
  EXPECT_EQ(fake.read_file("KVDHIST.005"), "120399 b\r\n020300 c\r\n");
  EXPECT_EQ(day(business_record()).date_text(), "20000204");
}

// The run state is tested before anything is handed over: with 1 the job ends and launches no
// program at all. With 2 and the hand-off code "99" it goes to KV0VP, and neither run may touch
// the store files.
TEST_F(CloseJobTest, PrologueEndsWithoutFilesOnAForeignRunStateAndObeysTheHandOffCode) {
  write_calendar({1988, 4, 5});
  const auto before = snapshot();
  block.run_state = 1;
  run();
  EXPECT_TRUE(fake.launcher.calls.empty());
  block.run_state = 2;
  block.handoff_code = "99";
  run();
  EXPECT_EQ(handed_to(), "KV0VP");
  EXPECT_EQ(snapshot(), before);
}

// A job killed between its commit marker and its renames: the close finishes
// it before it reads a file, in either form.
TEST_F(CloseJobTest, ACommitAKilledJobLeftIsFinishedFirst) {
  for (const auto& left : testing::kLeftCommits) {
    SCOPED_TRACE(left.form);
    // Written anew for each form, since the close in the turn before has moved the business day
    // on. The block needs no reset: an interactive run leaves the menu and the store extension in
    // it as they were.
    write_calendar({1988, 4, 5});
    write_store_files();
    left.leave(fake);
    EXPECT_EQ(run(), 0);
    testing::expect_left_commit_finished(fake);
    // One day on from record 96, so after finishing the old commit the run still does its own
    // close.
    EXPECT_EQ(business_record(), 97);
  }
}

}  // namespace
}  // namespace kv::close::test
