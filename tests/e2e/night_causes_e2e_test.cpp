// Why a store did not finish, in the words of the evidence, wherever the
// person who runs the night looks: its summary row, the state log, its
// system log line (KV_SYSLOG's file stands in for the machine's log) and its
// page. A port is named by the night's own line, and no text points at a
// file that is not there.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "night_installation.h"
#include "support/background_process.h"
#include "support/fake_env.h"

namespace kv {
namespace {

using testing::bin_path;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::Installation;
using testing::summary_rows;

// The lines of `text` that hold `what`.
std::string lines_with(const std::string& text, const std::string& what) {
  std::istringstream in(text);
  std::string out;
  for (std::string line; std::getline(in, line);)
    if (line.find(what) != std::string::npos) out += line + "\n";
  return out;
}

// Every file a text names: the suite's own (KVDELOG, KVDCOMX, KVD055.003,
// store-03.out, ...) and absolute paths.
std::set<std::string> files_named(const std::string& text) {
  static const std::regex name(
      R"re((^|[\s(])(/[^\s()"',;<>]+)|\b(KVD[A-Z0-9]*(\.[0-9]{3})?|store-[0-9]{2}[-A-Za-z0-9]*\.[a-z]+)\b)re");
  std::set<std::string> out;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), name); it != std::sregex_iterator(); ++it)
    out.insert((*it)[2].matched ? (*it)[2].str() : (*it)[3].str());
  return out;
}

std::string html(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\'' ? std::string("&#39;") : c == '"' ? std::string("&quot;") : std::string(1, c);
  return out;
}

class NightCausesProcess : public testing::RealJobsNightTest {
 protected:
  testing::ProcessResult night(Installation& site) {
    auto env = site.env();
    env["KV_SYSLOG"] = site.root() + "syslog.txt";
    return testing::run_process(site.argv(), site.root(), env, 280);
  }
  // What each place says of `store`, and that none of it names a file that
  // is not there.
  void expect_said_everywhere(const Installation& site, int store, const std::string& words) {
    const std::string night = site.night_dir();
    char page[32];
    std::snprintf(page, sizeof page, "store-%02d.html", store);
    const std::map<std::string, std::string> places = {
        {"summary row", summary_rows(site.file(night + "summary.txt"))[store]},
        {"state log", lines_with(site.file(night + "state.log"), "store " + std::to_string(store) + " ")},
        {"system log", lines_with(site.file("syslog.txt"), ") store " + std::to_string(store) + ": ")},
        {"page", site.file(night + page)}};
    for (const auto& [place, text] : places) {
      EXPECT_THAT(text, HasSubstr(place == "page" ? html(words) : words)) << place;
      if (place == "summary row" || place == "system log") {
        EXPECT_THAT(text, HasSubstr("not finished: ")) << place;
      }
      EXPECT_THAT(text, Not(HasSubstr("KV_COM1"))) << place;
      for (const auto& file : files_named(place == "page" ? "" : text)) {
        const bool there = file[0] == '/' ? std::filesystem::exists(file)
                                          : site.has(file) || site.has("data/" + file) || site.has(night + file);
        EXPECT_TRUE(there) << place << " names " << file << ", which is not there:\n" << text;
      }
    }
  }
};

TEST_F(NightCausesProcess, EachStoresCauseIsInItsRowTheStateLogItsSystemLogLineAndItsPage) {
  Installation site(fake.path("site/"), true);
  for (int store : {1, 2, 3}) site.add_store(store);
  std::filesystem::remove(site.root() + "data/KVDFIN.002");  // store 2's close cannot use its calendar
  testing::RegsimServer line(fake.dir(), "line1", register_options());
  // Store 3 is wired to a port no one listens on.
  site.write_settings({line.url(), "rfc2217://127.0.0.1:1"},
                      "jobs = KV0PNCR3 KV0DNCR3 KV0CLOSE\nstore_lines = 1:1 2:1 3:2\n");
  const auto result = night(site);
  EXPECT_EQ(result.status, 1) << result.out << result.err;
  EXPECT_THAT(summary_rows(site.file(site.night_dir() + "summary.txt"))[1], HasSubstr("done  finished"));

  struct Case {
    int store;
    const char* words;
  };
  const Case cases[] = {
      // The error log's number, text and statement.
      {2, "KV0CLOSE error 5 (Illegal function call) at line 400"},
      {2, "FINANCIAL PERIODS TABLE NOT CORRECT FOR STORE 002 - NO CLOSE"},
      // The communications log's reason, with the night's name of the port.
      {3, "port 1 (line 2 of the night's lines, rfc2217://127.0.0.1:1): cannot connect to 127.0.0.1:1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    expect_said_everywhere(site, c.store, c.words);
  }
  // The poller's own screen names the port as the night does.
  EXPECT_THAT(site.file(site.night_dir() + "store-03.out"), Not(HasSubstr("KV_COM1")));
}

TEST_F(NightCausesProcess, AProgramGoneMidNightIsNamedAndTheNightPrintedAgainTellsTheSystemLogNothingTwice) {
  Installation site(fake.path("site/"));
  site.add_store(1);
  testing::RegsimServer line(fake.dir(), "line1", register_options());
  site.write_settings({line.url()});
  // The internal totals' stand-in takes the close away before it is started.
  std::ofstream(site.root() + "bin/kv0int") << "#!/bin/sh\n"
                                               "dir=$(dirname \"$0\")\n"
                                               "mv \"$dir/kv0close\" \"$dir/kv0close.away\"\n"
                                               "exec \"$dir/kv0dque\"\n";
  auto result = night(site);
  EXPECT_EQ(result.status, 1) << result.out << result.err;
  expect_said_everywhere(site, 1, "program KV0CLOSE not found (error 53)");
  const std::string told = site.file("syslog.txt");
  EXPECT_THAT(told, HasSubstr("err kv0dque[")) << told;

  // Started again, the night has nothing to run: it prints its summary and
  // sends nothing to the system log a second time.
  std::filesystem::rename(site.root() + "bin/kv0close.away", site.root() + "bin/kv0close");
  result = night(site);
  EXPECT_EQ(result.status, 1) << result.out << result.err;
  EXPECT_THAT(result.out, HasSubstr("not finished: program KV0CLOSE not found (error 53)"));
  EXPECT_EQ(site.file("syslog.txt"), told);
}

}  // namespace
}  // namespace kv
