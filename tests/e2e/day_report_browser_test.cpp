// The manager's pages of a night in a real browser: headless Chromium
// renders each page to PNG (it must draw something, not an empty page) and
// gives back the document it parsed, whose figures must be the figures of
// the store files as kvdump reads them. Skipped where Chromium is not
// installed (scripts/deps.sh installs it).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "night_installation.h"
#include "platform/files/files.h"
#include "storefiles/fin_file.h"
#include "support/background_process.h"
#include "support/fake_env.h"
#include "support/run_process.h"

namespace kv {
namespace {

using testing::bin_path;
using ::testing::HasSubstr;
using testing::Installation;

std::string browser() {
  if (const char* given = std::getenv("KV_CHROMIUM")) return given;
  for (const char* path : {"/usr/bin/chromium", "/usr/bin/chromium-browser"})
    if (access(path, X_OK) == 0) return path;
  return "";
}

// The browser as a batch tool: no sandbox (it may run as root in CI), no
// GPU, a profile of its own, nothing fetched.
std::vector<std::string> browser_argv(const std::string& profile, const std::vector<std::string>& more) {
  std::vector<std::string> argv = {browser(),
                                   "--headless",
                                   "--no-sandbox",
                                   "--disable-gpu",
                                   "--no-first-run",
                                   "--disable-extensions",
                                   "--user-data-dir=" + profile,
                                   "--host-resolver-rules=MAP * ~NOTFOUND"};
  argv.insert(argv.end(), more.begin(), more.end());
  return argv;
}

// data-figure name -> the text the document holds for it.
std::map<std::string, std::string> figures_of(const std::string& dom) {
  std::map<std::string, std::string> out;
  static const std::regex figure(R"re(data-figure="([^"]+)"[^>]*>([^<]*)<)re");
  for (auto it = std::sregex_iterator(dom.begin(), dom.end(), figure); it != std::sregex_iterator(); ++it)
    out[(*it)[1]] = (*it)[2];
  return out;
}

// The figures in order of appearance, for the ones whose name matches.
std::vector<std::string> names_in_order(const std::string& dom, const std::string& pattern) {
  std::vector<std::string> out;
  const std::regex figure("data-figure=\"(" + pattern + ")\"");
  for (auto it = std::sregex_iterator(dom.begin(), dom.end(), figure); it != std::sregex_iterator(); ++it)
    out.push_back((*it)[1]);
  return out;
}

double number(const std::string& text) {
  std::string plain;
  for (char c : text)
    if (c != ',') plain += c;
  std::size_t used = 0;
  const double v = std::stod(plain, &used);
  EXPECT_EQ(used, plain.size()) << text;
  return v;
}

// kvdump's CSV: one map per record, column name -> text.
std::vector<std::map<std::string, std::string>> csv(const std::string& text) {
  std::vector<std::vector<std::string>> lines;
  std::vector<std::string> cells(1);
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        cells.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        cells.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      cells.emplace_back();
    } else if (c == '\n') {
      lines.push_back(cells);
      cells.assign(1, "");
    } else {
      cells.back() += c;
    }
  }
  std::vector<std::map<std::string, std::string>> rows;
  for (std::size_t r = 1; r < lines.size(); ++r) {
    std::map<std::string, std::string> row;
    for (std::size_t c = 0; c < lines[0].size() && c < lines[r].size(); ++c) row[lines[0][c]] = lines[r][c];
    rows.push_back(row);
  }
  return rows;
}

class DayReportInBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    if (browser().empty()) GTEST_SKIP() << "no Chromium (apt-get install chromium)";
    for (const char* program : {"kv0pncr3", "kv0dncr3", "kv0dque", "kv0fin4", "regsim", "kvdump"})
      if (access(bin_path(program).c_str(), X_OK) != 0) GTEST_SKIP() << program << " not built";
  }

  std::string dump(const std::string& file, const std::vector<std::string>& options = {"--exact"}) {
    std::vector<std::string> argv = {bin_path("kvdump")};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(site_->root() + "data/" + file);
    auto result = testing::run_process(argv, site_->root());
    EXPECT_EQ(result.status, 0) << file << ": " << result.err;
    return result.out;
  }

