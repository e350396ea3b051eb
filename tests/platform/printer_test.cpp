// The file printer: appended output, line width, device faults.
#include "platform/printer.h"

#include <gtest/gtest.h>

#include "base/run_error.h"
#include "support/fake_env.h"

namespace kv::platform {
namespace {

// Gives the number of the RunError that `f` throws, or 0 when it throws nothing; an exception of
// another type passes through and fails the test.
int error_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const RunError& e) {
    return e.number();
  }
  return 0;
}

class PrinterTest : public ::testing::Test {
 protected:
  testing::FakeEnv fake;
};

TEST_F(PrinterTest, OutputIsAppendedToTheFile) {
  fake.write_file("LPT1.TXT", "earlier\r\n");
  auto printer = make_file_printer(fake.path("LPT1.TXT"));
  printer->write("line\r\n");
  printer->write("\x0C");
  printer->close();
  printer->write("after close\r\n");  // opens again
  // The literal is split after \x0C because the "a" of "after" is a hex digit and would be read as
  // part of the escape.
  EXPECT_EQ(fake.read_file("LPT1.TXT"),
            "earlier\r\nline\r\n\x0C"
            "after close\r\n");
}

// With width 5 the break comes before the sixth character, not after the fifth: "abc" and "de"
// fill the line, and only "f" brings the CR LF. "12345" with its own line end therefore gets no
// second one.
TEST_F(PrinterTest, LinesLongerThanTheWidthAreBrokenWithCrLf) {
  auto printer = make_file_printer(fake.path("P"));
  printer->set_width(5);
  printer->write("abcdefgh\r\n");
  printer->write("abc");
  printer->write("de");  // the column carries over between writes
  printer->write("f\r\n12345\r\n");
  // A width of 255 turns breaking off, which is why 300 characters stay on one line.
  printer->set_width(255);
  printer->write(std::string(300, 'x') + "\r\n");
  EXPECT_EQ(fake.read_file("P"), "abcde\r\nfgh\r\nabcde\r\nf\r\n12345\r\n" + std::string(300, 'x') + "\r\n");
}

TEST_F(PrinterTest, TheDefaultWidthIsEightyColumns) {
  auto printer = make_file_printer(fake.path("P"));
  printer->write(std::string(81, 'x'));
  EXPECT_EQ(fake.read_file("P"), std::string(80, 'x') + "\r\nx");
}

TEST_F(PrinterTest, APrinterThatCannotBeOpenedOrWrittenIsADeviceFault) {
  auto missing_dir = make_file_printer(fake.path("nodir/LPT1.TXT"));
  EXPECT_EQ(error_of([&] { missing_dir->write("x\r\n"); }), kDeviceFault);
  // On Linux /dev/full opens normally and fails writes for lack of space, so this reaches the
  // write fault, where the missing directory above reaches the open fault.
  auto full = make_file_printer("/dev/full");
  EXPECT_EQ(error_of([&] { full->write("x\r\n"); }), kDeviceFault);
  EXPECT_EQ(error_of([&] { full->write("x\r\n"); }), kDeviceFault) << "a retry fails the same way";
}

TEST_F(PrinterTest, WidthOutsideOneTo255IsAnIllegalFunctionCall) {
  auto printer = make_file_printer(fake.path("P"));
  EXPECT_EQ(error_of([&] { printer->set_width(0); }), kIllegalFunctionCall);
  EXPECT_EQ(error_of([&] { printer->set_width(256); }), kIllegalFunctionCall);
}

}  // namespace
}  // namespace kv::platform
