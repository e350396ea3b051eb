// The speaker: a bell on a terminal, silence elsewhere, and never a wait for
// the length of a tone.
#include "platform/speaker.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/clock/monotonic.h"

namespace kv::platform {
namespace {

// What was rung on the pipe's reading end, without waiting for more.
std::string rung(int fd) {
  std::string bytes;
  char buffer[64];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(n));
  return bytes;
}

TEST(Speaker, OffATerminalTonesAreSilentAndDoNotWait) {
  struct Case {
    bool terminal;
    std::string bell;
  };
  for (const Case& c : {Case{false, ""}, Case{true, "\a\a"}}) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0);
    auto speaker = make_speaker(c.terminal, ends[1]);
    const double start = monotonic_seconds();
    speaker->tone(500, 91);  // five seconds on the PC, which played it in the background
    speaker->beep();
    EXPECT_LT(monotonic_seconds() - start, 1.0) << "terminal " << c.terminal;
    EXPECT_EQ(rung(ends[0]), c.bell) << "terminal " << c.terminal;
    ::close(ends[0]);
    ::close(ends[1]);
  }
}

}  // namespace
}  // namespace kv::platform
