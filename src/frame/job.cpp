/*
 * Carries a job from process start to its end. job_main reads the command line, run_job_program
 * sets up the devices and loads the block, and run_job turns the way the job ended into an exit
 * status. In between, Job::run checks the run state and runs the body and the hand-off as
 * statements under the trap. Endings unwind as JobEnd, and a hand-off saves the block before it
 * starts the next program, which reads its state from there.
 */
#include "frame/job.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "base/numeric.h"
#include "frame/block_file.h"
#include "frame/color_pair.h"
#include "frame/command_line.h"
#include "frame/error_handler.h"

namespace kv {

// Environment and block are held by reference, so both must outlive the job.
Job::Job(platform::Env& env, Block& block, std::string program_name, std::string version)
    : env_(env), block_(block), program_name_(std::move(program_name)), version_(std::move(version)) {}

void Job::run() {
  block_.version_tag = version_;
  // Comes before the run state test, so code 99 leaves for KV0VP in any state. The trap is not
  // armed yet: a RunError here ends in run_job with status 1.
  if (block_.handoff_code == "99") hand_off("KV0VP");
  PrologueOutcome outcome = PrologueOutcome::Run;
  if (block_.run_state != 2 && run_state_rule() != RunStateRule::AnyState) {
    // Under TwoOrUtility, state 0 selects the utility mode, while state 1 clears the screen and
    // ends with status 0. Under OnlyTwo, state 0 ends that way too.
    if (run_state_rule() == RunStateRule::TwoOrUtility && block_.run_state == 0) {
      outcome = PrologueOutcome::Utility;
    } else {
      screen().cls();
      end(0);
    }
  }
  // The trap is armed from here on.
  if (outcome == PrologueOutcome::Utility) {
    stmt(0, [&] { utility(); });
    end(0);
  }
  stmt(0, [&] { body(); });
  // The hand-off is a statement of its own, so a Retry after it fails repeats only the hand-off
  // and not the whole body.
  stmt(0, [&] { finish(); });
  end(1);  // only a trap that resumed past a failed hand-off gets here
}

void Job::run_statement(int line, StatementBody body) {
  for (;;) {
    try {
      body();
      return;
    } catch (const RunError& error) {
      if (handle_error(error, line) == TrapAction::Resume) return;
    } catch (const std::bad_alloc&) {
      // A file or a count too large for memory: the job's error 7, logged
      // and handed on like any other, never an abort.
      if (handle_error(RunError(kOutOfMemory, "out of memory"), line) == TrapAction::Resume) return;
    }
  }
}

TrapAction Job::handle_error(const RunError& error, int line) {
  // The bare throw passes on the exception being handled, so this method may be called only from
  // inside a catch block.
  if (in_trap_) throw;  // a failure inside the trap itself is not trapped again
  in_trap_ = true;
  // Clears the flag on a normal return and on an exception alike; left set, it would let every
  // later error go past the trap.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{in_trap_};
  return trap(error, line);
}

TrapAction Job::trap(const RunError& error, int line) { return errhand(*this, error, line, ErrhandForm::Short); }

void Job::do_hand_off(const std::string& name) {
  close_all_files();
  hand_off_program(env_, block_, name);
}

void hand_off_program(platform::Env& env, Block& block, const std::string& name) {
  env.screen->dump();
  // Must come before the exec, because the next program loads its block from this file.
  save_block(*env.fs, env.block_path, block);
  platform::HandOffSettings settings;
  if (env.pass_clock) settings.kv_now = platform::kv_now_text(env.clock->now());
  // Hands on the script keys not yet used, so the next program continues where this one stopped.
  settings.kv_keys = env.keyboard->remaining_script();
  env.launcher->exec(block.program_dir, name, settings);
  throw JobEnd{0};  // only a test double returns
}

void Job::finish() {
  block_.store_ext.clear();
  hand_off(block_.next_program);
}

void Job::end(int status) {
  close_all_files();
  screen().dump();
  throw JobEnd{status};
}

void Job::trap_hand_off(const std::string& name) {
  try {
    // A JobEnd from the hand-off passes through; only a RunError is handled below. Going back to
    // the trap instead could fail the same way again and again.
    hand_off(name);
  } catch (const RunError& error) {
    try {
      append_error_log(fs(), {kvdelog_line(program_name_, error.number(), 0, date_text(), time_text())});
    } catch (const RunError&) {
      // The log cannot be written either; the exit status still tells.
    }
    platform::standard_error() << program_name_ << ": hand-off to " << name << " failed: error " << error.number()
                               << "\n";
    throw JobEnd{1};
  }
}

void Job::color_pair(int pair) { set_color_pair(screen(), block_, pair); }

std::string Job::date_text() { return platform::date_text(clock().now()); }
std::string Job::time_text() { return platform::time_text(clock().now()); }
double Job::timer() { return platform::seconds_since_midnight(clock().now()); }

int run_job(Job& job) {
  try {
    job.run();
  } catch (const JobEnd& end) {
    return end.status;
  } catch (const RunError& error) {
    // Only a failure before the trap is armed, or inside the trap, gets here.
    platform::standard_error() << job.program_name() << ": " << error.what() << "\n";
    return 1;
  }
  return 0;
}

int job_main(int argc, char** argv, const ProgramInfo& info, const std::function<int(platform::Env&, Block&)>& run) {
  // ProgramTexts keeps only a pointer into this string, so it must live until the last use of
  // texts.
  const std::string description = std::string(info.file_name) + ": " + info.summary +
                                  "\nStarted by a hand-off with the job state block in KV_BLOCK (default ./KVBLOCK).\n";
  const platform::ProgramTexts texts{info.file_name, "[OPTION]", description.c_str(), info.version};
  const platform::CommandLine line = platform::read_command_line(argc, argv, texts, {});
  if (line.exit_status) return *line.exit_status;
  if (!line.operands.empty()) {
    return platform::usage_error(texts, "takes no arguments, got '" + line.operands.front() + "'",
                                 platform::standard_error());
  }
  return run_job_program(info, run);
}

int run_job_program(const ProgramInfo& info, const std::function<int(platform::Env&, Block&)>& run) {
  std::unique_ptr<platform::SystemEnv> system;
  try {
    // Owns the devices that env refers to, so it has to stay alive until run returns. Failures
    // from here to the block's loading give status 2, before any job exists.
    system = std::make_unique<platform::SystemEnv>(info.serial, info.file_name);
  } catch (const std::invalid_argument& e) {
    platform::standard_error() << info.file_name << ": " << e.what() << "\n";
    return 2;
  }
  platform::Env& env = system->env();
  Block block;
  try {
    block = load_block(*env.fs, env.block_path);
  } catch (const BlockFileError& e) {
    platform::standard_error() << info.file_name << ": " << env.block_path << ":" << e.line() << ": " << e.what()
                               << "\n";
    return 2;
  } catch (const RunError& e) {
    platform::standard_error() << info.file_name << ": " << env.block_path << ": " << e.what() << "\n";
    return 2;
  }
  return run(env, block);
}

}  // namespace kv
