// The gathered transcript: the same bytes as one write per print, in a few
// writes that go out at the screen's snapshot points and at the end.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/console/screen.h"

namespace kv::platform {
namespace {

// A packet socket keeps every write as one packet, so the writes can be
// counted.
class CountedWrites {
 public:
  CountedWrites() {
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds_), 0);
    const int size = 8 << 20;
    ::setsockopt(fds_[1], SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    ::setsockopt(fds_[0], SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  }
  ~CountedWrites() {
    ::close(fds_[0]);
    ::close(fds_[1]);
  }
  int fd() const { return fds_[1]; }
  // The packets written so far.
  std::vector<std::string> take() {
    std::vector<std::string> packets;
    std::string buffer(1 << 20, '\0');
    for (;;) {
      const ssize_t n = ::recv(fds_[0], buffer.data(), buffer.size(), MSG_DONTWAIT);
      if (n <= 0) break;
      packets.emplace_back(buffer.data(), static_cast<std::size_t>(n));
    }
    return packets;
  }

 private:
  int fds_[2] = {-1, -1};
};

std::string joined(const std::vector<std::string>& packets) {
  std::string all;
  for (const auto& p : packets) all += p;
  return all;
}

// Screen work of every kind a transcript shows: positioned prints, line
// ends, cell runs, wraps, clears.
void busy_screen(Screen& screen) {
  screen.cls();
  screen.locate(1, 30);
  screen.print("TITLE \xAF");
  for (int i = 0; i < 2000; ++i) {
    screen.locate(5, 1);
    screen.print("Record ");
    screen.print(std::to_string(i));
    screen.print_line(" \x10 done");
  }
  for (int c = 10; c <= 12; ++c) screen.set_cell(5, c, Cell{static_cast<std::uint8_t>('a' + c - 10), 0x07});
  screen.locate(2, 75);
  screen.print("0123456789");
  screen.cls();
  screen.print("after the clear");
}

std::vector<std::string> transcript_of(TranscriptWrites writes, const std::function<void(Screen&)>& work) {
  CountedWrites counted;
  {
    auto display = make_transcript_display(counted.fd(), writes);
    Screen screen(display.get());
    work(screen);
  }
  return counted.take();
}

TEST(GatheredTranscript, SameBytesInAFewWrites) {
  const auto immediate = transcript_of(TranscriptWrites::Immediate, busy_screen);
  const auto gathered = transcript_of(TranscriptWrites::Gathered, busy_screen);
  EXPECT_GT(immediate.size(), 6000u);
  EXPECT_EQ(joined(gathered), joined(immediate));
  // The two clears, the end and a write for each 32 KiB at most (and a
  // few more should the machine pause for 50 ms on the way).
  EXPECT_LE(gathered.size(), 10u);
}

TEST(GatheredTranscript, EverySnapshotPointPutsOutWhatGathered) {
  CountedWrites counted;
  auto display = make_transcript_display(counted.fd(), TranscriptWrites::Gathered);
  Screen screen(display.get());
  for (int i = 0; i < 50; ++i) screen.print_line("line");
  const auto before = counted.take();
  screen.dump();  // a wait for a key, a hand-off or an end
  const auto after = counted.take();
  std::string fifty;
  for (int i = 0; i < 50; ++i) fifty += "line\n";
  EXPECT_LE(before.size(), 1u) << "at most the flusher's write, were the machine slow";
  EXPECT_EQ(joined(before) + joined(after), fifty);
  EXPECT_FALSE(after.empty()) << "the snapshot point wrote what had gathered";
}

// A job that pauses between prints (the poller, waiting on its line) still
// shows what it printed before a wait, without a flush: a print after a
// pause goes out at once, and from then on gathered text at the latest
// 50 ms after it was printed.
TEST(GatheredTranscript, TextThatIsFollowedBySilenceStillGoesOut) {
  CountedWrites counted;
  auto display = make_transcript_display(counted.fd(), TranscriptWrites::Gathered);
  Screen screen(display.get());
  screen.print_line("Calling");
  ::usleep(80000);
  screen.print_line("Dialing");
  std::string seen = joined(counted.take());
  EXPECT_EQ(seen, "Calling\nDialing") << "the print after the pause went out at once";
  screen.print("waiting for the register");
  const std::string all = "Calling\nDialing\nwaiting for the register";
  for (int i = 0; i < 200 && seen.size() < all.size(); ++i) {
    seen += joined(counted.take());
    if (seen.size() < all.size()) ::usleep(10000);
  }
  EXPECT_EQ(seen, all) << "what was printed before the silence went out during it";
}

TEST(GatheredTranscript, TheEndPutsOutTheRest) {
  CountedWrites counted;
  {
    auto display = make_transcript_display(counted.fd(), TranscriptWrites::Gathered);
    Screen screen(display.get());
    screen.dump();
    for (int i = 0; i < 10; ++i) screen.print_line("end");
  }
  std::string ten;
  for (int i = 0; i < 10; ++i) ten += "end\n";
  EXPECT_EQ(joined(counted.take()), ten);
}

}  // namespace
}  // namespace kv::platform
