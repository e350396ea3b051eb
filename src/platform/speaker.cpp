// The PC speaker: a bell on a terminal, silence otherwise. A tone does not
// hold the job up (the PC played it in the background).
#include "platform/speaker.h"

#include <unistd.h>

#include "platform/posix_io.h"

namespace kv::platform {
namespace {

class Bell : public Speaker {
 public:
  explicit Bell(bool terminal) : terminal_(terminal) {}
  void tone(double, double) override { ring(); }
  void beep() override { ring(); }

 private:
  void ring() {
    if (terminal_) write_full(STDOUT_FILENO, "\a", 1);
  }
  bool terminal_;
};

}  // namespace

std::unique_ptr<Speaker> make_speaker(bool terminal) { return std::make_unique<Bell>(terminal); }

}  // namespace kv::platform
