// The manager's day pages: what a reader finds by data-figure, and that
// nothing from a store file can break a page or make it fetch anything.
#include "report/day_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <regex>
#include <sstream>

#include "report/html_text.h"
#include "report/svg_chart.h"

namespace kv::night {
namespace {

// The text of the one element marked data-figure="name"; "(missing)" or
// "(twice)" otherwise.
std::string figure(const std::string& page, const std::string& name) {
  // The marker runs on to the closing quote and bracket, so "item-7" cannot match "item-7-name".
  // It also means that data-figure has to be the last attribute of its tag.
  std::string marker = "data-figure=\"" + name + "\">";
  auto at = page.find(marker);
  if (at == std::string::npos) return "(missing)";
  // A second marker is reported instead of taking the first, because a reader of the page by name
  // could not tell which of the two is meant.
  if (page.find(marker, at + 1) != std::string::npos) return "(twice)";
  at += marker.size();
  // The text is cut raw up to the next tag, so entities stay as they are written and an element
  // with a nested tag gives only what stands before it.
  return page.substr(at, page.find('<', at) - at);
}

bool valid_utf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    auto byte = static_cast<unsigned char>(text[i]);
    // The top bits of the first byte tell how many bytes follow: 0xC3 >> 5 is 6, so one follows;
    // 0xE2 >> 4 is 14, so two follow. A byte such as 0x82, which may only continue a character,
    // matches no case and gives -1.
    int follow = byte < 0x80 ? 0 : (byte >> 5) == 6 ? 1 : (byte >> 4) == 14 ? 2 : (byte >> 3) == 30 ? 3 : -1;
    // The negative count has to be ruled out before the cast, which would turn it into a huge
    // number. The second half catches a character cut off by the end of the text; with nothing to
    // follow it cannot be true.
    if (follow < 0 || i + static_cast<std::size_t>(follow) >= text.size()) return false;
    for (int k = 1; k <= follow; ++k)
      if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2) return false;
    i += static_cast<std::size_t>(follow) + 1;
  }
  return true;
}

