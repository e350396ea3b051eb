// A one-connection TCP server on 127.0.0.1 for network serial port tests: a
// thread accepts one client and runs the test's script on the connected
// socket, with small helpers to send and collect bytes under time limits.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace kv::testing {

class LoopbackServer {
 public:
  // `script` runs on the server's thread with the accepted socket; the
  // socket is closed when it returns. No client within 10 s ends the thread.
  explicit LoopbackServer(std::function<void(int fd)> script);
  ~LoopbackServer();  // waits for the script to end
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;
  int port() const { return port_; }
  std::string url() const { return "rfc2217://127.0.0.1:" + std::to_string(port_); }

  static void send_all(int fd, std::string_view bytes);
  // Bytes received until `needle` has come (true) or `seconds` passed.
  static bool receive_until(int fd, std::string& got, std::string_view needle, double seconds);
  // Everything received for `seconds` (or until the client closes).
  static std::string receive_for(int fd, double seconds);

 private:
  int listen_fd_ = -1;
  int port_ = 0;
  std::thread thread_;
};

// A port number on 127.0.0.1 where nothing listens (just closed).
int unused_loopback_port();

}  // namespace kv::testing
