// The simulator's RFC 2217 server on a loopback TCP port: one connection at
// a time, each a fresh line with a fresh register from the factory. Line time
// runs `scale` times faster than the monotonic clock.
#pragma once

#include <atomic>

#include "platform/serial/serial_io.h"
#include "regsim/options.h"
#include "regsim/register_factory.h"

namespace kv::regsim {

class RegsimServer {
 public:
  RegsimServer(RegsimOptions options, RegisterFactory factory);
  ~RegsimServer();
  RegsimServer(const RegsimServer&) = delete;
  RegsimServer& operator=(const RegsimServer&) = delete;

  // Binds options.listen_host:options.listen_port; std::runtime_error with
  // the reason when it cannot.
  void listen();
  // The port listened on (the chosen one when 0 was asked for).
  int port() const { return port_; }
  // Serves connections one after another until stop(), or after the first
  // when options.once is set.
  void run();
  // Ends run() (and the connection being served). Safe from another thread
  // and from a signal handler.
  void stop();
  int connections_served() const { return served_.load(); }

 private:
  // Serves one client until it goes; false when stop() ended it.
  bool serve(int client_fd);

  RegsimOptions options_;
  RegisterFactory factory_;
  platform::serial_io::OwnedFd listen_fd_;
  platform::serial_io::OwnedFd stop_read_, stop_write_;
  int port_ = 0;
  std::atomic<int> served_{0};
};

}  // namespace kv::regsim
