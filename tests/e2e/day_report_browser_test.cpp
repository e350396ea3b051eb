// The manager's pages of a night in a real browser: headless Chromium
// renders each page to PNG (it must draw something, not an empty page) and
// gives back the document it parsed, whose figures must be the figures of
// the store files as kvdump reads them. Skipped where Chromium is not
// installed (scripts/deps.sh installs it).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "night_installation.h"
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

  // Renders the page and returns the document the browser parsed.
  std::string render(const std::string& page) {
    const std::string path = site_->root() + site_->night_dir() + page;
    const std::string png = fake.path(page + ".png");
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

// A night that polls, converts and posts (no close, which would reset the
// day's sales items): store 1 on a clean line, store 2 on a line that drops
// both its calls in table 25.
TEST_F(DayReportInBrowser, PagesRenderAndShowTheFiguresOfTheStoreFiles) {
  site_ = std::make_unique<Installation>(fake.path("site/"), true);
  // The demo's poll list: counters, PLU descriptors, hours, inventory, PLU totals.
  const std::vector<std::string> tables = {"5", "16", "25", "31", "60"};
  site_->add_store(1, tables);
  site_->add_store(2, tables);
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
  const auto hours = csv(dump("KVDHOUR.001"));
  ASSERT_GE(hours.size(), 24u);
  double net = 0, transactions = 0, cost = 0, labour_hours = 0;
  for (int hour = 0; hour < 24; ++hour) {
    const auto& record = hours[static_cast<std::size_t>(hour == 0 ? 23 : hour - 1)];
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "hour-%02d-", hour);
    const std::string p = prefix;
    EXPECT_NEAR(number(shown.at(p + "net-sales")), number(record.at("net_sales")), 0.0051) << p;
    EXPECT_NEAR(number(shown.at(p + "transactions")), number(record.at("transactions")), 0.0051) << p;
    EXPECT_NEAR(number(shown.at(p + "labour-cost")), number(record.at("labour_cost")), 0.0051) << p;
    EXPECT_NEAR(number(shown.at(p + "labour-hours")), number(record.at("labour_hours")), 0.0051) << p;
    net += number(record.at("net_sales"));
    transactions += number(record.at("transactions"));
    cost += number(record.at("labour_cost"));
    labour_hours += number(record.at("labour_hours"));
  }
  ASSERT_GT(net, 0);
  EXPECT_NEAR(number(shown.at("net-sales")), net, 0.0051);
  EXPECT_NEAR(number(shown.at("transactions")), transactions, 0.0051);
  EXPECT_NEAR(number(shown.at("labour-cost")), cost, 0.0051);
  EXPECT_NEAR(number(shown.at("labour-hours")), labour_hours, 0.0051);
  EXPECT_NEAR(number(shown.at("labour-percent")), cost / net * 100, 0.051);
  EXPECT_NEAR(number(shown.at("average-check")), net / transactions, 0.0051);
  EXPECT_EQ(shown.at("poll-result"), "Y");
  EXPECT_EQ(shown.at("close"), "-");

  // Every sales item sold, and no other, largest amount first.
  std::vector<std::string> sold;
  for (const auto& item : csv(dump("KVDITEM.001"))) {
    if (number(item.at("quantity_sold")) == 0 && number(item.at("sales_amount")) == 0) continue;
    const std::string r = "item-" + item.at("record") + "-";
    sold.push_back(r + "amount");
    EXPECT_EQ(shown.at(r + "name"), item.at("item_name"));
    EXPECT_NEAR(number(shown.at(r + "quantity")), number(item.at("quantity_sold")), 0.0051) << r;
    EXPECT_NEAR(number(shown.at(r + "amount")), number(item.at("sales_amount")), 0.0051) << r;
  }
  ASSERT_FALSE(sold.empty());
  const auto in_page = names_in_order(page, "item-[0-9]+-amount");
  EXPECT_THAT(in_page, ::testing::UnorderedElementsAreArray(sold));
  for (std::size_t i = 1; i < in_page.size(); ++i)
    EXPECT_GE(number(shown.at(in_page[i - 1])), number(shown.at(in_page[i])));

  // The financial fields of the day the posting wrote: the business day,
  // the 4th, which the night after midnight polls and posts.
  int posted = 0;
  for (const auto& day : csv(dump("KVDFIN.001"))) {
    if (day.at("date") != "19880104") continue;
    for (int f = 1; f <= 85; ++f) {
      const double value = number(day.at("field" + std::to_string(f)));
      if (value == 0) continue;
      ++posted;
      const std::string name = "fin-" + std::to_string(f);
      ASSERT_TRUE(shown.count(name)) << name;
      EXPECT_NEAR(number(shown.at(name)), value, 0.0051) << name;
    }
  }
  EXPECT_GE(posted, 3);  // net sales, transactions, labour hours

  // Store 2 never got table 25: not converted, and the page says what is missing.
  const auto second = figures_of(render("store-02.html"));
  EXPECT_EQ(second.at("poll-result"), "N");
  EXPECT_EQ(second.at("calls"), "2");
  EXPECT_TRUE(second.count("table-not-received-25"));
  EXPECT_FALSE(second.count("net-sales"));

  // The index: a row per store with the figures of its page.
  const std::string index = render("index.html");
  const auto rows = figures_of(index);
  EXPECT_EQ(rows.at("store-1-poll"), "Y");
  EXPECT_EQ(rows.at("store-2-poll"), "N");
  EXPECT_EQ(rows.at("store-1-net-sales"), shown.at("net-sales"));
  EXPECT_EQ(rows.at("store-1-labour-percent"), shown.at("labour-percent"));
  EXPECT_EQ(rows.at("store-1-close"), "-");
  EXPECT_EQ(rows.at("store-2-net-sales"), "-");
  EXPECT_EQ(rows.at("night-net-sales"), shown.at("net-sales"));
  EXPECT_THAT(index, HasSubstr("href=\"store-01.html\""));
  EXPECT_THAT(index, HasSubstr("href=\"store-02.html\""));
}

}  // namespace
}  // namespace kv
