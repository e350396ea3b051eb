// The network serial port's socket side: non-blocking TCP with TCP_NODELAY,
// every wait in poll(), the server's bytes run through the client protocol
// whenever the port is touched.
#include "platform/serial/serial_rfc2217.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "base/run_error.h"
#include "platform/clock/monotonic.h"
#include "platform/serial/port_lock.h"
#include "platform/serial/rfc2217_client_protocol.h"
#include "platform/serial/serial_io.h"

namespace kv::platform {
namespace {

using serial_io::OwnedFd;
using serial_io::wait_fd;

constexpr double kWriteRoomSeconds = 10.0;
// What one look at the socket takes at most, and how much received line data
// may wait for the reader: a peer that sends faster than the line is read is
// held back by TCP instead of by our memory.
constexpr std::size_t kPumpBytes = 4 * 1024;  // 38400 baud is under 4 KiB a second
constexpr std::size_t kMaxBuffered = 64 * 1024;
// A look that brought only Telnet commands (a flood of NOPs or option
// offers) is followed by this pause before the socket is read again, so
// such a peer cannot hold a core.
constexpr double kNoisePause = 0.01;

OwnedFd connect_to(const Rfc2217Address& address, double timeout) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(address.host.c_str(), address.port.c_str(), &hints, &found) != 0 || !found)
    throw RunError(kDeviceUnavailable, "cannot resolve " + address.host);
  OwnedFd connected;
  for (addrinfo* ai = found; ai && !connected; ai = ai->ai_next) {
    OwnedFd fd(::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol));
    if (!fd) continue;
    if (::connect(fd.get(), ai->ai_addr, ai->ai_addrlen) != 0) {
      if (errno != EINPROGRESS) continue;
      if (wait_fd(fd.get(), POLLOUT, timeout) <= 0) continue;
      int err = 0;
      socklen_t len = sizeof err;
      if (::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) continue;
    }
    connected = std::move(fd);
  }
  ::freeaddrinfo(found);
  if (!connected) throw RunError(kDeviceUnavailable, "cannot connect to " + address.host + ":" + address.port);
  const int one = 1;
  ::setsockopt(connected.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return connected;
}

class Rfc2217Port : public SerialPort {
 public:
  Rfc2217Port(OwnedFd fd, OwnedFd lock) : fd_(std::move(fd)), lock_(std::move(lock)) {}
  ~Rfc2217Port() override { close(); }

  // The opening dialogue; false when the server is no RFC 2217 server.
  bool negotiate(const Rfc2217Timeouts& timeouts) {
    send_raw(protocol_.opening());
    if (!pump_until([this] { return protocol_.agreed() || protocol_.refused(); }, timeouts.negotiate) ||
        protocol_.refused() || !protocol_.agreed())
      return false;
    send_raw(protocol_.line_settings(2400));
    // The carrier counts as absent until reported; a server that checks its
    // lines only now and then may report late, so the wait is bounded.
    pump_until([this] { return protocol_.modem_state_seen(); }, timeouts.first_modem_state);
    protocol_.take_modem_state_news();
    return !closed_;
  }

  std::size_t read(char* buffer, std::size_t max) override {
    pump();
    std::string& in = protocol_.received();
    const std::size_t n = std::min(max, in.size());
    in.copy(buffer, n);
    in.erase(0, n);
    return n;
  }

  bool wait_readable(double seconds) override {
    pump();
    if (!protocol_.received().empty() || protocol_.take_modem_state_news()) return true;
    if (closed_) {
      wait_fd(-1, 0, seconds);  // sleep: nothing can come any more
      return false;
    }
    const double deadline = monotonic_seconds() + (seconds > 0 ? seconds : 0);
    for (;;) {
      const int revents = wait_fd(fd_.get(), POLLIN, deadline - monotonic_seconds());
      if (revents <= 0) return false;
      pump();
      if (!protocol_.received().empty() || protocol_.take_modem_state_news() || closed_) return true;
      const double left = deadline - monotonic_seconds();
      if (left <= 0) return false;
      wait_fd(-1, 0, std::min(kNoisePause, left));
    }
  }

  void write(std::string_view bytes) override {
    pump();
    send_raw(protocol_.data(bytes));
  }

  bool carrier() override {
    pump();
    return !closed_ && protocol_.carrier();
  }

  bool connected() override {
    pump();
    return !closed_;
  }

  void set_baud(int baud) override {
    if (baud <= 0) throw RunError(kIllegalFunctionCall, "baud rate " + std::to_string(baud));
    send_raw(protocol_.baud_setting(baud));
  }

