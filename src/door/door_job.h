// KV0DOOR, the DOS door: the way out (run state 2) saves the whole job state
// block in "savecom" and ends the suite so that the operator's commands can
// run in the shell; the way back in (the door started again, any other run
// state) checks that a visit is pending, restores the block, closes the
// visit in "DO.BAT" and hands control to the restored next program.
#pragma once

#include <string>
#include <vector>

#include "frame/job.h"

namespace kv::door {

constexpr const char* kDoorProgramName = "KV0DDOOR";
constexpr const char* kDoorVersion = "4.0:000";

class DoorJob : public Job {
 public:
  DoorJob(platform::Env& env, Block& block);

  // The step in progress, shown by the door's trap.
  const std::string& step_marker() const { return step_marker_; }

 protected:
  void body() override;
  TrapAction trap(const RunError& error, int line) override;
  void close_all_files() override;
  RunStateRule run_state_rule() const override { return RunStateRule::AnyState; }

 private:
  void way_out();
  void way_back();
  // A directory the save file would cut: nothing is written, control goes
  // back to the menu.
  [[noreturn]] void refuse_long_directory(const std::string& item, std::size_t length);
  // No pending visit: nothing is restored; `why` goes to the diagnostics.
  [[noreturn]] void security_violation(const std::string& why);
  void diagnose(const std::string& line);
  // One record, the text first cut to 50 characters with the message and tone.
  std::string save_record(Text text);

  // An empty regular file where nothing has the name (a dangling link is
  // replaced, its target never created).
  void create_when_missing(const std::string& name);

  std::string step_marker_;
  std::vector<Text> saved_;
};

// Runs the door with these devices and this block; gives the exit status.
int run_door_job(platform::Env& env, Block& block);

}  // namespace kv::door
