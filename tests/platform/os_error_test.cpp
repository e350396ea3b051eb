/*
 * Checks how errno values become the numbers of run errors, first as a plain table, where several
 * may share one number (EACCES, EPERM and EROFS all give 70), then in the thrown exception, whose
 * detail must name the file.
 */
#include "platform/os_error.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "base/run_error.h"

namespace kv::platform {
namespace {

TEST(ErrorNumberForErrno, MapsToTheClassicNumbers) {
  const std::pair<int, int> cases[] = {
      {ENOENT, 53}, {ENOTDIR, 76}, {EACCES, 70}, {EPERM, 70},  {EROFS, 70}, {EISDIR, 75},
      {EEXIST, 58}, {ENOSPC, 61},  {EDQUOT, 61}, {EMFILE, 67}, {EIO, 57},   {ENXIO, 68},
  };
  for (auto [err, number] : cases) EXPECT_EQ(error_number_for_errno(err), number) << err;
}

TEST(ThrowOsError, CarriesTheNumberAndNamesTheFile) {
  try {
    throw_os_error(ENOENT, "KVDPOS.005");
  } catch (const RunError& e) {
    EXPECT_EQ(e.number(), 53);
    EXPECT_NE(e.detail().find("KVDPOS.005"), std::string::npos);
  }
}

}  // namespace
}  // namespace kv::platform
