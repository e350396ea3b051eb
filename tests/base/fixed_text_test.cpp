// Fixed-width text fields: written cut or padded with spaces, read back
// without the padding.
#include "base/fixed_text.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

TEST(FixedText, TextIsCutOrPaddedToTheWidth) {
  struct Case {
    std::string_view text;
    std::size_t width;
    std::string field;
  };
  for (const Case& c :
       {Case{"NET SALES", 12, "NET SALES   "}, Case{"TWENTY-ONE CHARACTERS", 20, "TWENTY-ONE CHARACTER"},
        Case{"", 3, "   "}, Case{"AB", 0, ""}, Case{"EXACT", 5, "EXACT"}}) {
    EXPECT_EQ(fixed_width(c.text, c.width), c.field) << c.text;
    std::string record = "[" + std::string(c.width, '\0') + "]";
    put_fixed(record.data() + 1, c.width, c.text);
    EXPECT_EQ(record, "[" + c.field + "]") << c.text;  // the bytes around the field stay
  }
}

TEST(FixedText, ReadingBackDropsTrailingSpacesAndNulBytesOnly) {
  using namespace std::string_literals;
  EXPECT_EQ(trimmed_field("  CASH  "), "  CASH");
  EXPECT_EQ(trimmed_field("A B\0\0 \0"s), "A B");
  EXPECT_EQ(trimmed_field("   \0"s), "");
  EXPECT_EQ(trimmed_field(""), "");
}

}  // namespace
}  // namespace kv
