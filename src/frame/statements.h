// A job as the shared routines and a job's own parts see it: numbered
// statements run under the job's one trap, and the way out to another
// program. kv::Job implements it; PlainStatements runs steps without a trap.
//
//   statements.stmt(120, [&] { ... });
//
// A RunError raised inside a statement goes to the trap, which resumes with
// the next statement, runs the failed one again, or leaves the job (the
// call then never returns).
#pragma once

#include <memory>
#include <string>
#include <type_traits>

namespace kv {

// Thrown to end the job; job_main() turns it into the exit status.
struct JobEnd {
  int status = 0;
};

// The body of one statement, borrowed for the length of the call: no copy,
// no allocation.
class StatementBody {
 public:
  template <class F>
  requires(!std::is_same_v<std::remove_cvref_t<F>, StatementBody>)
      StatementBody(F&& body)  // implicit: a lambda converts at the call
      : object_(const_cast<void*>(static_cast<const void*>(std::addressof(body)))),
        call_([](void* object) { (*static_cast<std::remove_reference_t<F>*>(object))(); }) {}
  void operator()() const { call_(object_); }

 private:
  void* object_;
  void (*call_)(void*);
};

class Statements {
 public:
  virtual ~Statements() = default;

  // Runs one statement under the trap.
  template <class F>
  void stmt(int line, F&& body) {
    run_statement(line, StatementBody(body));
  }

  // Closes every file the job has open and hands control to program
  // directory + `program`. Never returns: when the hand-off itself comes
  // back (a test double's), the job ends with status 0.
  [[noreturn]] void hand_off(const std::string& program) {
    do_hand_off(program);
    throw JobEnd{0};
  }

 protected:
  virtual void run_statement(int line, StatementBody body) = 0;
  virtual void do_hand_off(const std::string& program) = 0;
};

// Runs each statement once; a run-time error goes straight to the caller. A
// hand-off ends the run as a job's end does.
class PlainStatements : public Statements {
 protected:
  void run_statement(int, StatementBody body) override { body(); }
  void do_hand_off(const std::string&) override {}
};

}  // namespace kv
