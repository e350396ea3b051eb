/*
 * Checks which option texts switch on the line feed after CR, and what that does to the bytes
 * sent. A table of texts goes through parse_serial_options first; then RecordingLine, wrapped by
 * with_serial_options, collects what is written with and without LF.
 */
#include <gtest/gtest.h>

#include "platform/serial/serial.h"

namespace kv::platform {
namespace {

struct OptionsCase {
  const char* text;
  bool line_feed;
};

class SerialOptionsText : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(SerialOptionsText, OnlyLfChangesTheWire) {
  EXPECT_EQ(parse_serial_options(GetParam().text).line_feed_after_cr, GetParam().line_feed);
}

// LF counts only as a whole item, so ",LFX" leaves it off. Case, surrounding blanks and a missing
// leading comma make no difference, and an unknown item such as XYZ=1 does not hide a later LF.
INSTANTIATE_TEST_SUITE_P(Cases, SerialOptionsText,
                         ::testing::Values(OptionsCase{"", false}, OptionsCase{",LF", true},
                                           OptionsCase{",RS,CS0,DS0,CD0,LF", true}, OptionsCase{" , lf ", true},
                                           OptionsCase{"LF", true}, OptionsCase{",LFX", false},
                                           OptionsCase{",BIN,ASC,TB2048,RB2048,PE", false},
                                           OptionsCase{",CS30000,DS,XYZ,,", false}, OptionsCase{",XYZ=1,LF,", true}));

// Records what reaches the line.
class RecordingLine : public SerialPort {
 public:
  explicit RecordingLine(std::string& wire) : wire_(wire) {}
  std::size_t read(char*, std::size_t) override { return 0; }
  bool wait_readable(double) override { return false; }
  void write(std::string_view bytes) override { wire_ += bytes; }
  bool carrier() override { return true; }
  void set_baud(int) override {}
  void close() override {}

 private:
  // A reference, so the test can still read the bytes after the temporary port is destroyed.
  std::string& wire_;
};

TEST(SerialOptions, LfSendsALineFeedAfterEveryCr) {
  std::string with_lf, without;
  with_serial_options(std::make_unique<RecordingLine>(with_lf), ",CS0,LF")->write("ATZ\r\rC43\r");
  with_serial_options(std::make_unique<RecordingLine>(without), ",CS0,DS0")->write("ATZ\r\rC43\r");
  EXPECT_EQ(with_lf, "ATZ\r\n\r\nC43\r\n");
  EXPECT_EQ(without, "ATZ\r\rC43\r");
}

}  // namespace
}  // namespace kv::platform
