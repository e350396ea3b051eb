/*
 * Serves TCP clients on a loopback port one after another, joining each to its own line simulator
 * through a Telnet session. run() accepts, and serve() loops: it moves the line up to now, sends
 * what the socket will take, then sleeps until the client, the line or stop() needs it. Line time
 * starts at zero for each connection and is real time multiplied by the scale, so waits are
 * divided by the scale. stop() writes a byte to a pipe that both loops poll; the byte is not read
 * out, so the stop stays in force.
 */
#include "regsim/rfc2217_server_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

#include "platform/clock/monotonic.h"
#include "regsim/line_simulator.h"
#include "regsim/rfc2217_server_session.h"

namespace kv::regsim {
namespace {

using platform::monotonic_seconds;
using platform::serial_io::OwnedFd;

// Shortest real waits between two looks at the line, so that a fast scale
// sends characters in small bunches and runs the register's timers in
// coarser steps instead of spinning.
constexpr double kMinimumWait = 0.001;
constexpr double kMinimumTickWait = 0.005;
// A due time at or above this means nothing is scheduled, and it sets no time-out.
constexpr double kIdle = std::numeric_limits<double>::max() / 2;

bool loopback_address(const std::string& host, in_addr& out) {
  // inet_pton() reads numeric addresses only, so this one name is translated by hand and no lookup
  // takes place.
  const std::string h = host == "localhost" ? "127.0.0.1" : host;
  if (::inet_pton(AF_INET, h.c_str(), &out) != 1) return false;
  // The test is on the top byte in host order, so the whole 127 network is accepted.
  return (ntohl(out.s_addr) >> 24) == 127;
}

// ppoll on up to two descriptors; `seconds` < 0 waits without end.
int wait_for(pollfd* fds, nfds_t n, double seconds) {
  timespec ts{};
  timespec* limit = nullptr;
  if (seconds >= 0) {
    ts = platform::timespec_of(seconds);
    limit = &ts;
  }
  const int r = ::ppoll(fds, n, limit, nullptr);
  // The callers set revents to 0 beforehand, so after a signal they find no descriptor ready and
  // go round again.
  if (r < 0 && errno == EINTR) return 0;  // a signal: the caller looks at its state again
  return r;
}

}  // namespace

RegsimServer::RegsimServer(RegsimOptions options, RegisterFactory factory)
    : options_(std::move(options)), factory_(std::move(factory)) {
  int fds[2];
  // Made in the constructor so that stop() works before run() has started. Non-blocking, so a
  // write to a full pipe cannot hang a signal handler.
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("pipe: " + std::string(std::strerror(errno)));
  stop_read_ = OwnedFd(fds[0]);
  stop_write_ = OwnedFd(fds[1]);
}

RegsimServer::~RegsimServer() = default;

void RegsimServer::listen() {
  in_addr host{};
  if (!loopback_address(options_.listen_host, host))
    throw std::runtime_error("not a loopback address: " + options_.listen_host);
  if (options_.listen_port < 0 || options_.listen_port > 65535)
    throw std::runtime_error("bad port " + std::to_string(options_.listen_port));
  OwnedFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) throw std::runtime_error(std::strerror(errno));
  const int one = 1;
  ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr = host;
  a.sin_port = htons(static_cast<std::uint16_t>(options_.listen_port));
  if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd.get(), 4) != 0)
    throw std::runtime_error(std::strerror(errno));
  socklen_t len = sizeof a;
  ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&a), &len);
  // Read back from the socket, because with port 0 the kernel picks the number.
  port_ = ntohs(a.sin_port);
  // The socket is kept only once it listens; an earlier throw leaves listen_fd_ and port_ as they
  // were.
  listen_fd_ = std::move(fd);
}

void RegsimServer::stop() {
  const char c = 's';
  // write() may be called in a signal handler. The result can be ignored: if the pipe is full, a
  // byte is already waiting there.
  [[maybe_unused]] const ssize_t n = ::write(stop_write_.get(), &c, 1);
}

