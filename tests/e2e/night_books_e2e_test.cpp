// The books a night leaves, night after night, with the suite's own programs
// against simulated registers: each register's day in its own calendar
// record and closed once, whatever the hour the night starts at, after a
// missed night, and never into a day already closed; one night per
// installation; each store's cause in its own words.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <thread>

#include "calendar/daynum.h"
#include "calendar/postdate.h"
#include "night_installation.h"
#include "regsim/register_tables.h"
#include "storefiles/fin_file.h"
#include "support/background_process.h"
#include "support/fake_env.h"

namespace kv {
namespace {

using testing::bin_path;
using ::testing::HasSubstr;
using testing::count_of;
using testing::Installation;

std::string absolute_dir(const std::string& dir) {
  std::string out = std::filesystem::weakly_canonical(dir).string();
  return out.back() == '/' ? out : out + "/";
}

// A register day whose net sales are `net` (all in the noon hour), so that
// each night's day can be told apart in the books.
std::string register_day(const std::string& dir, const std::string& name, const std::string& net) {
  std::string text = testing::demo_store_day_text();
  const auto from = text.find("\n[hourly]") + 1;
  const auto to = text.find("\n[", from + 1);
  text = text.substr(0, from) + "[hourly]\nhour = 12, " + net + ", 40\n" + text.substr(to);
  const std::string path = dir + name;
  std::ofstream(path) << text;
  return path;
}

// The calendar as the books hold it: the business day and field 1 (net
// sales) of each day record, by YYYYMMDD.
struct Books {
  std::string business_day;
  std::map<std::string, double> net_sales;
};

Books books_of(const Installation& site, const std::string& ext) {
  auto fs = platform::make_posix_file_system();
  storefiles::FinFile fin(*fs, site.root() + "data/KVDFIN." + ext);
  Books out;
  for (std::int64_t r = 1; r <= 450 && r <= fin.record_count(); ++r) {
    const auto record = fin.read(r);
    out.net_sales[record.date_text()] = record.field(1);
  }
  const auto load = calendar::read_calendar(fin, 800000);
  out.business_day = days::calendar_date_text(static_cast<float>(load.dates.business_date));
  return out;
}

class NightBooksProcess : public testing::RealJobsNightTest {
 protected:
  std::unique_ptr<testing::RegsimServer> register_with(const std::string& net) {
    return std::make_unique<testing::RegsimServer>(
        fake.dir(), "reg" + std::to_string(++registers_),
        std::vector<std::string>{"--mode", "direct", "--scale", "50", "--tables",
                                 register_day(fake.dir(), "day" + std::to_string(registers_) + ".txt", net)});
  }
  // A night of the site at `now`, its register holding a day of `net`.
  testing::ProcessResult night_at(Installation& site, const std::string& now, const std::string& net) {
    auto line = register_with(net);
    site.write_settings({line->url()}, "", false);
    return testing::run_process(site.argv(), site.root(), {{"KV_NOW", now}}, 280);
  }
  int registers_ = 0;
};

TEST_F(NightBooksProcess, NightsAt2330AndAt0100EachBookTheirDayIntoItsOwnRecordAndCloseItOnce) {
  Installation site(fake.path("site/"), true);
  site.add_store(1);
  // Two at 23:30, one at 01:00 after them, another at 01:00, then 23:30.
  struct Night {
    const char* now;
    const char* net;
    const char* trading;  // YYYYMMDD
    const char* dir;      // the night's directory: its poll date
  };
  const Night nights[] = {{"1988-01-04 23:30:00", "1111.11", "19880104", "night/19880105/"},
                          {"1988-01-05 23:30:00", "2222.22", "19880105", "night/19880106/"},
                          {"1988-01-07 01:00:00", "3333.33", "19880106", "night/19880107/"},
                          {"1988-01-08 01:00:00", "4444.44", "19880107", "night/19880108/"},
                          {"1988-01-08 23:30:00", "5555.55", "19880108", "night/19880109/"}};
  std::map<std::string, double> booked;
  for (std::size_t i = 0; i < std::size(nights); ++i) {
    const Night& n = nights[i];
    const auto result = night_at(site, n.now, n.net);
    ASSERT_EQ(result.status, 0) << n.now << "\n" << result.out << result.err;
    booked[n.trading] = std::stod(n.net);
    const Books books = books_of(site, "001");
    // Closed: the business day is the day after the one just booked.
    const std::string next = i + 1 < std::size(nights) ? nights[i + 1].trading : "19880109";
    EXPECT_EQ(books.business_day, next) << n.now;
    // Every day booked so far still holds its own figures: nothing overwritten.
    for (const auto& [day, net] : booked) EXPECT_NEAR(books.net_sales.at(day), net, 0.005) << n.now << " " << day;
    const std::string state = site.file(std::string(n.dir) + "state.log");
    const std::string shown = std::string(n.trading).substr(4, 2) + "-" + std::string(n.trading).substr(6, 2) + "-" +
                              std::string(n.trading).substr(0, 4);
    EXPECT_THAT(state, HasSubstr("night started: trading day " + shown));
    EXPECT_EQ(count_of(state, "store 1 KV0CLOSE done"), 1) << state;
    EXPECT_THAT(state, ::testing::Not(HasSubstr("catch-up"))) << state;
    EXPECT_THAT(site.file(std::string(n.dir) + "summary.txt"), HasSubstr("trading day " + shown + ": 1 store,"));
    const std::string iso = std::string(n.trading).substr(0, 4) + "-" + std::string(n.trading).substr(4, 2) + "-" +
                            std::string(n.trading).substr(6, 2);
    EXPECT_THAT(site.file(std::string(n.dir) + "store-01.html"), HasSubstr(" " + iso + "</span>"));
  }
  EXPECT_FALSE(site.has("KVDELOG")) << site.file("KVDELOG");
}

TEST_F(NightBooksProcess, AfterMissedNightsTheDaysBetweenAreClosedEmptyAndTheDayGoesIntoItsOwnRecord) {
  Installation site(fake.path("site/"), true);
  site.add_store(1);  // business day 01-04
  // One night missed: the 01:00 night of 01-06 books 01-05.
  auto result = night_at(site, "1988-01-06 01:00:00", "1111.11");
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  Books books = books_of(site, "001");
  EXPECT_EQ(books.business_day, "19880106");
  EXPECT_EQ(books.net_sales.at("19880104"), 0);
  EXPECT_NEAR(books.net_sales.at("19880105"), 1111.11, 0.005);
  EXPECT_THAT(result.out, HasSubstr("no poll: 01-04-1988 (closed, nothing posted)"));
  EXPECT_THAT(site.file("night/19880106/store-01.html"), HasSubstr("data-figure=\"no-poll-days\">Monday 1988-01-04<"));
  EXPECT_THAT(site.file("night/19880106/index.html"),
              HasSubstr("data-figure=\"store-1-no-poll-days\">Monday 1988-01-04<"));

  // Three missed: the 23:30 night of 01-09 books 01-09.
  result = night_at(site, "1988-01-09 23:30:00", "2222.22");
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  books = books_of(site, "001");
  EXPECT_EQ(books.business_day, "19880110");
  for (const char* day : {"19880106", "19880107", "19880108"}) EXPECT_EQ(books.net_sales.at(day), 0) << day;
  EXPECT_NEAR(books.net_sales.at("19880109"), 2222.22, 0.005);
  EXPECT_NEAR(books.net_sales.at("19880105"), 1111.11, 0.005);
  const std::string summary = site.file("night/19880110/summary.txt");
  EXPECT_THAT(summary, HasSubstr("no poll: 01-06-1988, 01-07-1988, 01-08-1988 (closed, nothing posted)"));
  EXPECT_THAT(summary, HasSubstr("1 finished"));
  EXPECT_THAT(site.file("night/19880110/store-01.html"),
              HasSubstr("data-figure=\"no-poll-days\">Wednesday 1988-01-06, Thursday 1988-01-07, Friday 1988-01-08<"));
  EXPECT_FALSE(site.has("KVDELOG")) << site.file("KVDELOG");
}

TEST_F(NightBooksProcess, ACalendarPastTheTradingDayIsNotPostedAndTheNightSaysWhy) {
  Installation site(fake.path("site/"), true);
  site.add_store(1);
  site.set_business_day(1, "1988-01-06");  // an earlier night closed 01-05
  const Books before = books_of(site, "001");
  const auto result = night_at(site, "1988-01-05 23:30:00", "1111.11");
  EXPECT_EQ(result.status, 1) << result.out << result.err;
  const char* why =
      "not finished: the trading day 01-05-1988 is closed already (the calendar's business day is 01-06-1988): an "
      "earlier night booked it; nothing polled or posted";
  EXPECT_THAT(result.out, HasSubstr(why));
  EXPECT_THAT(site.file("night/19880106/summary.txt"), HasSubstr(why));
  const Books after = books_of(site, "001");
  EXPECT_EQ(after.business_day, before.business_day);
  EXPECT_EQ(after.net_sales, before.net_sales);
  EXPECT_FALSE(site.has("data/KVDCOMX"));  // not called either
}

TEST_F(NightBooksProcess, OfTwoNightsStartedAtOnceOneRunsTheOtherIsRefusedAndTheSameNightWaitsSayingSo) {
  Installation site(fake.path("site/"));
  site.add_store(1);
  testing::RegsimServer line(fake.dir(), "line1", register_options());
  site.write_settings({line.url()});
  // The other night: another night_dir and another poll date.
  site.write_settings({line.url()}, "poll_date = 0105\n", true, "other.conf", "other-night");
  site.touch("hold-convert-1");  // whichever runs stays in its conversion
  struct Started {
    std::string out, dir;
    std::unique_ptr<testing::BackgroundProcess> process;
  };
  Started nights[2] = {{"first.out", absolute_dir(site.root() + "night/19880104/"), nullptr},
                       {"other.out", absolute_dir(site.root() + "other-night/19880105/"), nullptr}};
  const auto started = std::chrono::steady_clock::now();
  nights[0].process = std::make_unique<testing::BackgroundProcess>(site.argv(), site.root(), site.env(),
                                                                   site.root() + nights[0].out);
  nights[1].process = std::make_unique<testing::BackgroundProcess>(
      std::vector<std::string>{bin_path("kv0dque"), "night", "--config", site.root() + "other.conf"}, site.root(),
      site.env(), site.root() + nights[1].out);
  // One of them is refused at once, naming the one that runs.
  int refused = -1;
  std::optional<int> status;
  while (refused < 0 && std::chrono::steady_clock::now() - started < std::chrono::seconds(10)) {
    for (int i : {0, 1})
      if (refused < 0 && (status = nights[i].process->wait(0.01))) refused = i;
  }
  ASSERT_GE(refused, 0) << "neither night was refused";
  const Started& runs = nights[1 - refused];
  EXPECT_EQ(*status, 2);
  EXPECT_THAT(site.file(nights[refused].out),
              HasSubstr("another night runs on this installation: the night in " + runs.dir + ", started at " +
                        "1988-01-04 23:30:00 by process " + std::to_string(runs.process->pid())));
  EXPECT_FALSE(std::filesystem::exists(nights[refused].dir + "state.log"));
  for (int i = 0; i < 3000 && !site.has("held-convert-1"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(site.has("held-convert-1")) << site.file(runs.out);
  EXPECT_FALSE(runs.process->wait(0));  // still running

  // The same night started again waits for the first, and says so at once.
  const std::vector<std::string> same =
      refused == 1 ? site.argv()
                   : std::vector<std::string>{bin_path("kv0dque"), "night", "--config", site.root() + "other.conf"};
  testing::BackgroundProcess again(same, site.root(), site.env(), site.root() + "again.out");
  std::string said;
  for (int i = 0; i < 500 && said.find("waiting") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    said = site.file("again.out");
  }
  EXPECT_THAT(said, HasSubstr("waiting for the night started at 1988-01-04 23:30:00 by process " +
                              std::to_string(runs.process->pid())));
  again.kill_group();
  runs.process->kill_group();
}

TEST_F(NightBooksProcess, AJobThatFailsBesidePollsIsItsStoresAloneAndSaysWhy) {
  Installation site(fake.path("site/"), true);
  site.add_store(1);
  site.add_store(2);
  std::filesystem::remove(site.root() + "data/KVDFIN.002");  // store 2's close cannot use its calendar
  // Store 1 polls on a slow line while store 2 converts and closes.
  testing::RegsimServer slow(
      fake.dir(), "slow",
      {"--mode", "direct", "--scale", "5", "--tables", std::string(KV_SOURCE_DIR) + "/demo/store-day.txt"});
  testing::RegsimServer fast(fake.dir(), "fast", register_options());
  site.write_settings({slow.url(), fast.url()}, "jobs = KV0PNCR3 KV0DNCR3 KV0CLOSE\nstore_lines = 1:1 2:2\n");
  const auto result = site.run_night();
  EXPECT_EQ(result.status, 1) << result.out << result.err;
  const std::string state = site.file(site.night_dir() + "state.log");
  // Store 2's close ended while store 1's call was still under way.
  EXPECT_LT(state.find("store 2 KV0CLOSE failed"), state.find("store 1 KV0PNCR3 call 1 done")) << state;
  auto rows = testing::summary_rows(site.file(site.night_dir() + "summary.txt"));
  EXPECT_THAT(rows[1], HasSubstr("done  finished"));
  EXPECT_THAT(rows[2], HasSubstr("not finished: KV0CLOSE error 5 (Illegal function call) at line 400"));
  EXPECT_THAT(rows[2], HasSubstr("FINANCIAL PERIODS TABLE NOT CORRECT FOR STORE 002 - NO CLOSE"));
  EXPECT_THAT(site.file(site.night_dir() + "store-02.html"), HasSubstr("KV0CLOSE error 5"));
  EXPECT_TRUE(site.has("KVDELOG"));  // the close's entry, as it has always logged it
}

TEST_F(NightBooksProcess, StoresAtTheDeskSideBySideBookWhatOneStoreAtATimeBooks) {
  // Six stores of six different days, their tables in place: their desk
  // jobs all start at once. Side by side or one at a time, every store file
  // ends the same, and each store's own day is in its own books.
  constexpr int kStores = 6;
  Installation apart(fake.path("apart/"), true);
  Installation together(fake.path("together/"), true);
  for (auto* site : {&apart, &together}) {
    for (int store = 1; store <= kStores; ++store) {
      site->add_store(store);
      const std::string net = std::to_string(1000 + 111 * store) + ".00";
      const auto tables = regsim::tables_from_store_day(
          testing::slurp(register_day(fake.dir(), "day-" + std::to_string(store) + ".txt", net)));
      for (int t : {5, 25}) {
        char name[16];
        std::snprintf(name, sizeof name, "DAT%03d.%03d", t, store);
        std::ofstream(site->root() + "data/" + name, std::ios::binary) << tables.at(t).hex;
      }
    }
  }
  apart.write_settings({}, "jobs = KV0DNCR3 KV0INT KV0CLOSE\ndesk_jobs = 1\n");
  together.write_settings({}, "jobs = KV0DNCR3 KV0INT KV0CLOSE\ndesk_jobs = 6\n");
  for (auto* site : {&apart, &together}) {
    const auto result = site->run_night();
    ASSERT_EQ(result.status, 0) << site->root() << "\n" << result.out << result.err;
    EXPECT_FALSE(site->has("KVDELOG")) << site->file("KVDELOG");
  }
  EXPECT_EQ(together.store_files(), apart.store_files());

  // All six conversions started before the first of them was done.
  const std::string state = together.file(together.night_dir() + "state.log");
  const auto first_done = state.find("KV0DNCR3 done");
  for (int store = 1; store <= kStores; ++store)
    EXPECT_LT(state.find("store " + std::to_string(store) + " KV0DNCR3 started"), first_done) << state;
  std::set<double> nets;
  for (int store = 1; store <= kStores; ++store) {
    char ext[8];
    std::snprintf(ext, sizeof ext, "%03d", store);
    const Books books = books_of(together, ext);
    EXPECT_EQ(books.business_day, "19880105") << ext;
    nets.insert(books.net_sales.at("19880104"));
  }
  EXPECT_EQ(nets.size(), static_cast<std::size_t>(kStores));  // no store got another's day
}

}  // namespace
}  // namespace kv