  void close() override {
    if (fd_) ::shutdown(fd_.get(), SHUT_RDWR);
    fd_.close();
    lock_.close();
    closed_ = true;
  }

 private:
  // Takes what the server has sent, without waiting and at most kPumpBytes,
  // and answers its negotiation. Nothing is taken while kMaxBuffered of line
  // data waits for the reader.
  void pump() {
    if (closed_ || monotonic_seconds() < quiet_until_) return;
    const std::size_t data_before = protocol_.received().size();
    const bool carrier_before = protocol_.carrier();
    char buffer[4096];
    std::size_t budget = kPumpBytes;
    while (budget > 0 && protocol_.received().size() < kMaxBuffered) {
      const ssize_t n = ::recv(fd_.get(), buffer, std::min(sizeof buffer, budget), 0);
      if (n > 0) {
        protocol_.receive(std::string_view(buffer, static_cast<std::size_t>(n)));
        budget -= static_cast<std::size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      // The server closed the connection or it broke: the line is down.
      closed_ = true;
      break;
    }
    if (budget < kPumpBytes && protocol_.received().size() == data_before && protocol_.carrier() == carrier_before)
      quiet_until_ = monotonic_seconds() + kNoisePause;
    const std::string replies = protocol_.take_replies();
    if (!replies.empty()) send_raw(replies);
  }

  template <class Done>
  bool pump_until(Done done, double seconds) {
    const double deadline = monotonic_seconds() + seconds;
    for (;;) {
      pump();
      if (done()) return true;
      if (closed_) return false;
      const double left = deadline - monotonic_seconds();
      if (left <= 0 || wait_fd(fd_.get(), POLLIN, left) <= 0) return done();
      pump();
      if (done() || closed_) return done();
      wait_fd(-1, 0, std::min(kNoisePause, deadline - monotonic_seconds()));
    }
  }

  void send_raw(std::string_view bytes) {
    if (closed_) return;
    // A broken connection shows as a lost carrier.
    closed_ = !serial_io::write_all(
        fd_.get(), bytes,
        [](int fd, const char* data, std::size_t size) { return ::send(fd, data, size, MSG_NOSIGNAL); },
        POLLERR | POLLNVAL, kWriteRoomSeconds, "network serial port");
  }

  OwnedFd fd_;
  OwnedFd lock_;
  Rfc2217ClientProtocol protocol_;
  bool closed_ = false;
  double quiet_until_ = 0;  // monotonic; no look at the socket before it
};

}  // namespace

std::optional<Rfc2217Address> parse_rfc2217_setting(const std::string& setting) {
  static const std::string kScheme = "rfc2217://";
  if (setting.size() <= kScheme.size()) return std::nullopt;
  for (std::size_t i = 0; i < kScheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(setting[i])) != kScheme[i]) return std::nullopt;
  std::string rest = setting.substr(kScheme.size());
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  Rfc2217Address a;
  std::size_t colon;
  if (!rest.empty() && rest[0] == '[') {
    const std::size_t close = rest.find(']');
    if (close == std::string::npos || close + 1 >= rest.size() || rest[close + 1] != ':') return std::nullopt;
    a.host = rest.substr(1, close - 1);
    colon = close + 1;
  } else {
    colon = rest.rfind(':');
    if (colon == std::string::npos) return std::nullopt;
    a.host = rest.substr(0, colon);
    if (a.host.find(':') != std::string::npos) return std::nullopt;  // IPv6 needs brackets
  }
  a.port = rest.substr(colon + 1);
  if (a.host.empty() || a.port.empty() || a.port.size() > 5) return std::nullopt;
  for (char c : a.port)
    if (c < '0' || c > '9') return std::nullopt;
  const long port = std::strtol(a.port.c_str(), nullptr, 10);
  if (port < 1 || port > 65535) return std::nullopt;
  return a;
}

std::unique_ptr<SerialPort> open_rfc2217_port(const Rfc2217Address& address, const Rfc2217Timeouts& timeouts,
                                              const std::string& lock_dir) {
  // Locked before connecting: a second program leaves the server alone.
  OwnedFd lock = lock_network_port(lock_dir, address.host, address.port);
  auto port = std::make_unique<Rfc2217Port>(connect_to(address, timeouts.connect), std::move(lock));
  if (!port->negotiate(timeouts))
    throw RunError(kDeviceUnavailable, address.host + ":" + address.port + " is not an RFC 2217 server");
  return port;
}

}  // namespace kv::platform
