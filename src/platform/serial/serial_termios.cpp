// The local port: reads and writes on a non-blocking descriptor, waits in
// poll(), the carrier from the modem status lines (TIOCMGET).
#include "platform/serial/serial_termios.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "base/run_error.h"
#include "platform/serial/port_lock.h"
#include "platform/serial/serial_io.h"

namespace kv::platform {
namespace {

using serial_io::OwnedFd;
using serial_io::wait_fd;

// How long one write may wait for room in the output queue. Without flow
// control a port always drains, so running out of this means a broken device.
constexpr double kWriteRoomSeconds = 10.0;

bool speed_for(int baud, speed_t& speed) {
  switch (baud) {
    case 300:
      speed = B300;
      return true;
    case 600:
      speed = B600;
      return true;
    case 1200:
      speed = B1200;
      return true;
    case 2400:
      speed = B2400;
      return true;
    case 4800:
      speed = B4800;
      return true;
    case 9600:
      speed = B9600;
      return true;
    case 19200:
      speed = B19200;
      return true;
    case 38400:
      speed = B38400;
      return true;
    default:
      return false;
  }
}

class TermiosPort : public SerialPort {
 public:
  explicit TermiosPort(OwnedFd fd) : fd_(std::move(fd)) {}
  ~TermiosPort() override { close(); }

  std::size_t read(char* buffer, std::size_t max) override {
    if (!fd_ || gone_ || max == 0) return 0;
    for (;;) {
      const ssize_t n = ::read(fd_.get(), buffer, max);
      if (n > 0) return static_cast<std::size_t>(n);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
      // Raw mode with VMIN 0 and VTIME 0 returns 0 when nothing is waiting,
      // exactly as at a hang-up; only poll() tells the two apart.
      if (n == 0 && !hung_up()) return 0;
      // A hang-up or an I/O error: the device went away (a USB adapter
      // pulled, the other side of a pseudo-terminal closed).
      gone_ = true;
      return 0;
    }
  }

  bool wait_readable(double seconds) override {
    if (!fd_ || gone_) {
      // Nothing can arrive any more: sleep the time out rather than return at
      // once, so a reader looping on this does not spin.
      wait_fd(-1, 0, seconds);
      return false;
    }
    const int revents = wait_fd(fd_.get(), POLLIN, seconds);
    if (revents < 0) return false;
    if (revents & (POLLHUP | POLLERR | POLLNVAL)) {
      if (!(revents & POLLIN)) gone_ = true;
      return true;  // the reader's carrier test tells the rest
    }
    return revents != 0;
  }

  void write(std::string_view bytes) override {
    if (!fd_ || gone_) return;
    // A device that went away shows as a lost carrier.
    gone_ = !serial_io::write_all(
        fd_.get(), bytes, [](int fd, const char* data, std::size_t size) { return ::write(fd, data, size); },
        POLLHUP | POLLERR | POLLNVAL, kWriteRoomSeconds, "serial port");
  }

  bool connected() override {
    if (fd_ && !gone_ && hung_up()) gone_ = true;
    return fd_ && !gone_;
  }

  bool carrier() override {
    if (!fd_ || gone_) return false;
    int lines = 0;
    // A device without modem status lines (a pseudo-terminal) has no carrier.
    if (::ioctl(fd_.get(), TIOCMGET, &lines) != 0) return false;
    return (lines & TIOCM_CAR) != 0;
  }

  void set_baud(int baud) override {
    speed_t speed{};
    if (!speed_for(baud, speed)) throw RunError(kIllegalFunctionCall, "baud rate " + std::to_string(baud));
    if (!fd_ || gone_) return;
    termios t{};
    if (::tcgetattr(fd_.get(), &t) != 0) return;
    ::cfsetispeed(&t, speed);
    ::cfsetospeed(&t, speed);
    // TCSADRAIN: what is already queued goes out at the speed it was meant for.
    ::tcsetattr(fd_.get(), TCSADRAIN, &t);
  }

  void close() override { fd_.close(); }

 private:
  bool hung_up() {
    const int revents = wait_fd(fd_.get(), POLLIN, 0);
    return revents < 0 || (revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
  }

  OwnedFd fd_;
  bool gone_ = false;
};

}  // namespace

std::unique_ptr<SerialPort> open_termios_port(const std::string& path) {
  if (path.empty()) throw RunError(kDeviceUnavailable, "no serial device named");
  int raw = -1;
  do {
    raw = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  } while (raw < 0 && errno == EINTR);
  if (raw < 0) throw RunError(kDeviceUnavailable, path);
  OwnedFd fd(raw);
  // Before touching the line: the program that holds the port keeps its
  // settings.
  lock_device(fd.get(), path);
  termios t{};
  if (!::isatty(fd.get()) || ::tcgetattr(fd.get(), &t) != 0)
    throw RunError(kDeviceUnavailable, path + ": not a serial device");
  ::cfmakeraw(&t);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARODD | CSTOPB | CRTSCTS);
  t.c_cflag |= CS7 | PARENB | CREAD | CLOCAL | HUPCL;
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | ISTRIP);
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  ::cfsetispeed(&t, B2400);
  ::cfsetospeed(&t, B2400);
  if (::tcsetattr(fd.get(), TCSANOW, &t) != 0) {
    // A device that frames no characters (a pseudo-terminal on recent
    // kernels) refuses 7 data bits; it carries whole bytes as they are.
    if (errno != EINVAL) throw RunError(kDeviceUnavailable, path + ": cannot set the line");
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    t.c_cflag |= CS8;
    if (::tcsetattr(fd.get(), TCSANOW, &t) != 0) throw RunError(kDeviceUnavailable, path + ": cannot set the line");
  }
  ::tcflush(fd.get(), TCIOFLUSH);  // nothing from before this call
  return std::make_unique<TermiosPort>(std::move(fd));
}

}  // namespace kv::platform
