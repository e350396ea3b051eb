// Hostile network serial ports on loopback that send faster than the line is
// read: data without a CR, a subnegotiation never closed, NOP and option
// offer floods. Whatever the flood, the readers keep their bounds: ESC and
// the call time limit end the wait on time, memory stays flat and a core is
// not held.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <fstream>
#include <functional>

#include "platform/clock/monotonic.h"
#include "platform/serial/serial_io.h"
#include "real_line_fixture.h"
#include "support/cpu_time.h"
#include "support/loopback_server.h"

namespace kv::poller {
namespace {

using testing::LoopbackServer;

std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s.push_back(static_cast<char>(b));
  return s;
}

long resident_kib() {
  std::ifstream in("/proc/self/status");
  std::string key;
  long value = 0;
  while (in >> key) {
    if (key == "VmRSS:") {
      in >> value;
      return value;
    }
    in.ignore(1 << 12, '\n');
  }
  return 0;
}

// An unbounded reader grows by hundreds of megabytes a second here. The
// address sanitizer keeps freed memory in quarantine (256 MB at most).
#ifdef __SANITIZE_ADDRESS__
constexpr long kResidentGrowthKib = 320 * 1024;
#else
constexpr long kResidentGrowthKib = 64 * 1024;
#endif

struct Flood {
  const char* name;
  std::string opening;  // once, after the option is agreed
  std::string repeated;
};

// Takes the option, reports carrier, then sends the flood until the client
// goes away (at most 15 s); `from_client` counts what the client sent after
// its opening.
void flood_peer(int fd, const Flood& flood, std::size_t& from_client) {
  std::string seen;
  LoopbackServer::receive_until(fd, seen, bytes({255, 251, 44}), 2);
  LoopbackServer::send_all(fd, bytes({255, 253, 44, 255, 250, 44, 107, 0xB0, 255, 240}) + flood.opening);
  std::string chunk;
  while (chunk.size() < 16384) chunk += flood.repeated;
  const double end = kv::platform::monotonic_seconds() + 15;
  char sink[4096];
  while (kv::platform::monotonic_seconds() < end) {
    const ssize_t got = ::recv(fd, sink, sizeof sink, MSG_DONTWAIT);
    if (got == 0) break;
    if (got > 0) from_client += static_cast<std::size_t>(got);
    if (kv::platform::serial_io::wait_fd(fd, POLLOUT, 0.2) <= 0) continue;
    if (::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 && errno != EAGAIN) break;
  }
}

const Flood kFloods[] = {
    {"DataWithoutCr", "", "0123456789ABCDEF"},
    {"SubnegotiationNeverClosed", bytes({255, 250, 44}), "A"},
    {"Nops", "", bytes({255, 241})},
    {"OptionOffers", "", bytes({255, 251, 1, 255, 253, 24, 255, 251, 44})},
};

enum class Reader { Register, Modem };

struct Case {
  Flood flood;
  Reader reader;
};

class FloodingPeer : public ::testing::TestWithParam<Case> {};

TEST_P(FloodingPeer, EscapeEndsTheWaitWithinBoundsOfTimeMemoryAndProcessor) {
  std::size_t from_client = 0;
  LoopbackServer server([&](int fd) { flood_peer(fd, GetParam().flood, from_client); });
  const long resident_before = resident_kib();
  {
    RealLine real(server.url(), "{WAIT 1}{ESC}");
    real.line.carrier();  // the opening's replies have gone out
    const double start = real.now();
    const double cpu_start = testing_cpu::thread_cpu_seconds();
    if (GetParam().reader == Reader::Register)
      EXPECT_THROW(real.line.read_register_line(4), PollFailure);
    else
      EXPECT_THROW(real.line.read_modem_line(), PollFailure);
    const double wall = real.now() - start;
    const double cpu = testing_cpu::thread_cpu_seconds() - cpu_start;
    EXPECT_GT(wall, 0.9);
    EXPECT_LT(wall, 3.0);
    EXPECT_LT(cpu, 0.3 * wall) << "cpu " << cpu << " s in " << wall << " s";
    EXPECT_NE(real.comm_log().find("    ESC pressed - Timer: "), std::string::npos);
  }
  EXPECT_LT(resident_kib() - resident_before, kResidentGrowthKib) << "KiB";
  // Options are refused once each, not once per offer.
  EXPECT_LT(from_client, 512u);
}

INSTANTIATE_TEST_SUITE_P(Floods, FloodingPeer,
                         ::testing::Values(Case{kFloods[0], Reader::Register}, Case{kFloods[1], Reader::Register},
                                           Case{kFloods[2], Reader::Register}, Case{kFloods[3], Reader::Register},
                                           Case{kFloods[0], Reader::Modem}, Case{kFloods[1], Reader::Modem},
                                           Case{kFloods[2], Reader::Modem}, Case{kFloods[3], Reader::Modem}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.flood.name) +
                                  (info.param.reader == Reader::Register ? "Register" : "Modem");
                         });

// A flood keeps every read busy; the call time limit still ends it.
TEST(FloodingPeerTimeLimit, TheCallTimeLimitEndsAReadThatNeverGoesQuiet) {
  std::size_t from_client = 0;
  LoopbackServer server([&](int fd) { flood_peer(fd, kFloods[0], from_client); });
  RealLine real(server.url(), "", 1.0);
  const double start = real.now();
  EXPECT_THROW(real.line.read_register_line(4), PollFailure);
  EXPECT_LT(real.now() - start, 2.5);
}

}  // namespace
}  // namespace kv::poller
