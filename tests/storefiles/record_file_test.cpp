// The record-file template under the fixed-record store files: record
// numbers below 1 are refused before the file underneath sees them, a file of
// another record length is refused, and whole records round-trip.
#include "storefiles/record_file.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "storefiles/definition_file.h"
#include "storefiles/fin_file.h"
#include "storefiles/instruction_file.h"
#include "storefiles/pos_file.h"
#include "support/error_number.h"
#include "support/memory_file_system.h"

namespace kv::storefiles {
namespace {

using testing::error_number_of;

// A record file that takes any record number and counts what reaches it.
class TrustingFile : public platform::RecordFile {
 public:
  explicit TrustingFile(std::size_t length) : length_(length) {}
  std::size_t record_length() const override { return length_; }
  std::uint64_t length() override { return 0; }
  // Goes through read_many so that a single read also counts as one call.
  void read(std::int64_t, char* buffer) override { read_many(0, 1, buffer); }
  void write(std::int64_t, const char*) override { ++calls; }
  void read_many(std::int64_t, std::int64_t count, char* buffer) override {
    ++calls;
    // The buffer is filled so that the codec decodes defined bytes.
    std::fill_n(buffer, static_cast<std::size_t>(count) * length_, '\0');
  }
  void write_many(std::int64_t, std::int64_t, const char*) override { ++calls; }
  int calls = 0;

 private:
  std::size_t length_;
};

template <class File>
class FixedRecordFiles : public ::testing::Test {};

using Files = ::testing::Types<FinFile, DefinitionFile, InstructionFile, PosFile>;
// Each test below runs once for each of the four file types, taking the record length, value type
// and codec from the type itself.
TYPED_TEST_SUITE(FixedRecordFiles, Files);

TYPED_TEST(FixedRecordFiles, RecordNumbersBelowOneAreRefused) {
  TrustingFile raw(TypeParam::kLength);
  TypeParam file(raw);
  for (std::int64_t record : {0, -1}) {
    EXPECT_EQ(error_number_of([&] { file.read(record); }), kBadRecordNumber) << record;
    EXPECT_EQ(error_number_of([&] { file.write(record, typename TypeParam::Value{}); }), kBadRecordNumber) << record;
  }
  // The refusals alone would not show where they arose; zero calls prove that nothing reached the
  // file underneath.
  EXPECT_EQ(raw.calls, 0);
  file.read(1);
  EXPECT_EQ(raw.calls, 1);
}

TYPED_TEST(FixedRecordFiles, AFileOfAnotherRecordLengthIsRefused) {
  TrustingFile raw(TypeParam::kLength + 1);
  // The braces matter: TypeParam(raw) as a statement would declare a new variable named raw and
  // never pass the file in.
  EXPECT_THROW(TypeParam{raw}, std::logic_error);
}

TYPED_TEST(FixedRecordFiles, RecordsRoundTripAtTheirOffsets) {
  testing::MemoryFileSystem fs;
  TypeParam file(fs, "/d/FILE.005");
  using Codec = typename TypeParam::Codec;
  // Decoding a record of letters gives a value with filled fields for any of the types. It is
  // encoded again for the expected bytes, since a codec need not give back each byte it was given.
  const auto value = Codec::decode(std::string(TypeParam::kLength, 'A').data());
  std::string encoded(TypeParam::kLength, '\0');
  Codec::encode(value, encoded.data());
  file.write(3, value);
  EXPECT_EQ(file.record_count(), 3);
  // Record 3 starts at 2 * kLength, and the two records skipped before it are zero bytes.
  EXPECT_EQ(*fs.get("/d/FILE.005"), std::string(2 * TypeParam::kLength, '\0') + encoded);
  EXPECT_EQ(file.read(3), value);
}

}  // namespace
}  // namespace kv::storefiles