// What no page may hold, whatever its store files held.
void expect_self_contained(const std::string& page, const std::regex& allowed_links) {
  // The forbidden words are looked for in a lower-case copy, so <SCRIPT is found as well. The
  // links are read from the page itself, since their case matters.
  std::string lower = page;
  // The inner cast is needed because tolower is undefined for negative values, which bytes from
  // 0x80 up are where char is signed.
  for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(lower.find("<script"), std::string::npos);
  EXPECT_EQ(lower.find("http"), std::string::npos);
  EXPECT_EQ(lower.find("url("), std::string::npos);
  EXPECT_EQ(lower.find("src="), std::string::npos);
  // Searching backwards from position 0 can match only at the very start, so this also fails when
  // anything precedes the doctype.
  EXPECT_EQ(lower.rfind("<!doctype html>", 0), 0u);
  EXPECT_NE(lower.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_TRUE(valid_utf8(page));
  // The captured link must match the allowed pattern as a whole; a longer address that merely
  // contains index.html is refused.
  std::regex href("href=\"([^\"]*)\"");
  for (std::sregex_iterator it(page.begin(), page.end(), href), end; it != end; ++it)
    EXPECT_TRUE(std::regex_match((*it)[1].str(), allowed_links)) << (*it)[1];
}

// Every number an SVG element is drawn at must be finite; heights not negative.
void expect_finite_svg(const std::string& page) {
  // A hyphen ends a word for \b, so the width in stroke-width is checked too.
  std::regex attribute("\\b(x|y|x1|y1|x2|y2|cx|cy|width|height|points)=\"([^\"]*)\"");
  std::size_t svg = page.find("<svg");
  // ASSERT leaves only this helper, and the calling test goes on. Without it substr would throw on
  // a page that has no chart.
  ASSERT_NE(svg, std::string::npos);
  std::string drawn = page.substr(svg);
  int numbers = 0;
  for (std::sregex_iterator it(drawn.begin(), drawn.end(), attribute), end; it != end; ++it) {
    std::string values = (*it)[2];
    // Points are written as pairs, so with commas turned into blanks "10,20 30,40" is read as four
    // numbers.
    for (auto& c : values)
      if (c == ',') c = ' ';
    std::istringstream in(values);
    std::string value;
    while (in >> value) {
      char* stop = nullptr;
      double number = std::strtod(value.c_str(), &stop);
      // strtod takes "nan" and "inf" as complete numbers, so reaching the end of the text is not
      // enough and isfinite is needed. The end check refuses a number with anything after it, such
      // as "12px".
      EXPECT_TRUE(*stop == '\0' && std::isfinite(number)) << (*it)[0];
      if ((*it)[1] == "height") {
        EXPECT_GE(number, 0) << (*it)[0];
      }
      ++numbers;
    }
  }
  // This keeps the loop from passing on nothing: if the pattern stopped matching what the charts
  // write, no number would have been checked.
  EXPECT_GT(numbers, 100);
}

const std::regex kStoreLinks("index\\.html");
// Store pages have at least two digits in their names, and the only way up is to the index one
// directory above.
const std::regex kIndexLinks("store-[0-9]{2,}\\.html|\\.\\./index\\.html");

// The two hours add up to figures that several tests expect: net sales 1300.50, 50 transactions,
// 8.5 labour hours and labour cost 145.11. Changing one of them moves the totals, averages and
// percentages on both the store page and the index.
StoreReport store_with_day(int number) {
  StoreReport store;
  store.store = number;
  store.ext = "005";
  store.poll_result = "Y";
  store.calls = 2;
  store.closed = true;
  store.finished = true;
  store.state = "finished";
  KeptDay day;
  day.hours[8] = {100.25f, 10, 2.5f, 25.06f};
  day.hours[12] = {1200.25f, 40, 6, 120.05f};
  day.calendar_date = "19880105";
  // Fields and items are deliberately out of number order, 12 before 3 and 7 before 2, so a page
  // that sorted its items would fail the order check.
  day.financial_fields = {{12, "Cash in drawer", 1234.5}, {3, "Coupons", -20.25}};
  day.items = {{7, "BIG BURGER", 1234.002f, 3, 9.75f}, {2, "FRIES", 17, 2.5f, 3}};
  store.day = day;
  return store;
}

NightReport night_of(std::vector<StoreReport> stores) { return {"19880105", std::move(stores)}; }

TEST(DayReportText, EscapesAndMakesUtf8OfFileText) {
  struct Case {
    std::string text, html;
  } cases[] = {
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"FISH & CHIPS", "FISH &amp; CHIPS"},
      {"6\" 'SUB'", "6&quot; &#39;SUB&#39;"},
      {"A\x01\tB\x7F", "A??B?"},
      {"CAF\x82", "CAF\xC3\xA9"},  // code page 437 e acute
      {"\xE9", "\xCE\x98"},        // code page 437 theta
      {std::string("X\0Y", 3), "X?Y"},
  };
  // The case with a NUL gives its length, since a plain literal would end at the X. Each control
  // byte, tab included, becomes one question mark, so the text keeps its length there, while a
  // code page 437 letter grows to two bytes.
  for (const auto& c : cases) {
    EXPECT_EQ(html_text(c.text), c.html) << c.text;
    EXPECT_TRUE(valid_utf8(html_text(c.text)));
  }
}

