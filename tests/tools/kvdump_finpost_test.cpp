// kvdump's views of the posting files.
#include "tools/kvdump_finpost.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "calendar/calendar_builder.h"
#include "kvdump_fixture.h"
#include "storefiles/definition_file.h"
#include "storefiles/fin_file.h"
#include "storefiles/instruction_file.h"
#include "storefiles/pos_file.h"

namespace kv::tools {
namespace {

// Registers only the posting views, so these tests do not depend on the rest of the suite's
// registry.
class KvdumpFinpostTest : public KvdumpFixture {
 protected:
  KvdumpFinpostTest() { add_finpost_dumps(registry); }
};

// Starts from a built calendar and puts two figures into record 1, in the first and the last
// field, so that a shift in the columns between them would show.
TEST_F(KvdumpFinpostTest, FinancialTotalsShowTheCalendarThenTheFields) {
  calendar::CalendarPlan plan;
  plan.start = {1988, 1, 1};
  plan.period_days = calendar::parse_period_list("4-4-5", 4);
  std::string bytes = calendar::build_calendar(plan);
  storefiles::FinRecord::Bytes raw;
  // Record 1 is copied out, changed as a FinRecord and copied back over the same 430 bytes; the
  // other records stay as the builder made them.
  std::copy_n(bytes.data(), 430, raw.begin());
  storefiles::FinRecord first(raw);
  first.set_field(1, 2315.75);
  first.set_field(85, -0.25);
  std::copy_n(first.data(), 430, bytes.data());
  fs.set("/d/kvdfin.005", bytes);

  ASSERT_EQ(dump({"/d/kvdfin.005"}), 0) << err.str();
  const auto lines = lines_of(out.str());
  // The header and all 450 slots, the unused ones included.
  ASSERT_EQ(lines.size(), 451u);
  EXPECT_EQ(lines[0].substr(0, 84),
            "record,date,period,week,day,reached,status,period_mark,field90,field1,field2,field3,");
  EXPECT_EQ(lines[0].substr(lines[0].size() - 16), ",field84,field85");
  // Field 90 loses its trailing blanks in the view but keeps the leading one, hence " D".
  EXPECT_EQ(lines[1].substr(0, 44), "1,19880101,1,1,FRI,C, ,C, D,2315.75,0,0,0,0,");
  EXPECT_EQ(lines[1].substr(lines[1].size() - 8), ",0,-0.25");
  EXPECT_EQ(lines[2].substr(0, 24), "2,19880102,1,1,SAT, ,F,C");
  // The first slot after the 364 days; its blank day name is shown as an empty column.
  EXPECT_EQ(lines[365].substr(0, 24), "365,00000000,0,0,, ,Z, ,");
}

TEST_F(KvdumpFinpostTest, DefinitionsInstructionsAndPosTotals) {
  {
    // The inner block ends the three file objects before dump opens the same files by path.
    storefiles::DefinitionFile definitions(fs, "/d/KVDDFINA.005");
    // Creating the file fills it with the 85 default definitions, whose first and last are checked
    // below.
    definitions.ensure_created();
    storefiles::InstructionFile instructions(fs, "/d/KVDDFINB.005");
    // The values stand in the order of the view's columns: target field 27, sign, POS record 3,
    // selector and an empty spare.
    instructions.write(1, {27, '-', 3, 'C', ""});
    storefiles::PosFile pos(fs, "/d/KVDPOS.005");
    pos.write(1, {"NET SALES, 3", 143, 2315.75});
  }
  ASSERT_EQ(dump({"/d/KVDDFINA.005"}), 0) << err.str();
  auto lines = lines_of(out.str());
  ASSERT_EQ(lines.size(), 86u);
  EXPECT_EQ(lines[0], "record,name,over_short_flag,over_short_sign,reference,percentage,spare");
  EXPECT_EQ(lines[1], "1,NET SALES,N, ,0000000000,100,");
  EXPECT_EQ(lines[85], "85,CASH OVER/SHORT,N, ,0000000000,100,");

  ASSERT_EQ(dump({"/d/KVDDFINB.005"}), 0) << err.str();
  lines = lines_of(out.str());
  EXPECT_EQ(lines, (std::vector<std::string>{"record,target_field,sign,pos_record,selector,spare", "1,27,-,3,C,"}));

  ASSERT_EQ(dump({"/d/KVDPOS.005"}), 0) << err.str();
  lines = lines_of(out.str());
  // The name contains a comma, so the CSV puts it in quotes; count and amount stay bare.
  EXPECT_EQ(lines, (std::vector<std::string>{"record,name,count,amount", "1,\"NET SALES, 3\",143,2315.75"}));
}

TEST_F(KvdumpFinpostTest, MissingFileIsNotCreated) {
  EXPECT_EQ(dump({"/d/KVDFIN.007"}), 1);
  EXPECT_FALSE(fs.exists("/d/KVDFIN.007"));
}

}  // namespace
}  // namespace kv::tools
