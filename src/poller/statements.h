// The poller's steps run as numbered statements under the job's one trap:
// a run-time error inside one goes to the trap, which retries the statement
// or fails the poll. Tests run the steps without a trap.
#pragma once

#include <functional>

namespace kv::poller {

class Statements {
 public:
  virtual ~Statements() = default;
  virtual void run(int line, const std::function<void()>& body) = 0;
};

// Runs each statement once; a run-time error goes straight to the caller.
class PlainStatements : public Statements {
 public:
  void run(int, const std::function<void()>& body) override { body(); }
};

// The poll failed: the poll result becomes "N" and the call goes on at the
// completion step, or first at the logoff when `logoff` is set.
struct PollFailure {
  bool logoff = false;
};

}  // namespace kv::poller