TEST(DayReportText, FormatsNumbers) {
  // Rounding has to come before the thousands comma and the sign: 999.999 becomes 1,000.00, and
  // -0.001 becomes 0.00 without a minus. Counts and PLUs show decimals only when they have a
  // fraction, and PLUs get no comma. A date that is not eight digits is passed on escaped, and one
  // with no such month, 19881399, is shown without a weekday.
  struct Case {
    std::string shown, expected;
  } cases[] = {
      {format_number(1234.5, 2), "1,234.50"},
      {format_number(1234567.891, 2), "1,234,567.89"},
      {format_number(999.999, 2), "1,000.00"},
      {format_number(-1234.56, 1), "-1,234.6"},
      {format_number(-0.001, 2), "0.00"},
      {format_number(123, 2), "123.00"},
      {format_number(std::nan(""), 2), "-"},
      {format_number(std::numeric_limits<double>::infinity(), 1), "-"},
      {format_count(12), "12"},
      {format_count(2.5f), "2.50"},
      {format_count(1234), "1,234"},
      {format_plu(1234.002f), "1234.002"},
      {format_plu(1234), "1234"},
      {format_plu(17.5f), "17.500"},
      {format_date("19880105"), "1988-01-05"},
      {format_date("1988<01"), "1988&lt;01"},
      {format_day("19880105"), "Tuesday 1988-01-05"},
      {format_day("19881399"), "1988-13-99"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.shown, c.expected);
}

TEST(DayReportChart, ScaleIsRoundAndHoldsZero) {
  // A scale is its step, then the number of steps below and above zero. For -120 to 480 the step
  // 200 needs one step down to -200 and three up to 600. Zero stays on the axis even for -50 to
  // -10. An empty range still gets one step, so nothing is divided by a height of zero, and a NaN
  // end counts as zero.
  struct Case {
    ValueRange range;
    AxisScale scale;
  } cases[] = {
      {{0, 873}, {200, 0, 5}},  {{0, 1000}, {200, 0, 5}}, {{-120, 480}, {200, 1, 3}}, {{0, 12.5}, {5, 0, 3}},
      {{0, 0.37}, {0.1, 0, 4}}, {{0, 0}, {1, 0, 1}},      {{-50, -10}, {10, 5, 0}},   {{std::nan(""), 40}, {10, 0, 4}},
  };
  for (const auto& c : cases) {
    AxisScale scale = axis_scale(c.range);
    // Steps may be fractions such as 0.1, so they are compared with a tolerance; the step counts
    // are whole and compared exactly.
    EXPECT_DOUBLE_EQ(scale.step, c.scale.step) << c.range.lowest << " " << c.range.highest;
    EXPECT_EQ(scale.below, c.scale.below) << c.range.lowest << " " << c.range.highest;
    EXPECT_EQ(scale.above, c.scale.above) << c.range.lowest << " " << c.range.highest;
  }
}

TEST(DayReportChart, PairedScalesShareTheirZeroAndGrid) {
  // Both scales take the larger count on each side. Transactions up to 37 would need four steps of
  // 10 and none below, but sales need one below and five above, so both get 1 and 5 and their zero
  // lines coincide.
  auto [sales, transactions] = paired_scales({-80.5, 940}, {0, 37});
  EXPECT_EQ(sales, (AxisScale{200, 1, 5}));
  EXPECT_EQ(transactions, (AxisScale{10, 1, 5}));
  // A series with nothing in it still takes over the five steps of its partner.
  auto [money, nothing] = paired_scales({0, 90}, {0, 0});
  EXPECT_EQ(money, (AxisScale{20, 0, 5}));
  EXPECT_EQ(nothing.below, 0);
  EXPECT_EQ(nothing.above, 5);
}

TEST(DayReportStorePage, ShowsTheDaysFiguresMarked) {
  auto night = night_of({store_with_day(5)});
  std::string page = store_page(night, night.stores[0]);
  // The day's rates come from the sums, not from the hourly rates: 145.11 / 1300.50 is 11.2
  // percent and 1300.50 / 50 is 26.01.
  struct Case {
    const char* name;
    const char* shown;
  } cases[] = {
      {"poll-result", "Y"},
      {"calls", "2"},
      {"close", "done"},
      {"net-sales", "1,300.50"},
      {"transactions", "50"},
      {"labour-hours", "8.50"},
      {"labour-cost", "145.11"},
      {"labour-percent", "11.2"},
      {"average-check", "26.01"},
      {"hour-08-net-sales", "100.25"},
      {"hour-08-transactions", "10"},
      {"hour-08-labour-hours", "2.50"},
      {"hour-08-labour-cost", "25.06"},
      {"hour-08-labour-percent", "25.0"},
      {"hour-12-net-sales", "1,200.25"},
      // Hours without sales or labour are folded into one row each run.
      {"hour-00-net-sales", "(missing)"},
      {"hour-23-transactions", "(missing)"},
      {"fin-12", "1,234.50"},
      {"fin-3", "-20.25"},
      {"item-7-plu", "1234.002"},
      {"item-7-name", "BIG BURGER"},
      {"item-7-quantity", "3"},
      {"item-7-amount", "9.75"},
      {"item-2-plu", "17"},
      {"item-2-quantity", "2.50"},
  };
  for (const auto& c : cases) EXPECT_EQ(figure(page, c.name), c.shown) << c.name;
  EXPECT_LT(page.find("item-7-name"), page.find("item-2-name")) << "items in the order given";
  // Only hours 8 and 12 have figures, which leaves three runs of empty hours, before, between and
  // after them. A run ends at minute 59 of its last hour.
  for (const char* run : {"00:00&ndash;07:59", "09:00&ndash;11:59", "13:00&ndash;23:59"})
    EXPECT_NE(page.find(run), std::string::npos) << run;
  EXPECT_NE(page.find("1988-01-05"), std::string::npos);
  EXPECT_EQ(std::count(page.begin(), page.end(), '\n') > 0, true);
  EXPECT_NE(page.find("<title>Net sales and transactions by hour</title>"), std::string::npos);
  EXPECT_NE(page.find("<title>Labour cost and labour hours by hour</title>"), std::string::npos);
  expect_self_contained(page, kStoreLinks);
  expect_finite_svg(page);
}

// Days whose figures cannot all be computed, or that no chart scale expects.
TEST(DayReportStorePage, OddDaysGiveDashesAndFiniteCharts) {
  // A dash stands where a division has no usable divisor or a sum is not a number. Negative sales
  // do divide: -80.50 over 2 transactions is -40.25, and a cost of 8.05 is -10.0 percent of them.
  struct Case {
    const char* what;
    std::array<HourFigures, 24> hours;
    const char* average_check;
    const char* labour_percent;
  } cases[] = {
      {"all zero", {}, "-", "-"},
      {"sales without transactions",
       [] {
         // The braces set every hour to its defaults, so that only the one filled in below counts.
         std::array<HourFigures, 24> h{};
         h[3] = {50, 0, 1, 10};
         return h;
       }(),
       "-", "20.0"},
      {"refunds",
       [] {
         std::array<HourFigures, 24> h{};
         h[10] = {-80.5f, 2, 1, 8.05f};
         return h;
       }(),
       "-40.25", "-10.0"},
      {"unreadable hour",
       [] {
         std::array<HourFigures, 24> h{};
         // One unreadable hour spoils the sums of the whole day, so both rates become dashes, yet
         // the charts must still be drawn with finite numbers.
         h[5] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1, 1};
         return h;
       }(),
       "-", "-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StoreReport store = store_with_day(1);
    store.day->hours = c.hours;
    std::string page = store_page(night_of({store}), store);
    EXPECT_EQ(figure(page, "average-check"), c.average_check);
    EXPECT_EQ(figure(page, "labour-percent"), c.labour_percent);
    expect_finite_svg(page);
    expect_self_contained(page, kStoreLinks);
  }
}

TEST(DayReportStorePage, SaysWhatIsMissing) {
  StoreReport none = store_with_day(3);
  none.day->calendar_date.clear();
  none.day->financial_fields.clear();
  none.day->items.clear();
  std::string page = store_page(night_of({none}), none);
  EXPECT_NE(page.find("The calendar has no record of the day."), std::string::npos);
  EXPECT_EQ(figure(page, "fin-12"), "(missing)");
  // Items, unknown PLUs, inventory exceptions, tables not received.
  std::size_t nones = 0;
  // Stepping on by one after each hit keeps the search from finding the same place for ever.
  for (std::size_t at = 0; (at = page.find(">none<", at)) != std::string::npos; ++at) ++nones;
  EXPECT_EQ(nones, 4u);
}

TEST(DayReportStorePage, WithoutADaySaysWhyAndKeepsThePoll) {
  StoreReport store;
  store.store = 9;
  store.ext = "009";
  store.poll_result = "N";
  store.calls = 3;
  store.state = "not finished: no answer on the line";
  store.tables_not_received = {25, 31};
  std::string page = store_page(night_of({store}), store);
  EXPECT_NE(page.find("not converted: not finished: no answer on the line"), std::string::npos);
  EXPECT_EQ(figure(page, "poll-result"), "N");
  EXPECT_EQ(figure(page, "calls"), "3");
  EXPECT_EQ(figure(page, "close"), "-");
  EXPECT_EQ(figure(page, "table-not-received-25"), "25");
  EXPECT_EQ(figure(page, "table-not-received-31"), "31");
  // The marker is absent altogether here, not shown with a dash: without a day the page has no
  // section for its figures.
  EXPECT_EQ(figure(page, "net-sales"), "(missing)");
  EXPECT_EQ(page.find("<svg"), std::string::npos);
  expect_self_contained(page, kStoreLinks);
}

TEST(DayReportPages, HostileFileTextCannotBreakAPage) {
  const std::string hostile = "<script>alert(\"x\")</script> & 'q' \x01\xE9\x82";
  StoreReport store = store_with_day(4);
  store.ext = hostile;
  store.state = hostile;
  store.poll_result = hostile;
  store.day->items[0].name = hostile;
  store.day->financial_fields[0].name = hostile;
  store.day->calendar_date = hostile;
  store.day->unknown_plus = {{hostile, hostile, hostile, hostile}};
  store.day->inventory_exceptions = {hostile, "ITEM 12 <b>SHORT</b>"};
  // The copy without a day sends the same text down the other path, where the page prints the
  // state and the poll instead of the figures.
  StoreReport undone = store;
  undone.day.reset();
  auto night = night_of({store, undone});
  night.date = hostile;
  for (const std::string& page : {store_page(night, store), store_page(night, undone)})
    expect_self_contained(page, kStoreLinks);
  expect_self_contained(index_page(night), kIndexLinks);
  // The last three bytes show each rule at work: 0x01 becomes a question mark, 0xE9 a theta and
  // 0x82 an e acute.
  EXPECT_EQ(figure(store_page(night, store), "item-7-name"),
            "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; &#39;q&#39; ?\xCE\x98\xC3\xA9");
}

TEST(DayReportIndex, ARowPerStoreAndTheNightsTotal) {
  StoreReport first = store_with_day(1);
  StoreReport undone;
  undone.store = 2;
  undone.ext = "002";
  undone.calls = 1;
  undone.state = "not finished: poll";
  StoreReport twelfth = store_with_day(12);
  twelfth.closed = false;
  twelfth.day->hours = {};
  twelfth.day->hours[9] = {699.5f, 20, 4, 55};
  // The night's percentage is total cost over total sales, (145.11 + 55) / 2000.00 = 10.0, not the
  // mean of 11.2 and 7.9. The store without a day adds nothing.
  std::string page = index_page(night_of({first, undone, twelfth}));
  struct Case {
    const char* name;
    const char* shown;
  } cases[] = {
      {"store-1-poll", "Y"},
      {"store-1-calls", "2"},
      {"store-1-net-sales", "1,300.50"},
      {"store-1-labour-percent", "11.2"},
      {"store-1-close", "done"},
      {"store-2-poll", "-"},
      {"store-2-calls", "1"},
      {"store-2-net-sales", "-"},
      {"store-2-labour-percent", "-"},
      {"store-2-close", "-"},
      {"store-12-net-sales", "699.50"},
      {"store-12-labour-percent", "7.9"},
      {"store-12-close", "-"},
      {"night-net-sales", "2,000.00"},
      {"night-labour-percent", "10.0"},
  };
  for (const auto& c : cases) EXPECT_EQ(figure(page, c.name), c.shown) << c.name;
  // File names pad the store number to two digits, while the figure names above use it unpadded.
  for (const char* link : {"href=\"store-01.html\"", "href=\"store-02.html\"", "href=\"store-12.html\""})
    EXPECT_NE(page.find(link), std::string::npos) << link;
  EXPECT_NE(page.find("1988-01-05"), std::string::npos);
  expect_self_contained(page, kIndexLinks);

  // With no converted store there is no sum to show, so the totals are dashes and cannot be
  // mistaken for sales of 0.00.
  std::string empty = index_page(night_of({undone}));
  EXPECT_EQ(figure(empty, "night-net-sales"), "-");
  EXPECT_EQ(figure(empty, "night-labour-percent"), "-");
}

TEST(DayReportIndex, PageNames) {
  EXPECT_EQ(store_page_name(5), "store-05.html");
  EXPECT_EQ(store_page_name(12), "store-12.html");
}

}  // namespace
}  // namespace kv::night