  // Renders the page of the night's directory (or, from "../", of the
  // nights kept) and returns the document the browser parsed.
  std::string render(const std::string& page) {
    const std::string path = site_->root() + site_->night_dir() + page;
    std::string shot_name = page;
    for (auto& c : shot_name)
      if (c == '/' || c == '.') c = '_';
    const std::string png = fake.path(shot_name + ".png");
    auto shot = testing::run_process(
        browser_argv(fake.path("profile"), {"--window-size=1000,1800", "--screenshot=" + png, "file://" + path}),
        fake.dir(), {}, 120);
    EXPECT_EQ(shot.status, 0) << shot.err;
    auto facts = testing::run_process(
        {"/usr/bin/env", "python3", std::string(KV_SOURCE_DIR) + "/tests/e2e/png_facts.py", png}, fake.dir());
    EXPECT_EQ(facts.status, 0) << facts.err;
    int width = 0, height = 0, colours = 0;
    std::istringstream(facts.out) >> width >> height >> colours;
    EXPECT_EQ(width, 1000) << page;
    EXPECT_EQ(height, 1800) << page;
    // Text, rules and charts drawn with their shades: far more than a blank page's one colour.
    EXPECT_GT(colours, 50) << page;

    auto dom =
        testing::run_process(browser_argv(fake.path("profile"), {"--dump-dom", "file://" + path}), fake.dir(), {}, 120);
    EXPECT_EQ(dom.status, 0) << dom.err;
    EXPECT_THAT(dom.out, HasSubstr("data-figure=")) << page;
    return dom.out;
  }

  testing::FakeEnv fake;
  std::unique_ptr<Installation> site_;
};

// The text of an element as the browser serialises it, as a person reads it.
std::string plain(const std::string& dom_text) {
  std::string out;
  for (std::size_t i = 0; i < dom_text.size();) {
    bool replaced = false;
    for (auto [entity, text] : {std::pair{"&amp;", "&"}, std::pair{"&lt;", "<"}, std::pair{"&gt;", ">"}}) {
      if (dom_text.compare(i, std::strlen(entity), entity) == 0) {
        out += text;
        i += std::strlen(entity);
        replaced = true;
        break;
      }
    }
    if (!replaced) out += dom_text[i++];
  }
  return out;
}

