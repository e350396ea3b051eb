/*
 * Sets up a listening socket in the constructor and leaves it to one thread, which takes a single
 * client and runs the script on it. Listening starts before the constructor returns, so a client
 * may connect to port() at once, even if the thread has not yet reached its accept. The receive
 * helpers work against a fixed deadline: poll for the time left, read what came, look again.
 */
#include "support/loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace kv::testing {
namespace {

double now_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int listen_loopback(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket");
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 1) != 0) {
    ::close(fd);
    throw std::runtime_error("bind");
  }
  // The zeroed address asked for port 0, so the kernel chose a free port; this reads back which
  // one.
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  port = ntohs(a.sin_port);
  return fd;
}

}  // namespace

LoopbackServer::LoopbackServer(std::function<void(int fd)> script) {
  listen_fd_ = listen_loopback(port_);
  thread_ = std::thread([this, script = std::move(script)] {
    pollfd p{listen_fd_, POLLIN, 0};
    if (::poll(&p, 1, 10000) <= 0) return;
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    script(fd);
    ::close(fd);
  });
}

LoopbackServer::~LoopbackServer() {
  // Join before close: the thread still polls and accepts on listen_fd_. With no client this can
  // take the full 10 s.
  if (thread_.joinable()) thread_.join();
  ::close(listen_fd_);
}

void LoopbackServer::send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL makes a client that has gone an error return here, not a SIGPIPE that ends the
    // test process.
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

bool LoopbackServer::receive_until(int fd, std::string& got, std::string_view needle, double seconds) {
  const double deadline = now_seconds() + seconds;
  // Bytes already in `got` count, and bytes received after the needle stay in it.
  while (got.find(needle) == std::string::npos) {
    const double left = deadline - now_seconds();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    // The cast drops fractions, hence the 1: with 0.0004 s left, poll waits 1 ms and does not spin
    // on 0.
    if (::poll(&p, 1, static_cast<int>(left * 1000) + 1) <= 0) continue;
    char buf[1024];
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return got.find(needle) != std::string::npos;
    got.append(buf, static_cast<std::size_t>(n));
  }
  return true;
}

std::string LoopbackServer::receive_for(int fd, double seconds) {
  std::string got;
  const double deadline = now_seconds() + seconds;
  for (;;) {
    const double left = deadline - now_seconds();
    if (left <= 0) return got;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left * 1000) + 1) <= 0) continue;
    char buf[1024];
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return got;
    got.append(buf, static_cast<std::size_t>(n));
  }
}

int unused_loopback_port() {
  int port = 0;
  const int fd = listen_loopback(port);
  ::close(fd);
  return port;
}

}  // namespace kv::testing
