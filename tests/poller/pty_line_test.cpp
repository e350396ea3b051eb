// The line readers over a real pseudo-terminal, the way a local serial port
// is driven: the far end answers only after the readers have met a silent
// line (empty reads), and the port must go on carrying both ways. In modem
// mode the modem dialogue; in direct mode (the pseudo-terminal has no
// carrier-detect line, so the port is set "nocd") register lines.
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "platform/serial/serial_io.h"
#include "real_line_fixture.h"
#include "wire/framing.h"

namespace kv::poller {
namespace {

// The far end on the master side: each complete command or message (ended
// by CR) is answered after `delay` seconds with the reply given for it.
class PtyPeer {
 public:
  PtyPeer(std::map<std::string, std::string> replies, double delay) : replies_(std::move(replies)), delay_(delay) {
    char name[256] = {};
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) == 0) path_ = name;
    thread_ = std::thread([this] { serve(); });
  }
  ~PtyPeer() {
    stop_ = true;
    thread_.join();
    ::close(slave_);
    ::close(master_);
  }
  const std::string& path() const { return path_; }
  std::string heard() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return heard_;
  }

 private:
  void serve() {
    std::string pending;
    while (!stop_) {
      if (platform::serial_io::wait_fd(master_, POLLIN, 0.05) <= 0) continue;
      char buf[256];
      const ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) continue;
      pending.append(buf, static_cast<std::size_t>(n));
      {
        std::lock_guard<std::mutex> lock(mutex_);
        heard_.append(buf, static_cast<std::size_t>(n));
      }
      for (auto cr = pending.find('\r'); cr != std::string::npos; cr = pending.find('\r')) {
        const std::string line = pending.substr(0, cr + 1);
        pending.erase(0, cr + 1);
        if (auto r = replies_.find(line); r != replies_.end()) {
          std::this_thread::sleep_for(std::chrono::duration<double>(delay_));
          if (::write(master_, r->second.data(), r->second.size()) < 0) return;
        }
      }
    }
  }

  std::map<std::string, std::string> replies_;
  double delay_;
  int master_ = -1, slave_ = -1;
  std::string path_;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::string heard_;
  std::thread thread_;
};

TEST(PtyLine, ModemDialogueGoesOnAfterEmptyReads) {
  PtyPeer modem({{"ATZ\r", "\r\nOK\r\n"}, {"ATS7=55\r", "\r\nOK\r\n"}, {"ATQ1TD5551234\r", "\r\nCONNECT 2400\r\n"}},
                0.4);
  ASSERT_FALSE(modem.path().empty());
  RealLine real(modem.path(), "");
  for (const char* command : {"ATZ", "ATS7=55", "ATQ1TD5551234"}) {
    real.line.send_modem_command(command);
    const std::string reply = real.line.read_modem_line();
    EXPECT_EQ(reply, std::string(command).rfind("ATQ", 0) == 0 ? "CONNECT 2400" : "OK") << command;
  }
  EXPECT_EQ(modem.heard(), "ATZ\rATS7=55\rATQ1TD5551234\r");
}

TEST(PtyLine, DirectRegisterLinesGoOnAfterASilentRead) {
  const std::string enquiry = wire::framed(wire::kEnquiry);
  PtyPeer register_end({{enquiry, "H48\r"}}, 0.2);
  ASSERT_FALSE(register_end.path().empty());
  RealLine real(register_end.path() + ",nocd", "");
  EXPECT_EQ(real.line.read_register_line(1), "");  // silence: no failure, no carrier lost
  for (int i = 0; i < 3; ++i) {
    real.line.send_message(wire::kEnquiry);
    EXPECT_EQ(real.line.read_register_line(2), "H48") << "enquiry " << i;
  }
  EXPECT_EQ(register_end.heard(), enquiry + enquiry + enquiry);
  EXPECT_EQ(real.comm_log(), "");  // nothing dropped
}

}  // namespace
}  // namespace kv::poller
