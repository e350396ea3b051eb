// The job frame every program of the suite runs in: the job state block, the
// devices, the prologue, the one error trap, the hand-off and the endings.
//
// A job is a straight-line procedure made of numbered statements (the
// statement seam of frame/statements.h):
//
//   stmt(120, [&] { ... });
//
// A RunError raised inside a statement goes to the job's trap, which answers
// Resume (go on with the next statement), Retry (run the failed statement
// again) or leaves the job by handing control on (it then never returns).
// Every ending of a job unwinds as a JobEnd carrying the exit status, so that
// test doubles of the hand-off can return and the job still stops.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "base/run_error.h"
#include "frame/block.h"
#include "frame/statements.h"
#include "platform/env.h"

namespace kv {

enum class TrapAction { Resume, Retry };

// Which run states let a job's body run.
enum class RunStateRule {
  OnlyTwo,       // every job: run state 2
  TwoOrUtility,  // the conversion job: 2 runs the job, 0 its utility mode
  AnyState,      // the door: 2 is its way out, anything else its way back in
};

enum class PrologueOutcome { Run, Utility };

class Job : public Statements {
 public:
  Job(platform::Env& env, Block& block, std::string program_name, std::string version);
  virtual ~Job() = default;
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;

  // Prologue, then the body; an error outside every statement goes to the
  // trap as line 0. A body that returns finishes the job.
  void run();

  platform::Env& env() { return env_; }
  Block& block() { return block_; }
  platform::Screen& screen() { return *env_.screen; }
  platform::FileSystem& fs() { return *env_.fs; }
  platform::Clock& clock() { return *env_.clock; }
  platform::Keyboard& keyboard() { return *env_.keyboard; }

  const std::string& program_name() const { return program_name_; }
  void set_program_name(std::string name) { program_name_ = std::move(name); }
  Number unattended = 0;         // 1 = never wait for the operator
  std::string operation_marker;  // "REV,OPERATION" for the extended handler

  // hand_off(name) (frame/statements.h) hands control to program directory
  // + name: close every file, write the block file, exec. A failed exec is
  // a RunError for the trap.
  // Store extension to empty text, then hand control to the next program.
  [[noreturn]] void finish();
  // Ends without a hand-off (bad run state, utility mode done): the block
  // file stays as it was.
  [[noreturn]] void end(int status = 0);
  // A hand-off made by the trap itself: when it fails too, the failure is
  // logged to KVDELOG and the job ends with status 1 (it never loops).
  [[noreturn]] void trap_hand_off(const std::string& name);

  // Colour pairs of the block: 1 normal, 2 title, 3 and 4 the windows.
  void color_pair(int pair);

  // The suite's now: date text MM-DD-YYYY, time text HH:MM:SS, seconds
  // since midnight.
  std::string date_text();
  std::string time_text();
  double timer();

 protected:
  // One statement under the trap, again while the trap answers Retry.
  void run_statement(int line, StatementBody body) override;
  void do_hand_off(const std::string& name) override;
  // The job's steps after the prologue.
  virtual void body() = 0;
  // The utility mode of a job that has one (run state 0).
  virtual void utility() {}
  // The job's trap. The default is the shared handler in its short form.
  virtual TrapAction trap(const RunError& error, int line);
  // Closes every file the job has open (the job's own handles).
  virtual void close_all_files() {}
  // Which run states run the body.
  virtual RunStateRule run_state_rule() const { return RunStateRule::OnlyTwo; }

 private:
  TrapAction handle_error(const RunError& error, int line);
  void prologue_and_body();

  platform::Env& env_;
  Block& block_;
  std::string program_name_;
  std::string version_;
  bool in_trap_ = false;
};

// The common main of every program: the command line (--help and
// --version; no other option and no argument), the real devices, the block
// file, then the job made by `make`. Returns the exit status.
struct ProgramInfo {
  const char* file_name;                        // "kv0fin4"
  const char* summary;                          // one line for --help
  const char* version;                          // the job's own version tag ("6.0:031"); nullptr for none
  platform::SerialPortsMaker serial = nullptr;  // the poller's lines
};
int job_main(int argc, char** argv, const ProgramInfo& info, const std::function<int(platform::Env&, Block&)>& run);
// job_main after its command line, for a main that read the command line
// itself.
int run_job_program(const ProgramInfo& info, const std::function<int(platform::Env&, Block&)>& run);

// Runs a job object the way job_main does: JobEnd becomes the status.
int run_job(Job& job);

// The hand-off itself, for programs that run no prologue (the companion
// programs): write the block file, then exec program directory + name. A test
// double's return ends with JobEnd{0}; a failure is a RunError.
[[noreturn]] void hand_off_program(platform::Env& env, Block& block, const std::string& name);

}  // namespace kv
