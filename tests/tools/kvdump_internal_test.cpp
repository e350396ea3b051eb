// kvdump's view of the internal total definitions, read back from what
// kvintdef wrote.
#include "tools/kvdump_internal.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "kvdump_fixture.h"
#include "tools/kvdump_suite.h"
#include "tools/kvintdef.h"

namespace kv::tools {
namespace {

// Takes the whole suite's registry instead of one family of views, so the view is found the way
// the full tool finds it.
class KvdumpInternal : public KvdumpFixture {
 protected:
  KvdumpInternal() { registry = suite_dumps(); }
};

TEST_F(KvdumpInternal, DefinitionsReadBackAsTheyWereTyped) {
  // Total 2 is left out on purpose: its record must still appear, empty and with file 0. Total 1
  // has no "when", which reads back as the condition 1. The signs ≥, ∩ and ≡ must return as the
  // same UTF-8 text.
  fs.set("/defs.txt",
         "total 1 hourly \"LABOUR HRS\" value=\"D5\"\n"
         "total 3 items \"BURGERS, $\" value=\"D4\" when=\"D2≥100 ∩ 'x'≡D1\" select=\"ALL\" note=\"PLU 1xx\"\n");
  ASSERT_EQ(run_kvintdef(fs, {"--data-dir", "/d/", "--ext", "005", "/defs.txt"}, out, err), 0) << err.str();
  // The suite's kvdump knows the stem in any case.
  ASSERT_EQ(dump({"/d/KVDINTRN.005"}), 0) << err.str();
  // The file column shows the number behind the typed word: 4 for hourly and 3 for items.
  EXPECT_EQ(lines_of(out.str()), (std::vector<std::string>{
                                     "record,file,name,selection,note,value,condition,spare",
                                     "1,4,LABOUR HRS,,,D5,1,",
                                     "2,0,,,,,,",
                                     "3,3,\"BURGERS, $\",ALL,PLU 1xx,D4,D2≥100 ∩ 'x'≡D1,",
                                 }));
  EXPECT_EQ(dump({"/d/KVDINTRN.006"}), 1);
  EXPECT_FALSE(fs.exists("/d/KVDINTRN.006"));
}

}  // namespace
}  // namespace kv::tools