void RegsimServer::run() {
  // A caller that needs port() beforehand can call listen() itself.
  if (!listen_fd_) listen();
  for (;;) {
    pollfd fds[2] = {{listen_fd_.get(), POLLIN, 0}, {stop_read_.get(), POLLIN, 0}};
    if (wait_for(fds, 2, -1) < 0) return;
    // Looked at before accepting, so a client still in the queue is not taken after stop().
    if (fds[1].revents) return;
    if (!(fds[0].revents & POLLIN)) continue;
    OwnedFd client(::accept4(listen_fd_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!client) continue;
    const bool go_on = serve(client.get());
    // Counted when the connection ends, so inside serve() the number is that of the earlier
    // connections.
    ++served_;
    if (!go_on || options_.once) return;
  }
}

bool RegsimServer::serve(int fd) {
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  const double scale = options_.scale > 0 ? options_.scale : 1.0;
  const double t0 = monotonic_seconds();
  // With a scale of 10, half a real second is 5 seconds of line time.
  auto line_now = [&] { return (monotonic_seconds() - t0) * scale; };

  // A register whose faults were for the first calls answers the later ones clean.
  RegsimOptions options = options_;
  // With fault_calls 2 the first two connections (served_ 0 and 1) keep the faults and the third
  // loses them; 0 keeps them throughout.
  if (options.fault_calls > 0 && served_ >= options.fault_calls) options.faults.clear();
  Rfc2217ServerSession session;
  LineSimulator line(options, factory_(options));
  std::string to_client = session.greeting();
  line.start(line_now());

  std::vector<Rfc2217ServerSession::Input> inputs;
  for (;;) {
    double now = line_now();
    // The line's bytes are queued before the carrier is looked at, so the last characters before a
    // hang-up go out ahead of its report.
    session.send_data(line.advance(now));
    session.set_carrier(line.carrier());
    to_client += session.take_output();

    while (!to_client.empty()) {
      // Without MSG_NOSIGNAL, sending to a closed connection would raise SIGPIPE and by default
      // end the process.
      const ssize_t n = ::send(fd, to_client.data(), to_client.size(), MSG_NOSIGNAL);
      if (n > 0) {
        to_client.erase(0, static_cast<std::size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      // The socket buffer is full. The rest stays in to_client for a later pass, and POLLOUT below
      // tells when there is room.
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      return true;  // the client went away
    }

    double wait = -1;  // an idle line waits for the client
    if (const double next = line.next_output(); next < kIdle) wait = std::max(kMinimumWait, (next - now) / scale);
    if (const double tick = line.next_tick(); tick < kIdle) {
      const double tick_wait = std::max(kMinimumTickWait, (tick - now) / scale);
      // A wait of -1 means endless, so it must not go into min(), which would choose it over the
      // tick.
      wait = wait < 0 ? tick_wait : std::min(wait, tick_wait);
    }
    short events = POLLIN;
    // Asked for only with bytes left over; an idle socket is nearly always writable and would end
    // each wait at once.
    if (!to_client.empty()) events |= POLLOUT;
    pollfd fds[2] = {{fd, events, 0}, {stop_read_.get(), POLLIN, 0}};
    if (wait_for(fds, 2, wait) < 0) return true;
    if (fds[1].revents) return false;
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      char buffer[4096];
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n == 0) return true;
      if (n < 0) {
        if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
        return true;
      }
      inputs.clear();
      session.receive(std::string_view(buffer, static_cast<std::size_t>(n)), inputs);
      // The poll may have slept, so the time is read again before the inputs are applied.
      now = line_now();
      for (const auto& in : inputs) {
        if (in.kind == Rfc2217ServerSession::Input::Kind::Baud)
          line.set_baud(in.baud, now);
        else
          line.from_poller(in.data, now);
      }
    }
  }
}

}  // namespace kv::regsim