// night.json read as an importer would, a figure a line: "page figure" ->
// {shown, value}; value is the number's text, or "null".
std::map<std::string, std::pair<std::string, std::string>> json_figures(const std::string& json) {
  std::map<std::string, std::pair<std::string, std::string>> out;
  auto unquoted = [](const std::string& text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\\' && i + 1 < text.size()) ++i;
      plain += text[i];
    }
    return plain;
  };
  static const std::regex page_line(R"re(^ *\{"page": "([^"]+)", "figures": \{$)re");
  static const std::regex figure_line(
      R"re(^ *"((?:[^"\\]|\\.)+)": \{"shown": "((?:[^"\\]|\\.)*)", "value": ([^}]+)\},?$)re");
  std::string page;
  std::istringstream lines(json);
  std::smatch m;
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_match(line, m, page_line))
      page = m[1];
    else if (std::regex_match(line, m, figure_line))
      out[page + " " + unquoted(m[1])] = {unquoted(m[2]), m[3]};
  }
  return out;
}

std::string cents(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// A night that polls, converts and posts (no close, which would reset the
// day's sales items): store 1 on a clean line, store 2 on a line that drops
// both its calls in table 25. The calendar starts on Thursday 17 December
// 1987, so that the day posted (Monday 4 January) has a last week and a
// week, period and year of several days, whose figures are set here.
TEST_F(DayReportInBrowser, PagesRenderAndShowTheFiguresOfTheStoreFiles) {
  site_ = std::make_unique<Installation>(fake.path("site/"), true);
  // The one-store demo's poll list: counters, PLU descriptors and modifiers,
  // hours, inventory, labour, PLU totals.
  const std::vector<std::string> tables = {"5", "16", "17", "18", "24", "25", "29", "31", "33", "34", "60", "61", "62"};
  site_->add_store(1, tables);
  site_->add_store(2, tables);
  site_->block().store_table[1][2] = "Mill Lane & <Quay>";  // the store's name, as outside text
  // The posting of the demo installation, by the names the first conversion gave.
  std::ofstream(site_->root() + "posting.txt")
      << "field 1 \"NET SALES\" os=Y sign=D\nfield 2 \"DEPOSIT\" os=Y\nfield 3 \"CHARGE SALES\" os=Y\n"
         "field 5 \"TRANSACTION COUNT\"\nfield 11 \"SALES TAX\" os=Y sign=D\nfield 26 \"LABOR HOURS\"\n"
         "field 27 \"LABOR DOLLARS\"\npost 1 + A \"NET SALES*\"\npost 2 + A \"CASH*\"\npost 3 + A \"CHARGE*\"\n"
         "post 5 + C \"Transaction Counter 1\"\npost 11 + A \"TAX*\"\npost 26 + A \"Total Labor Hours 1\"\n"
         "post 27 + A \"Total Labor $ 1\"\n";
  auto files = platform::make_posix_file_system();
  for (const char* ext : {"001", "002"}) {
    auto setup = testing::run_process(
        {bin_path("kvfinsetup"), "--data-dir", site_->root() + "data/", "--ext", ext, site_->root() + "posting.txt"},
        site_->root());
    ASSERT_EQ(setup.status, 0) << setup.err;
    const std::string fin = site_->root() + "data/KVDFIN." + ext;
    auto calendar =
        testing::run_process({bin_path("kvcalendar"), "--start", "1987-12-17", "--orientation", "D", "--periods",
                              "4-4-5", "--repeat", "4", "--business-day", "1988-01-04", "--replace", fin},
                             site_->root());
    ASSERT_EQ(calendar.status, 0) << calendar.err;
    storefiles::FinFile days(*files, fin);
    for (int r = 1; r <= 18; ++r) {  // the days before the 4th
      auto day = days.read(r);
      day.set_field(1, 1000 + 10.25 * r);
      day.set_field(5, 50 + r);
      day.set_field(27, 100 + 0.5 * r);
      days.write(r, day);
    }
  }
  const std::vector<std::string> options = {"--mode", "direct",   "--scale",
                                            "50",     "--tables", std::string(KV_SOURCE_DIR) + "/demo/store-day.txt"};
  testing::RegsimServer clean(fake.dir(), "line1", options);
  std::vector<std::string> faulty_options = options;
  faulty_options.insert(faulty_options.end(), {"--fault", "drop-after-blocks=3", "--fault-calls", "2"});
  testing::RegsimServer faulty(fake.dir(), "line2", faulty_options);
  site_->write_settings({clean.url(), faulty.url()}, "jobs = KV0PNCR3 KV0DNCR3 KV0INT\nstore_lines = 1:1 2:2\n");
  const auto night = site_->run_night();
  ASSERT_EQ(night.status, 1) << night.out << night.err;
  EXPECT_THAT(night.out, HasSubstr("Day report: " + site_->root() + site_->night_dir() + "index.html"));

  // Store 1: every figure of the page against the store files.
  const std::string page = render("store-01.html");
  const auto shown = figures_of(page);
  EXPECT_EQ(shown.at("trading-day"), "Monday 1988-01-04");
  EXPECT_THAT(shown.at("polled-at"), ::testing::StartsWith("1988-01-05 00:"));
  const auto hours = csv(dump("KVDHOUR.001"));
  ASSERT_GE(hours.size(), 24u);
  double net = 0, transactions = 0, cost = 0, labour_hours = 0;
  int folded = 0;
  for (int hour = 0; hour < 24; ++hour) {
    const auto& record = hours[static_cast<std::size_t>(hour == 0 ? 23 : hour - 1)];
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "hour-%02d-", hour);
    const std::string p = prefix;
    net += number(record.at("net_sales"));
    transactions += number(record.at("transactions"));
    cost += number(record.at("labour_cost"));
    labour_hours += number(record.at("labour_hours"));
    if (!shown.count(p + "net-sales")) {
      // Folded into a closed run: nothing sold, nobody working.
      ++folded;
      for (const char* f : {"net_sales", "transactions", "labour_cost", "labour_hours"})
        EXPECT_EQ(number(record.at(f)), 0) << p << f;
      continue;
    }
    EXPECT_NEAR(number(shown.at(p + "net-sales")), number(record.at("net_sales")), 0.0051) << p;
    EXPECT_NEAR(number(shown.at(p + "transactions")), number(record.at("transactions")), 0.0051) << p;
    EXPECT_NEAR(number(shown.at(p + "labour-cost")), number(record.at("labour_cost")), 0.0051) << p;
    EXPECT_NEAR(number(shown.at(p + "labour-hours")), number(record.at("labour_hours")), 0.0051) << p;
    if (number(record.at("net_sales")) == 0 && number(record.at("labour_cost")) != 0) {
      EXPECT_EQ(shown.at(p + "labour-percent"), "no sales") << p;
    }
  }
  EXPECT_GT(folded, 10);
  ASSERT_GT(net, 0);
  EXPECT_NEAR(number(shown.at("net-sales")), net, 0.0051);
  EXPECT_NEAR(number(shown.at("transactions")), transactions, 0.0051);
  EXPECT_NEAR(number(shown.at("labour-cost")), cost, 0.0051);
  EXPECT_NEAR(number(shown.at("labour-hours")), labour_hours, 0.0051);
  EXPECT_NEAR(number(shown.at("labour-percent")), cost / net * 100, 0.051);
  EXPECT_NEAR(number(shown.at("average-check")), net / transactions, 0.0051);
  EXPECT_NEAR(number(shown.at("sales-per-labour-hour")), net / labour_hours, 0.0051);
  EXPECT_EQ(shown.at("transactions").find('.'), std::string::npos) << "a count is a whole number";
  EXPECT_EQ(shown.at("poll-result"), "Y");
  EXPECT_EQ(shown.at("close"), "-");

  // The register's totals: every POS total that holds a figure, in the file's order.
  std::vector<std::string> totals;
  for (const auto& total : csv(dump("KVDPOS.001"))) {
    const std::string r = "pos-" + total.at("record") + "-";
    if (number(total.at("count")) == 0 && number(total.at("amount")) == 0) {
      EXPECT_FALSE(shown.count(r + "name")) << r;
      continue;
    }
    totals.push_back(r + "name");
    EXPECT_EQ(plain(shown.at(r + "name")), total.at("name")) << r;
    EXPECT_NEAR(number(shown.at(r + "count")), number(total.at("count")), 0.0051) << r;
    EXPECT_NEAR(number(shown.at(r + "amount")), number(total.at("amount")), 0.0051) << r;
  }
  EXPECT_GE(totals.size(), 8u);
  EXPECT_EQ(names_in_order(page, "pos-[0-9]+-name"), totals);

  // The financial fields of the day the posting wrote, and the day's spans
  // summed over the calendar as kvdump reads it.
  const auto calendar = csv(dump("KVDFIN.001"));
  std::size_t today = 0;
  while (today < calendar.size() && calendar[today].at("date") != "19880104") ++today;
  ASSERT_LT(today, calendar.size());
  const auto& booked = calendar[today];
  int posted = 0;
  for (int f = 1; f <= 85; ++f) {
    const double value = number(booked.at("field" + std::to_string(f)));
    if (value == 0) continue;
    ++posted;
    const std::string name = "fin-" + std::to_string(f);
    ASSERT_TRUE(shown.count(name)) << name;
    EXPECT_NEAR(number(shown.at(name)), value, 0.0051) << name;
  }
  EXPECT_GE(posted, 6);
  // Over/short is what the demo day makes it: cash and charge less net sales and tax.
  EXPECT_EQ(shown.at("over-short"), cents(number(booked.at("field85"))));
  EXPECT_EQ(shown.at("over-short"), "-0.60");
  EXPECT_EQ(shown.at("over-short-sum"), "-0.60");
  struct Span {
    const char* name;
    std::function<bool(std::size_t)> holds;
  } spans[] = {
      {"day", [&](std::size_t r) { return r == today; }},
      {"last-week", [&](std::size_t r) { return r + 7 == today; }},
      {"week",
       [&](std::size_t r) {
         return r <= today && calendar[r].at("week") == booked.at("week") &&
                calendar[r].at("period") == booked.at("period");
       }},
      {"period", [&](std::size_t r) { return r <= today && calendar[r].at("period") == booked.at("period"); }},
      {"year", [&](std::size_t r) { return r <= today; }},
  };
  for (const auto& span : spans) {
    double sales = 0, count = 0, labour = 0;
    int days = 0;
    for (std::size_t r = 0; r < calendar.size(); ++r) {
      if (!span.holds(r)) continue;
      ++days;
      sales += number(calendar[r].at("field1"));
      count += number(calendar[r].at("field5"));
      labour += number(calendar[r].at("field27"));
    }
    const std::string n = span.name;
    EXPECT_GE(days, 1) << n;
    EXPECT_EQ(shown.at(n + "-net-sales"), plain(shown.at(n + "-net-sales")));
    EXPECT_NEAR(number(shown.at(n + "-net-sales")), sales, 0.0051) << n;
    EXPECT_NEAR(number(shown.at(n + "-transactions")), count, 0.0051) << n;
    EXPECT_NEAR(number(shown.at(n + "-labour-cost")), labour, 0.0051) << n;
    EXPECT_NEAR(number(shown.at(n + "-labour-percent")), labour / sales * 100, 0.051) << n;
  }
  EXPECT_EQ(shown.at("last-week-date"), "Monday 1987-12-28");
  const double week_before = number(calendar[today - 7].at("field1"));
  EXPECT_NEAR(number(shown.at("change-net-sales")), (number(booked.at("field1")) - week_before) / week_before * 100,
              0.051);

  // Labour by employee and job code: the payroll file's hours at its rates.
  double payroll_hours = 0, payroll_cost = 0;
  for (const auto& person : csv(dump("KVDPAY.001"))) {
    double h = 0, c = 0;
    for (int j = 1; j <= 3; ++j) {
      const double worked = number(person.at("hours_job_" + std::to_string(j)));
      h += worked;
      c += worked * number(person.at("rate_job_" + std::to_string(j)));
    }
    const std::string e = "employee-" + std::to_string(std::stoll(person.at("employee_number"))) + "-";
    EXPECT_EQ(shown.at(e + "name"), person.at("employee_name")) << e;
    EXPECT_NEAR(number(shown.at(e + "hours")), h, 0.0051) << e;
    EXPECT_NEAR(number(shown.at(e + "cost")), c, 0.0051) << e;
    payroll_hours += h;
    payroll_cost += c;
  }
  EXPECT_NEAR(payroll_hours, 4.5 + 1 + 6 + 2.25 + 1.75, 1e-4);  // the demo day's [labour]
  EXPECT_NEAR(number(shown.at("employees-hours")), payroll_hours, 0.0051);
  EXPECT_NEAR(number(shown.at("jobs-hours")), payroll_hours, 0.0051);
  EXPECT_NEAR(number(shown.at("jobs-cost")), payroll_cost, 0.0051);
  EXPECT_EQ(shown.at("job-10-hours"), "6.25");  // SMITH 4.5 and LEE 1.75
  EXPECT_EQ(shown.at("job-20-hours"), "8.25");

  // Every sales item sold, modifiers included, and no other, largest amount
  // first, with its share of net sales; the items set against net sales.
  std::vector<std::string> sold;
  double items = 0;
  for (const auto& item : csv(dump("KVDITEM.001"))) {
    if (number(item.at("quantity_sold")) == 0 && number(item.at("sales_amount")) == 0) continue;
    const std::string r = "item-" + item.at("record") + "-";
    sold.push_back(r + "amount");
    items += number(item.at("sales_amount"));
    EXPECT_EQ(shown.at(r + "name"), item.at("item_name"));
    EXPECT_NEAR(number(shown.at(r + "quantity")), number(item.at("quantity_sold")), 0.0051) << r;
    EXPECT_NEAR(number(shown.at(r + "amount")), number(item.at("sales_amount")), 0.0051) << r;
    EXPECT_NEAR(number(shown.at(r + "share")), number(item.at("sales_amount")) / net * 100, 0.051) << r;
  }
  EXPECT_GE(sold.size(), 8u) << "burgers, cheese, soda and combo by their modifiers";
  const auto in_page = names_in_order(page, "item-[0-9]+-amount");
  EXPECT_THAT(in_page, ::testing::UnorderedElementsAreArray(sold));
  for (std::size_t i = 1; i < in_page.size(); ++i)
    EXPECT_GE(number(shown.at(in_page[i - 1])), number(shown.at(in_page[i])));
  EXPECT_NEAR(number(shown.at("items-total")), items, 0.0051);
  EXPECT_NEAR(number(shown.at("items-difference")), net - items, 0.0051);
  EXPECT_NEAR(number(shown.at("items-unknown-plus")), 10.80, 0.0051);  // APPLEPIE, not on file

  // Store 2 never got table 25: not converted, and the page says what is
  // missing and what to do.
  const std::string second_page = render("store-02.html");
  const auto second = figures_of(second_page);
  EXPECT_EQ(second.at("trading-day"), "Monday 1988-01-04");  // the night's, though it booked nothing
  EXPECT_FALSE(second.count("polled-at"));
  EXPECT_THAT(second_page, HasSubstr("no call brought it in"));
  EXPECT_EQ(second.at("poll-result"), "N");
  EXPECT_EQ(second.at("calls"), "2");
  EXPECT_TRUE(second.count("table-not-received-25"));
  EXPECT_FALSE(second.count("net-sales"));
  EXPECT_FALSE(second.count("pos-7-name"));
  EXPECT_THAT(second_page, HasSubstr("kv0dque night --config " + site_->root() + "night.conf --again 2"));

  // The index: the trading day, a row per store with the figures of its
  // page, the unfinished store marked, and totals over the stores with a day.
  const std::string index = render("index.html");
  const auto rows = figures_of(index);
  EXPECT_EQ(rows.at("trading-day"), "Monday 1988-01-04");
  EXPECT_EQ(plain(rows.at("store-1-name")), "Mill Lane & <Quay>");
  EXPECT_FALSE(rows.count("store-2-name"));
  EXPECT_EQ(rows.at("store-1-ext"), "001");
  EXPECT_EQ(rows.at("store-2-ext"), "002");
  EXPECT_EQ(rows.at("store-1-poll"), "Y");
  EXPECT_EQ(rows.at("store-2-poll"), "N");
  EXPECT_EQ(rows.at("store-1-net-sales"), shown.at("net-sales"));
  EXPECT_EQ(rows.at("store-1-transactions"), shown.at("transactions"));
  EXPECT_EQ(rows.at("store-1-average-check"), shown.at("average-check"));
  EXPECT_EQ(rows.at("store-1-labour-percent"), shown.at("labour-percent"));
  EXPECT_EQ(rows.at("store-1-close"), "-");
  EXPECT_EQ(rows.at("store-2-net-sales"), "-");
  EXPECT_EQ(rows.at("store-2-transactions"), "-");
  EXPECT_THAT(rows.at("store-2-cause"), HasSubstr("not finished"));
  EXPECT_EQ(rows.at("store-2-next-step"), "kv0dque night --config " + site_->root() + "night.conf --again 2");
  EXPECT_FALSE(rows.count("store-1-cause"));
  EXPECT_EQ(rows.at("night-stores"), "1 of 2");
  EXPECT_EQ(rows.at("night-finished"), "1");
  EXPECT_EQ(rows.at("night-net-sales"), shown.at("net-sales"));
  EXPECT_EQ(rows.at("night-transactions"), shown.at("transactions"));
  EXPECT_EQ(rows.at("night-average-check"), shown.at("average-check"));
  EXPECT_THAT(index, HasSubstr("href=\"store-01.html\""));
  EXPECT_THAT(index, HasSubstr("href=\"store-02.html\""));

  // The nights kept: this night's row, linking to its index.
  const std::string history = render("../index.html");
  const auto kept = figures_of(history);
  EXPECT_EQ(kept.at("night-19880105-trading-day"), "Monday 1988-01-04");
  EXPECT_EQ(kept.at("night-19880105-finished"), "1 of 2");
  EXPECT_EQ(kept.at("night-19880105-net-sales"), shown.at("net-sales"));
  EXPECT_EQ(kept.at("night-19880105-labour-percent"), shown.at("labour-percent"));
  EXPECT_THAT(history, HasSubstr("href=\"19880105/index.html\""));

  // night.csv and night.json hold every marker of the pages as the browser read them.
  const auto table = csv(site_->file(site_->night_dir() + "night.csv"));
  const std::string json = site_->file(site_->night_dir() + "night.json");
  const auto in_json = json_figures(json);
  std::map<std::string, std::string> in_csv, in_csv_value;
  for (const auto& row : table) {
    EXPECT_EQ(row.at("night"), "19880105");
    EXPECT_EQ(row.at("trading_day"), "19880104");
    in_csv[row.at("page") + " " + row.at("figure")] = row.at("shown");
    in_csv_value[row.at("page") + " " + row.at("figure")] = row.at("value");
  }
  std::size_t markers = 0;
  for (const auto& [name, dom] :
       {std::pair{"store-01.html", &page}, std::pair{"store-02.html", &second_page}, std::pair{"index.html", &index}}) {
    for (const auto& [figure, text] : figures_of(*dom)) {
      ++markers;
      const std::string key = std::string(name) + " " + figure;
      ASSERT_TRUE(in_csv.count(key)) << key;
      EXPECT_EQ(in_csv.at(key), plain(text)) << key;
      ASSERT_TRUE(in_json.count(key)) << key;
      EXPECT_EQ(in_json.at(key).first, plain(text)) << key;
      const std::string value = in_json.at(key).second;
      if (value == "null") {
        EXPECT_EQ(in_csv_value.at(key), "") << key;
      } else {
        EXPECT_EQ(in_csv_value.at(key), value) << key;
        EXPECT_NEAR(number(value), number(plain(text)), 1e-9) << key;
      }
    }
  }
  EXPECT_EQ(markers, table.size());
  EXPECT_EQ(in_json.size(), table.size());
  EXPECT_THAT(json, HasSubstr("\"trading_day\": \"19880104\""));
}

}  // namespace
}  // namespace kv
