// A store for the closing job: store 5 ("005") with a financial calendar of
// twelve 4-4-5 periods from Friday 1 January 1988 (record 100 is 9 April),
// today 10 April 1988, and the files a close rewrites.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calendar/calendar_builder.h"
#include "close/close_job.h"
#include "finpost/screen_transcript.h"
#include "storefiles/fin_file.h"
#include "storefiles/pos_file.h"
#include "storefiles/store_file.h"
#include "support/fake_env.h"

namespace kv::close::test {

// A 200-byte invoice record: flag, date MMDDYY, the rest filled with `fill`.
inline std::string invoice(char flag, const std::string& mmddyy, char fill = '.') {
  std::string r(200, fill);
  r[0] = flag;
  r.replace(1, 6, mmddyy);
  return r;
}

class CloseFixture : public ::testing::Test {
 protected:
  CloseFixture() {
    fresh_block();
    today(1988, 4, 10);
    plan.start = {1988, 1, 1};
    plan.period_days = calendar::parse_period_list("4-4-5", 4);
  }

  // An interactive run's block: store 5 from the menu.
  void fresh_block() {
    block = Block{};
    block.run_state = 2;
    block.data_dir = fake.dir();
    block.program_dir = "/suite/bin/";
    block.normal_fg = 7;
    block.store_number = 5;
    block.store_table[5][7] = "005";
    block.next_program = "KV0000";
    block.store_ext = "005";
  }

  void today(int y, int m, int d) { fake.clock.set_now({y, m, d, 6, 0, 0, 0}); }
  // A queued run as kv0dque starts it.
  void queued(const std::string& poll_date, const std::string& year_text = "1988") {
    block.next_program = "kv0dque";
    block.store_ext = "";
    block.poll_date = poll_date;
    block.year_text = year_text;
  }

  void write_calendar(days::Date business, char orientation = 'D') {
    plan.business_day = business;
    plan.orientation = orientation;
    fake.write_file("KVDFIN.005", calendar::build_calendar(plan));
  }
  // Two sales items, two inventory items and two POS totals with figures in
  // every span.
  void write_store_files() {
    storefiles::StoreFile items = store_file(3, "KVDITEM.005");
    storefiles::StoreFile inventory = store_file(1, "KVDINVT.005");
    for (int r = 1; r <= 2; ++r) {
      items.clear();
      items.set_text(1, "ITEM " + std::to_string(r));
      for (int f = 6; f <= 30; ++f) items.set_number(f, 10 * r + f);
      items.write(r);
      inventory.clear();
      inventory.set_text(1, "STOCK " + std::to_string(r));
      for (int f = 35; f <= 79; ++f) inventory.set_single(f, static_cast<float>(r * 100 + f));
      inventory.set_single(36, -0.0001f);
      inventory.write(r);
    }
    storefiles::PosFile pos(fake.files(), fake.path("KVDPOS.005"));
    pos.write(1, {"NET SALES", 143, 2315.75});
    pos.write(2, {"[LABOR %]", 1, 18.5});
  }
  storefiles::StoreFile store_file(int number, const std::string& name) {
    const auto layout = storefiles::FieldLayout::load(number);
    return storefiles::StoreFile(layout, fake.files().open_records(fake.path(name), layout.record_length()));
  }

  storefiles::FinRecord day(std::int64_t r) {
    storefiles::FinFile fin(fake.files(), fake.path("KVDFIN.005"));
    return fin.read(r);
  }
  // The business day the next load finds: the last record with day status " ".
  std::int64_t business_record() {
    std::int64_t last = 0;
    for (std::int64_t r = 1; r <= 450; ++r) {
      if (day(r).status() == ' ') last = r;
    }
    return last;
  }

  int run() {
    fake.display.log.clear();
    fake.launcher.calls.clear();
    const int status = run_close_job(fake.env, block);
    lines = kv::test::transcript_lines(fake.display);
    return status;
  }
  std::string handed_to() const { return fake.launcher.calls.empty() ? "" : fake.launcher.calls.back().name; }
  int count_lines(const std::string& text) const {
    int n = 0;
    for (const auto& l : lines) n += l == text;
    return n;
  }
  bool printed(const std::string& text) const { return count_lines(text) > 0; }

  testing::FakeEnv fake;
  Block block;
  calendar::CalendarPlan plan;
  std::vector<std::string> lines;
};

}  // namespace kv::close::test
