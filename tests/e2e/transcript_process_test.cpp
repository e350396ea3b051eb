// A conversion run as a process with its standard output on a pipe-like
// descriptor: the transcript arrives in a few writes, all of it before the
// program it hands control to writes anything.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "demo_store_day.h"
#include "frame/block_file.h"
#include "support/fake_env.h"
#include "support/run_process.h"
#include "tools/kvblock.h"

namespace kv {
namespace {

// Runs `path` in `dir` with standard output on a packet socket (every
// write() one packet) and gives the packets.
std::vector<std::string> packets_of(const std::string& path, const std::string& dir) {
  int fds[2];
  EXPECT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::dup2(fds[1], 1);
    const int null_fd = ::open("/dev/null", O_RDWR);
    ::dup2(null_fd, 0);
    ::close(fds[0]);
    ::setenv("KV_BLOCK", (dir + "KVBLOCK").c_str(), 1);
    ::setenv("KV_KEYS", "", 1);
    ::unsetenv("KV_SCREEN_DUMP");
    ::execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  std::vector<std::string> packets;
  std::string buffer(1 << 16, '\0');
  for (;;) {
    pollfd p{fds[0], POLLIN, 0};
    if (::poll(&p, 1, 60000) <= 0) {
      ADD_FAILURE() << "no end of output in 60 s";
      ::kill(pid, SIGKILL);
      break;
    }
    const ssize_t n = ::recv(fds[0], buffer.data(), buffer.size(), 0);
    if (n <= 0) break;
    packets.emplace_back(buffer.data(), static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  return packets;
}

TEST(TranscriptAsAProcess, AConversionWritesItsTranscriptInAFewWritesBeforeTheHandOff) {
  testing::FakeEnv fake;
  testing::lay_out_polled_demo_store(fake);
  const std::string bin = fake.path("bin/");
  ::mkdir(bin.c_str(), 0755);
  std::ofstream(bin + "kv0dque") << "#!/bin/sh\necho NEXT PROGRAM\n";
  ::chmod((bin + "kv0dque").c_str(), 0755);
  Block block = tools::default_block(fake.dir(), bin);
  block.store_number = 5;
  block.store_table[5][7] = "005";
  block.next_program = "kv0dque";
  block.conversion_date = "DAY0507";
  block.labour_option = "Y";
  save_block(fake.files(), fake.path("KVBLOCK"), block);

  const auto packets = packets_of(testing::bin_path("kv0dncr3"), fake.dir());
  ASSERT_GE(packets.size(), 2u);
  EXPECT_EQ(packets.back(), "NEXT PROGRAM\n") << "the next program writes after the whole transcript";
  std::string transcript;
  for (std::size_t i = 0; i + 1 < packets.size(); ++i) transcript += packets[i];
  std::size_t lines = 0;
  for (char c : transcript) lines += c == '\n';
  EXPECT_GT(lines, 100u);
  EXPECT_EQ(transcript.back(), '\n');
  // One write per print would be more writes than lines.
  EXPECT_LT(packets.size() * 20, lines) << packets.size() << " writes for " << lines << " lines";
  EXPECT_FALSE(fake.has_file("KVDELOG"));
}

}  // namespace
}  // namespace kv
