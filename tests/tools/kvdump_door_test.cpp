// kvdump's view of the door's save file.
#include "tools/kvdump_door.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "door/save_file.h"
#include "kvdump_fixture.h"

namespace kv::tools {
namespace {

using KvdumpDoor = KvdumpFixture;

// Saves a block with a few telling values, encodes it as the door does and checks that each record
// is shown beside the right item name.
TEST_F(KvdumpDoor, SaveFileShowsEachRecordWithItsItem) {
  Block block;
  block.run_state = 2;
  block.data_dir = "/srv/kv, data/";
  block.door_6 = "ends in spaces  ";
  block.polled_flags[100] = "XX";
  std::string bytes;
  for (const Text& text : door::saved_texts(block)) bytes += door::encode_record(text);
  // These 51 extra bytes add no line: the header and 511 records make the 512 lines expected
  // below.
  bytes += std::string(51, 'x');  // past the 511 records: no item
  fs.replace_file("SAVECOM", bytes);
  add_door_dumps(registry);
  ASSERT_EQ(dump({"SAVECOM"}), 0) << err.str();
  const auto lines = lines_of(out.str());
  ASSERT_EQ(lines.size(), 512u);
  EXPECT_EQ(lines[0], "record,item,length,text");
  EXPECT_EQ(lines[1], "1,handoff_code,0,");
  EXPECT_EQ(lines[3], "3,run_state,2, 2");
  // The text is shown without its trailing spaces, but the length column still counts them: 14
  // characters and 2 spaces give 16.
  EXPECT_EQ(lines[6], "6,door_6,16,ends in spaces");
  EXPECT_EQ(lines[9], "9,data_dir,14,\"/srv/kv, data/\"");
  // The flag set above must land in the very last record, so an item missing or added anywhere
  // before it would show up here.
  EXPECT_EQ(lines[511], "511,polled_flags[100],2,XX");
  EXPECT_EQ(dump({"savecom.old"}), 1);  // missing: not created
  EXPECT_FALSE(fs.exists("savecom.old"));
}

}  // namespace
}  // namespace kv::tools
