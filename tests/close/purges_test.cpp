// The invoice and history purges of a period close.
#include "close/purges.h"

#include <gtest/gtest.h>

#include <string>

#include "calendar/daynum.h"

namespace kv::close {
namespace {

std::string invoice(char flag, const std::string& mmddyy, char fill) {
  std::string r(200, fill);
  r[0] = flag;
  r.replace(1, 6, mmddyy);
  return r;
}

double day(int y, int m, int d) { return days::day_number(days::Date{y, m, d}); }

TEST(PurgeInvoices, KeepsInvoicesFromTheCutOffInOrderAndNumbersThemAnew) {
  const std::string file = invoice(' ', "030188", 'a') + invoice('D', "030588", 'b') + invoice(' ', "022988", 'c') +
                           invoice(' ', "030288", 'd') + invoice(' ', "000388", 'e') + invoice(' ', "03x188", 'f') +
                           invoice(' ', "      ", 'g');
  PurgeCount count;
  const std::string kept = purge_invoices(file, day(1988, 3, 1), &count);
  // Kept: the cut-off day itself and later, not "D", readable dates.
  EXPECT_EQ(kept, invoice(' ', "030188", 'a') + invoice(' ', "030288", 'd'));
  EXPECT_EQ(count.kept, 2);
  EXPECT_EQ(count.dropped, 5);
}

TEST(PurgeInvoices, ThreeLaterInvoicesWithADInTheMiddle) {
  const std::string file = invoice('A', "060188", '1') + invoice('D', "060188", '2') + invoice('B', "060188", '3');
  EXPECT_EQ(purge_invoices(file, day(1988, 3, 1)), invoice('A', "060188", '1') + invoice('B', "060188", '3'));
}

TEST(PurgeInvoices, CountIsTheNearestWholeNumberOfRecords) {
  const std::string one = invoice(' ', "060188", 'x');
  // 299 bytes: 1.495 records, one processed; the half record is left out.
  EXPECT_EQ(purge_invoices(one + one.substr(0, 99), day(1988, 1, 1)), one);
  // 300 bytes: 1.5 rounds to 2; the short record is kept with zero bytes.
  const std::string two = purge_invoices(one + one.substr(0, 100), day(1988, 1, 1));
  ASSERT_EQ(two.size(), 400u);
  EXPECT_EQ(two.substr(200, 100), one.substr(0, 100));
  EXPECT_EQ(two.substr(300), std::string(100, '\0'));
  EXPECT_EQ(purge_invoices("", day(1988, 1, 1)), "");
}

TEST(PurgeInvoices, DatesOnBothSidesOfTwoThousand) {
  const std::string file = invoice(' ', "123199", 'a') + invoice(' ', "010100", 'b') + invoice(' ', "063026", 'c') +
                           invoice(' ', "010180", 'd');
  // A cut-off in 2000 keeps this century's invoices, not 1999's.
  EXPECT_EQ(purge_invoices(file, day(2000, 1, 1)), invoice(' ', "010100", 'b') + invoice(' ', "063026", 'c'));
  // The cut-off of period 1, 1 January 1980, keeps every readable date.
  EXPECT_EQ(purge_invoices(file, day(1980, 1, 1)), file);
}

TEST(PurgeHistory, KeepsLinesFromTheCutOffAndDropsUnreadableOnes) {
  const std::string file =
      "030188 first\r\n022988 before\n030288,second\r\n00xx88 bad\r\n\r\n0301\r\n123199 old\r\n010100 new\r\n0402"
      "88 last without a line end";
  PurgeCount count;
  EXPECT_EQ(purge_history(file, day(1988, 3, 1), &count),
            "030188 first\r\n030288,second\r\n123199 old\r\n010100 new\r\n040288 last without a line end\r\n");
  EXPECT_EQ(count.kept, 5);
  EXPECT_EQ(count.dropped, 4);
  EXPECT_EQ(purge_history("", day(1988, 3, 1)), "");
}

}  // namespace
}  // namespace kv::close
