// The PC speaker: a bell on a terminal, silence otherwise. A tone does not
// hold the job up (the PC played it in the background).
#include "platform/speaker.h"

#include <unistd.h>

#include "platform/posix_io.h"

namespace kv::platform {
namespace {

class Bell : public Speaker {
 public:
  Bell(bool terminal, int fd) : terminal_(terminal), fd_(fd) {}
  void tone(double, double) override { ring(); }
  void beep() override { ring(); }

 private:
  void ring() {
    if (terminal_) write_full(fd_, "\a", 1);
  }
  bool terminal_;
  int fd_;
};

}  // namespace

std::unique_ptr<Speaker> make_speaker(bool terminal) { return make_speaker(terminal, STDOUT_FILENO); }

std::unique_ptr<Speaker> make_speaker(bool terminal, int bell_fd) { return std::make_unique<Bell>(terminal, bell_fd); }

}  // namespace kv::platform
