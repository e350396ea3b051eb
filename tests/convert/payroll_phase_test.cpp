// Employee time and payroll (tables 34 and 33) into KVDPAY.
#include <gtest/gtest.h>

#include "convert/phases.h"
#include "convert_fixture.h"

namespace kv::convert::test {
namespace {

// Length in bytes of one KVDPAY record. The tests below use it to find record n at offset (n - 1)
// * kPay.
constexpr std::size_t kPay = 256;

// The rate is in thousandths, so 00012340 is 12.34. Rec counts its length in pairs of digits: 6
// means 12 characters, which code (1-4) and rate (5-12) fill exactly.
Rec long_rate(const std::string& code, const std::string& thousandths) { return Rec(6).at(1, code).at(5, thousandths); }
// Here the rate is in whole cents and the code has two digits, so 0650 is 6.50.
Rec short_rate(const std::string& code, const std::string& cents) { return Rec(3).at(1, code).at(3, cents); }

// An employee of the long layout (L = 32): number field, three job codes,
// three times of 4 digits hours and 2 digits hundredths, the name.
Rec long_employee(const std::string& number, const std::string& codes, const std::string& times,
                  const std::string& name) {
  return Rec(32).at(1, "0001").at(5, number).at(15, codes).at(27, times).name(45, name, 20);
}
// Every field sits elsewhere than in the long layout: number at 3-12, three codes of two digits at
// 13-18, three times of four digits at 19-30, name at 31-50.
Rec short_employee(const std::string& number, const std::string& codes, const std::string& times,
                   const std::string& name) {
  return Rec(25).at(1, "01").at(3, number).at(13, codes).at(19, times).name(31, name, 20);
}

// Pads with blanks or cuts, so the result has exactly the given width and the offsets after it
// hold for a value of any length.
std::string text(const std::string& value, std::size_t width) {
  return (value + std::string(width, ' ')).substr(0, width);
}

// A payroll record as the phase writes a new employee after updating it:
// name, number text, blanks, "H", rates, hours, zeros elsewhere.
std::string payroll_record(const std::string& name, const std::string& number, std::array<float, 3> rates,
                           std::array<float, 3> hours) {
  // These fields take 26 + 10 + 6 + 11 + 1 = 54 bytes, so the rates start at offset 54 and the
  // hours at 66. Tests below read those offsets directly, so a change of a width here must be
  // carried over to them.
  std::string r = text(name, 26) + text(number, 10) + text("", 6) + text("", 11) + "H";
  for (float v : rates) r += single_bytes(v);
  for (float v : hours) r += single_bytes(v);
  r += std::string(5 * 4, '\0');                // fields 12-16
  r += text("", 11);                            // 17
  r += std::string(8, '\0');                    // 18, 19
  r += " ";                                     // 20
  r += std::string(9 * 4, '\0') + text("", 6);  // 21-29, 30
  r += std::string(6 * 4, '\0');                // 31-36
  // The fields end at byte 184; zeros fill the record up to kPay.
  return r + std::string(kPay - r.size(), '\0');
}

class PayrollPhaseTest : public ConvertFixture {
 protected:
  PayrollPhaseTest() { block.labour_option = "Y"; }
};

TEST_F(PayrollPhaseTest, ANewEmployeeGetsARecordWithRatesAndHours) {
  // 00327680 thousandths are 32768 cents, one more than the 32767 a signed 16-bit integer can
  // hold.
  table(34, 6, {long_rate("0010", "00012346"), long_rate("0020", "00012345"), long_rate("0030", "00327680")});
  table(33, 32, {long_employee("1234567890", "001000200030", "000130000200000050", "SMITH")});
  ASSERT_EQ(run(), 0);
  // 12.346 is held as 1235 cents, 12.345 as 1234 (halves to even); 327.68
  // does not fit a 16-bit integer and leaves the rate 0.
  EXPECT_EQ(hex_bytes(fake.read_file("KVDPAY.005")),
            hex_bytes(payroll_record("SMITH", "123456789", {12.35f, 12.34f, 0}, {1.3f, 2.0f, 0.5f})));
  EXPECT_NE(transcript().find(" Not found 1 \n"), std::string::npos);
  EXPECT_NE(transcript().find(" 1 SMITH        0.00   0.50   0.00   0.00   0.00   0.00 \n"), std::string::npos);
}

TEST_F(PayrollPhaseTest, TheShortLayoutsCountMinutesAndWholeCents) {
  table(34, 3, {short_rate("07", "0650"), short_rate("08", "0425")});
  // A time here is hours and minutes: 0130 is 1.5 hours, 0045 is 0.75 and 0100 is 1.0. The number
  // field has only eight digits once the dash and the X are dropped. Padding gives 0012345678, and
  // its first nine digits are 001234567.
  table(33, 25, {short_employee("12-345678X", "070809", "013000450100", "JONES")});
  ASSERT_EQ(run(), 0);
  // Job code 9 is not in the rate table: rate 0.
  EXPECT_EQ(hex_bytes(fake.read_file("KVDPAY.005")),
            hex_bytes(payroll_record("JONES", "001234567", {6.5f, 4.25f, 0}, {1.5f, 0.75f, 1.0f})));
}

// The last of the ten digits is dropped, so 0000000042 is employee 000000004, and two numbers that
// differ only there name the same employee. A field without digits becomes all zeros.
TEST(EmployeeNumber, DigitsPaddedToTenThenTheFirstNine) {
  const std::pair<const char*, const char*> cases[] = {
      {"12-345678X", "001234567"},
      {"1234567890", "123456789"},
      {"ABCDEFGHIJ", "000000000"},
      {"0000000042", "000000004"},
  };
  for (const auto& [field, number] : cases) EXPECT_EQ(employee_number_text(field), number) << field;
}

// Payroll hours accumulate: the same tables converted twice count 1.5 hours twice. The second run
// finds number 000000012 in the file, so the file still holds one record.
TEST_F(PayrollPhaseTest, ASecondConversionAddsTheHoursAgainAndFindsTheEmployee) {
  table(34, 6, {long_rate("0010", "00010000"), long_rate("0020", "00005000")});
  table(33, 32, {long_employee("0000000120", "001000000000", "000150000000000000", "LEE")});
  ASSERT_EQ(run(), 0);
  ASSERT_EQ(run(), 0);
  const std::string bytes = fake.read_file("KVDPAY.005");
  ASSERT_EQ(bytes.size(), kPay);
  // Offset 66 is the first of the three hours fields.
  EXPECT_EQ(bytes.substr(66, 4), single_bytes(1.5f + 1.5f));
  EXPECT_NE(transcript().find(" Found 1 \n"), std::string::npos);
}

TEST_F(PayrollPhaseTest, ANewEmployeeTakesTheFirstBlankRecord) {
  table(34, 6, {long_rate("0010", "00010000"), long_rate("0020", "00005000")});
  std::string pay;
  // A record is free when its number field is blank, even if a name is still in it. Records 3 and
  // 5 are free here.
  for (const char* number : {"000000011", "000000022", "         ", "000000044", "         "}) {
    pay += text("X", 26) + text(number, 10) + std::string(kPay - 36, '\0');
  }
  fake.write_file("KVDPAY.005", pay);
  // 0000000990 becomes 000000099, which is not in the file, so it takes record 3. 0000000440
  // becomes 000000044 and matches record 4, whose name is replaced. The file keeps its five
  // records.
  table(33, 32,
        {long_employee("0000000990", "001000000000", "000100000000000000", "NEW"),
         long_employee("0000000440", "001000000000", "000100000000000000", "OLD")});
  ASSERT_EQ(run(), 0);
  const std::string bytes = fake.read_file("KVDPAY.005");
  ASSERT_EQ(bytes.size(), 5 * kPay);
  EXPECT_EQ(bytes.substr(2 * kPay, 36), text("NEW", 26) + text("000000099", 10));
  EXPECT_EQ(bytes.substr(3 * kPay, 36), text("OLD", 26) + text("000000044", 10));
  EXPECT_EQ(bytes.substr(4 * kPay, 36), text("X", 36));  // the second blank stays blank
}

TEST_F(PayrollPhaseTest, ARecordLengthBelow25HasNoLayoutAndEveryEmployeeIsNumberZero) {
  // The first record does hold digits, so a blank name and a zero number in the result show that
  // no field of it was read.
  table(33, 20, {Rec(20).at(1, "4142434445"), Rec(20)});
  ASSERT_EQ(run(), 0);
  const std::string bytes = fake.read_file("KVDPAY.005");
  ASSERT_EQ(bytes.size(), kPay);  // both land on record 1
  EXPECT_EQ(bytes.substr(0, 36), text("", 26) + text("000000000", 10));
}

TEST_F(PayrollPhaseTest, MoreThan400JobCodesArePrintedAboutAndCut) {
  std::vector<std::string> rates;
  for (int i = 1; i <= 401; ++i) {
    char code[8];
    std::snprintf(code, sizeof code, "%04d", i);
    rates.push_back(long_rate(code, "00010000"));
  }
  table(34, 6, rates);
  // The first job code is the last one that fits, the second is the first one cut off. The cut one
  // then counts as unknown, with rate 0.
  table(33, 32, {long_employee("0000000010", "040004010000", "000100000100000000", "A")});
  ASSERT_EQ(run(), 0);
  // The whole printer output is compared, so the message comes once, and the job goes on to write
  // the payroll file.
  EXPECT_EQ(fake.printer.output, "The Job Code Table has exceded the limits of the Program\r\n");
  const std::string bytes = fake.read_file("KVDPAY.005");
  EXPECT_EQ(bytes.substr(54, 8), single_bytes(10) + single_bytes(0));  // code 401 is beyond the 400
}

TEST_F(PayrollPhaseTest, APrinterThatCannotTakeTheMessageEndsTheJobThroughTheLog) {
  // All 401 entries carry the same code: the limit counts table records, not different codes.
  std::vector<std::string> rates(401, long_rate("0001", "00010000"));
  table(34, 6, rates);
  // The next printer operation fails with error 25, the number the log then shows.
  fake.printer.fail_next(1, 25);
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(fake.read_file("KVDELOG").substr(0, 38), "PROG kv0dncr3  ERROR   25  LINE   1020");
  // The job stops before it creates the payroll file, yet it still makes its one launcher call.
  EXPECT_FALSE(fake.has_file("KVDPAY.005"));
  EXPECT_EQ(fake.launcher.calls.size(), 1u);
}

TEST_F(PayrollPhaseTest, APayrollFileOfMoreThan500RecordsEndsTheJob) {
  // The records are all blank, so there is room for new employees. The size of the file alone ends
  // the job, and the totals file is not created.
  fake.write_file("KVDPAY.005", std::string(501 * kPay, ' '));
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(fake.read_file("KVDELOG").substr(0, 38), "PROG kv0dncr3  ERROR    9  LINE   1110");
  EXPECT_FALSE(fake.has_file("KVDPOS.005"));
}

TEST_F(PayrollPhaseTest, TheFiveHundredAndFirstEmployeeEndsTheJob) {
  std::string pay;
  // The numbers are neither blank nor equal to 999999999, so the new employee finds no match and
  // no free record, and would need record 501.
  for (int i = 1; i <= 500; ++i) pay += text("X", 26) + text(std::to_string(i), 10) + std::string(kPay - 36, '\0');
  fake.write_file("KVDPAY.005", pay);
  table(33, 32, {long_employee("9999999990", "000000000000", "000000000000000000", "ONE TOO MANY")});
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(fake.read_file("KVDELOG").substr(0, 38), "PROG kv0dncr3  ERROR    9  LINE   1210");
  // The file must be byte for byte as it was. Comparing inside EXPECT_TRUE keeps a failure from
  // printing 128000 bytes twice.
  EXPECT_TRUE(fake.read_file("KVDPAY.005") == pay);
}

}  // namespace
}  // namespace kv::convert::test
