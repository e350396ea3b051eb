// The PC speaker.
#pragma once

#include <memory>

namespace kv::platform {

class Speaker {
 public:
  virtual ~Speaker() = default;
  // A tone of `frequency` Hz for `ticks` clock ticks (18.2 a second).
  virtual void tone(double frequency, double ticks) = 0;
  virtual void beep() = 0;
};

// On a terminal a bell; otherwise silent. A tone does not hold the job up.
std::unique_ptr<Speaker> make_speaker(bool terminal);
// The same with the bell rung on `bell_fd` instead of standard output.
std::unique_ptr<Speaker> make_speaker(bool terminal, int bell_fd);

}  // namespace kv::platform
