// What a manager reads first thing: the register's totals and the check
// of over/short, the day against last week and its spans, labour in full,
// items against net sales, the chain at a glance, the nights kept, and the
// figures for a spreadsheet exactly as the pages show them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "report/day_report.h"

namespace kv::night {
namespace {

std::string figure(const std::string& page, const std::string& name) {
  // The name is matched up to its closing quote, so asking for "item-2" does not find
  // "item-2-share".
  std::string marker = "data-figure=\"" + name + "\">";
  auto at = page.find(marker);
  if (at == std::string::npos) return "(missing)";
  if (page.find(marker, at + 1) != std::string::npos) return "(twice)";
  at += marker.size();
  // Entities are not decoded, so callers expect escaped text such as &lt;Airport&gt;.
  return page.substr(at, page.find('<', at) - at);
}

struct Shown {
  const char* name;
  const char* text;
};

void expect_shown(const std::string& page, std::initializer_list<Shown> cases) {
  // Each figure is an EXPECT with its name streamed, so one wrong figure does not hide those after
  // it.
  for (const auto& c : cases) EXPECT_EQ(figure(page, c.name), c.text) << c.name;
}

SpanFigures span(double net, double transactions, double cost, int days) {
  // Labour hours are derived at a flat 8 an hour: a cost of 176 gives 22 hours, the same as the
  // hourly figures of a_store add up to.
  return {net, transactions, cost, cost / 8, days};
}

// The parts of this day agree with each other, and the tests rely on it. The hours add up to net
// sales 2000.50, 80 transactions, 22 labour hours and cost 176, which are also the day and week
// spans. When one number changes, its counterparts have to change with it.
StoreReport a_store() {
  StoreReport store;
  store.store = 5;
  store.ext = "005";
  store.name = "Main Street";
  store.polled_at = "1988-01-05 00:31:20";
  store.poll_result = "Y";
  store.calls = 1;
  store.finished = true;
  store.state = "finished";
  KeptDay day;
  day.hours[11] = {1000, 40, 10, 80};
  day.hours[12] = {1000.5f, 40, 10, 80};
  day.hours[9] = {0, 0, 2, 16};  // labour before the doors open
  // The trading day is the day before the night's own date, 19880112, so a page that mixed the two
  // up would show the wrong weekday.
  day.calendar_date = "19880111";
  day.financial_fields = {{1, "NET SALES", 2000.5}, {11, "SALES TAX", 120}, {85, "CASH OVER/SHORT", -0.6}};
  // The last list of each total names the financial fields it posts into: total 7 goes to field 1,
  // total 9 to field 21, and total 3 to none.
  day.pos_totals = {
      {3, "GROSS 1", 212, 2611.2, {}}, {7, "NET SALES 2", 80, 2000.5, {1}}, {9, "CASH 4", 70, 2119.9, {21}}};
  // The parts marked true are taken from the one marked false: 2119.90 - 2000.50 - 120.00 = -0.60,
  // which is what field 85 holds above.
  day.over_short_parts = {{1, "NET SALES", true, 2000.5}, {11, "SALES TAX", true, 120}, {21, "CASH", false, 2119.9}};
  day.context.day = span(2000.5, 80, 176, 1);
  day.context.last_week_date = "19880104";
  day.context.last_week = span(1600.4, 64, 160, 1);
  day.context.week = span(2000.5, 80, 176, 1);
  day.context.period = span(6000, 240, 480, 11);
  day.context.year = span(6000, 240, 480, 11);
  day.context.period_number = 1;
  day.context.week_number = 2;
  // The third day of the period has no figures yet, so the chart has to cope with a gap.
  day.period_days = {{"19880110", 1000, 100}, {"19880111", 2000.5, 176}, {"19880112", std::nullopt, std::nullopt}};
  // Jobs and employees both come to 14.50 hours and a cost of 75.69. That is less than the 22
  // hours of the hourly figures, which lets a test tell which of the two a rate was computed from.
  day.labour_by_job = {{"10", "", 6.25, 40.6251}, {"20", "", 8.25, 35.06}};
  day.labour_by_employee = {{"123456789", "SMITH", 5.5, 37.75}, {"7", "LEE", 9, 37.94}};
  day.items = {{2, "BURGER", 101, 40, 1200}, {4, "SODA", 123.002f, 22, 22}};
  // These fields are text with blanks around them, and the amount has to be read out of " 10.8 "
  // before it can be set against net sales.
  day.unknown_plus = {{" 150 ", "APPLEPIE", " 10.8 ", " 12 "}};
  store.day = day;
  return store;
}

NightReport a_night(std::vector<StoreReport> stores) { return {"19880112", std::move(stores)}; }

TEST(MorningStorePage, NamesTheDayAndShowsTheRegistersTotalsWithTheirCheck) {
  const StoreReport store = a_store();
  const std::string page = store_page(a_night({store}), store);
  expect_shown(page, {{"trading-day", "Monday 1988-01-11"},
                      {"polled-at", "1988-01-05 00:31:20"},
                      {"pos-3-name", "GROSS 1"},
                      {"pos-3-count", "212"},
                      {"pos-3-amount", "2,611.20"},
                      {"pos-9-amount", "2,119.90"},
                      {"check-1-amount", "2,000.50"},
                      {"check-21-amount", "2,119.90"},
                      {"over-short", "-0.60"},
                      {"over-short-sum", "-0.60"}});
  // The totals in the file's order, each with the field it posts into.
  EXPECT_LT(page.find("pos-3-name"), page.find("pos-7-name"));
  EXPECT_LT(page.find("pos-7-name"), page.find("pos-9-name"));
  // The total is shown with both number and name of the field, here the one that total 7 posts
  // into.
  EXPECT_NE(page.find("<td>1 NET SALES</td>"), std::string::npos);
  EXPECT_NE(page.find("<h1>Store 5 &ndash; Main Street"), std::string::npos);
  EXPECT_EQ(page.find("does not hold the sum"), std::string::npos);

  StoreReport changed = store;
  // Index 2 is field 85, over/short. Its parts still add up to -0.60, so the stored 5 no longer
  // agrees and the page has to say so.
  changed.day->financial_fields[2].value = 5;
  EXPECT_NE(store_page(a_night({changed}), changed).find("does not hold the sum"), std::string::npos);
}

TEST(MorningStorePage, SetsTheDayAgainstLastWeekAndItsSpans) {
  StoreReport store = a_store();
  std::string page = store_page(a_night({store}), store);
  // Changes are relative to last week: 2000.50 against 1600.40 is +25.0. That holds for the labour
  // percentage too: 8.8 against 10.0 is shown as -12.0 percent, not as a difference of 1.2 points.
  expect_shown(page, {{"last-week-date", "Monday 1988-01-04"},
                      {"day-net-sales", "2,000.50"},
                      {"day-transactions", "80"},
                      {"day-average-check", "25.01"},
                      {"day-labour-percent", "8.8"},
                      {"last-week-net-sales", "1,600.40"},
                      {"last-week-labour-percent", "10.0"},
                      {"week-net-sales", "2,000.50"},
                      {"period-net-sales", "6,000.00"},
                      {"period-labour-cost", "480.00"},
                      {"year-transactions", "240"},
                      {"change-net-sales", "+25.0"},
                      {"change-transactions", "+25.0"},
                      {"change-labour-cost", "+10.0"},
                      {"change-labour-percent", "-12.0"}});
  // The title goes through the same escaping as other text, so its apostrophe appears as an
  // entity.
  EXPECT_NE(page.find("<title>Net sales and labour % of the period&#39;s days</title>"), std::string::npos);

  // A day in the year's first week has no last week: "-", never 0.
  store.day->context.last_week.reset();
  // The date goes together with the figures, since the two describe the same day.
  store.day->context.last_week_date.clear();
  // Only the cost is taken away. The percentage that depends on it becomes a dash as well, while
  // the period's net sales stay.
  store.day->context.period->labour_cost.reset();  // no field named for it
  page = store_page(a_night({store}), store);
  expect_shown(page, {{"last-week-net-sales", "-"},
                      {"last-week-transactions", "-"},
                      {"change-net-sales", "-"},
                      {"period-labour-cost", "-"},
                      {"period-labour-percent", "-"},
                      {"period-net-sales", "6,000.00"}});
  EXPECT_NE(page.find("before the year start"), std::string::npos);
}

TEST(MorningStorePage, LabourByJobCodeAndEmployeeAndHoursWithoutSales) {
  const StoreReport store = a_store();
  const std::string page = store_page(a_night({store}), store);
  // Sales per labour hour use the 22 hours of the day, 2000.50 / 22 = 90.93; the 14.50 hours of
  // the job table would give 137.97. Hour 9 has a cost but no sales to divide by, so it says so in
  // words, while hour 11 is 80 / 1000 = 8.0 percent.
  expect_shown(page, {{"job-10-hours", "6.25"},
                      {"job-10-cost", "40.63"},
                      {"job-20-hours", "8.25"},
                      {"jobs-hours", "14.50"},
                      {"jobs-cost", "75.69"},
                      {"employee-123456789-name", "SMITH"},
                      {"employee-7-hours", "9.00"},
                      {"employee-7-cost", "37.94"},
                      {"employees-hours", "14.50"},
                      {"sales-per-labour-hour", "90.93"},
                      {"hour-09-labour-percent", "no sales"},
                      {"hour-11-labour-percent", "8.0"}});
}

TEST(MorningStorePage, EveryItemWithItsShareAndWhatTheItemsDoNotCover) {
  const StoreReport store = a_store();
  const std::string page = store_page(a_night({store}), store);
  // Shares are of net sales, not of the items' own total: 1200 / 2000.50 is 60.0 percent, so the
  // shares need not reach 100. What the items leave open is 2000.50 - 1222.00 = 778.50; unknown
  // PLUs explain 10.80 of it and 767.70 remains.
  expect_shown(page, {{"item-2-share", "60.0"},
                      {"item-4-share", "1.1"},
                      {"item-4-plu", "123.002"},
                      {"item-4-quantity", "22"},
                      {"items-net-sales", "2,000.50"},
                      {"items-total", "1,222.00"},
                      {"items-difference", "778.50"},
                      {"items-unknown-plus", "10.80"},
                      {"items-rest", "767.70"}});
}

TEST(MorningIndex, TheChainAtAGlance) {
  StoreReport first = a_store();
  StoreReport failed;
  failed.store = 12;
  failed.ext = "012";
  failed.name = "<Airport>";
  failed.poll_result = "N";
  failed.calls = 2;
  failed.state = "not finished: poll failed";
  failed.next_step = "kv0dque night --config night.conf --again 12";
  const std::string page = index_page(a_night({first, failed}));
  // The failed store counts among the stores of the night but not in its averages, so 2000.50 / 80
  // = 25.01 is the same for the night as for store 5. The trading day comes from the store that
  // has one.
  expect_shown(page, {{"trading-day", "Monday 1988-01-11"},
                      {"store-5-transactions", "80"},
                      {"store-5-average-check", "25.01"},
                      {"store-5-labour-percent", "8.8"},
                      {"store-12-transactions", "-"},
                      {"store-12-average-check", "-"},
                      {"store-12-cause", "not finished: poll failed"},
                      {"store-12-next-step", "kv0dque night --config night.conf --again 12"},
                      {"night-stores", "1 of 2"},
                      {"night-finished", "1"},
                      {"night-transactions", "80"},
                      {"night-average-check", "25.01"},
                      {"night-net-sales", "2,000.50"}});
  EXPECT_EQ(figure(page, "store-5-name"), "Main Street");
  EXPECT_EQ(figure(page, "store-12-name"), "&lt;Airport&gt;");
  EXPECT_EQ(figure(page, "store-12-ext"), "012");
  EXPECT_NE(page.find("Store 12 &lt;Airport&gt;</a>"), std::string::npos);
  EXPECT_NE(page.find("<title>Net sales and labour % by store</title>"), std::string::npos);
  EXPECT_NE(page.find("href=\"../index.html\""), std::string::npos);
  // With no day in any store and none set on the night, the trading day is empty; the night's own
  // date is not used in its place.
  EXPECT_EQ(trading_day(a_night({failed})), "");
}

// The night's own trading day names a night whose stores booked nothing,
// and the days a night closed unpolled are named where the store is.
TEST(MorningIndex, TheNightsTradingDayAndTheDaysClosedUnpolled) {
  StoreReport failed;
  failed.store = 12;
  failed.ext = "012";
  failed.state = "not finished: poll failed";
  NightReport night = a_night({failed});
  // This field alone supplies the day here, since the failed store has no calendar date to give.
  night.trading_day = "19880111";
  EXPECT_EQ(trading_day(night), "19880111");
  EXPECT_EQ(figure(index_page(night), "trading-day"), "Monday 1988-01-11");
  EXPECT_EQ(figure(store_page(night, failed), "trading-day"), "Monday 1988-01-11");

  StoreReport caught_up = a_store();
  // These dates are written month first, unlike the others, and the pages turn them into weekday
  // and year-first form.
  caught_up.no_poll_days = {"01-08-1988", "01-09-1988"};
  night.stores = {caught_up, failed};
  EXPECT_EQ(figure(index_page(night), "store-5-no-poll-days"), "Friday 1988-01-08, Saturday 1988-01-09");
  EXPECT_EQ(figure(store_page(night, caught_up), "no-poll-days"), "Friday 1988-01-08, Saturday 1988-01-09");
  // A store with no such days has no marker at all, so an absent figure here means that there is
  // nothing to tell.
  EXPECT_EQ(figure(index_page(night), "store-12-no-poll-days"), "(missing)");
  // The shown text contains a comma and therefore needs quotes. It is not a number, so the value
  // column after it stays empty.
  EXPECT_NE(night_csv(night).find(
                "19880112,19880111,store-05.html,no-poll-days,\"Friday 1988-01-08, Saturday 1988-01-09\",\n"),
            std::string::npos);
}

TEST(MorningHistory, EveryNightKeptWithItsTrendAndLinks) {
  // The two counts are all stores and finished stores, and the last two numbers are net sales and
  // labour cost: 7000.05 / 70000.50 is 10.0 percent. The second night finished no store, so it has
  // no sums and no trading day but keeps its row.
  const std::vector<NightEntry> nights = {{"19880105", "19880104", 32, 32, 70000.5, 7000.05},
                                          {"19880106", "", 32, 0, std::nullopt, std::nullopt}};
  const std::string page = history_page(nights);
  expect_shown(page, {{"night-19880105-trading-day", "Monday 1988-01-04"},
                      {"night-19880105-finished", "32 of 32"},
                      {"night-19880105-net-sales", "70,000.50"},
                      {"night-19880105-labour-percent", "10.0"},
                      {"night-19880106-trading-day", "-"},
                      {"night-19880106-finished", "0 of 32"},
                      {"night-19880106-net-sales", "-"}});
  EXPECT_NE(page.find("href=\"19880105/index.html\""), std::string::npos);
  EXPECT_NE(page.find("href=\"19880106/index.html\""), std::string::npos);
  EXPECT_NE(page.find("<svg"), std::string::npos);
  // An empty list still has to give a page, with a sentence in place of the table.
  EXPECT_NE(history_page({}).find("No night has been kept yet."), std::string::npos);
}

// Every marker of every page, as the page shows it.
std::map<std::string, std::string> markers(const NightReport& night) {
  std::map<std::string, std::string> out;
  // The raw string needs its own delimiter, because the pattern contains a bracket followed by a
  // quote, which would end a plain one early.
  static const std::regex marker(R"re(data-figure="([^"]+)">([^<]*)<)re");
  // Page and figure name together form the key, since the same names return on every store's page.
  auto add = [&](const std::string& page, const std::string& html) {
    for (std::sregex_iterator it(html.begin(), html.end(), marker), end; it != end; ++it)
      out[page + " " + (*it)[1].str()] = (*it)[2];
  };
  add("index.html", index_page(night));
  for (const auto& s : night.stores) add(store_page_name(s.store), store_page(night, s));
  return out;
}

TEST(MorningSpreadsheet, JsonAndCsvHoldEveryMarkerOfThePages) {
  StoreReport hostile = a_store();
  // The second store needs another number, or its page name and all its keys would fall together
  // with those of the first.
  hostile.store = 6;
  // Quote, comma, ampersand, tag and backslash each matter to a different format, so one name
  // tests the escaping of HTML, CSV and JSON.
  hostile.day->items[0].name = "BIG \"ONE\", & <b>\\";
  const NightReport night = a_night({a_store(), hostile});
  const auto expected = markers(night);
  // Without this floor the two count checks below could agree on next to nothing.
  ASSERT_GT(expected.size(), 100u);

  const std::string csv = night_csv(night);
  EXPECT_EQ(csv.substr(0, csv.find('\n')), "night,trading_day,page,figure,shown,value");
  // The shown text keeps its thousands comma and so is quoted, while the value beside it is a
  // plain 1200.00 that a spreadsheet can add up.
  EXPECT_NE(csv.find("19880112,19880111,store-05.html,item-2-amount,\"1,200.00\",1200.00\n"), std::string::npos);
  // CSV doubles the quotes and leaves the rest as it is: the text is the name itself, not its HTML
  // form.
  EXPECT_NE(csv.find("store-06.html,item-2-name,\"BIG \"\"ONE\"\", & <b>\\\",\n"), std::string::npos);
  EXPECT_NE(csv.find("index.html,night-stores,2 of 2,\n"), std::string::npos);
  std::size_t rows = 0;
  // Counting newlines counts rows only as long as no cell holds a line break; the one extra row is
  // the header.
  for (char c : csv) rows += c == '\n';
  EXPECT_EQ(rows, expected.size() + 1);

  const std::string json = night_json(night);
  EXPECT_NE(json.find("\"trading_day\": \"19880111\""), std::string::npos);
  // JSON numbers may not begin with a plus sign, so the value drops it and the shown text keeps
  // it.
  EXPECT_NE(json.find("\"change-net-sales\": {\"shown\": \"+25.0\", \"value\": 25.0}"), std::string::npos);
  EXPECT_NE(json.find("\"item-2-name\": {\"shown\": \"BIG \\\"ONE\\\", & <b>\\\\\", \"value\": null}"),
            std::string::npos);
  EXPECT_NE(json.find("\"last-week-net-sales\": {\"shown\": \"1,600.40\", \"value\": 1600.40}"), std::string::npos);
  std::size_t figures = 0;
  // Quotes inside a text are escaped in JSON, so this sequence can only begin a figure and never
  // match within a name.
  for (std::size_t at = 0; (at = json.find("{\"shown\": ", at)) != std::string::npos; ++at) ++figures;
  EXPECT_EQ(figures, expected.size());
}

}  // namespace
}  // namespace kv::night
