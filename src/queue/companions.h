// The installation's own small programs that the suite hands control to:
// the menu KV0000, the "99" target KV0VP and the two job queue programs.
// They stand in for programs outside the suite and do the least the suite
// needs of them; none runs the job prologue.
#pragma once

#include <string>
#include <vector>

#include "frame/job.h"

namespace kv::tools {

// KV0000 and KV0VP: show where the suite stopped and end; the block file
// keeps the state the last job handed over.
int run_menu_standin(platform::Env& env, Block& block, const std::string& title);

// KV0RQUE: removes the leading "*" from field 3 of the current store's row
// and hands control to the next program.
int run_rque(platform::Env& env, Block& block);

// The job queue's state, kept in the text file KVDQUE of the current
// directory so a person can read and edit it:
//
//   stores=1 2
//   jobs=KV0PNCR3 KV0DNCR3 KV0FIN4 KV0CLOSE
//   poll_date=0104
//   year_text=1988
//   step=0
//   done=store 1 KV0PNCR3 poll_result=Y
//
// step counts the (store, job) pairs handed out; the jobs run for the first
// store, then for the next. Each return of control adds a done= line.
struct QueueState {
  std::vector<int> stores;
  std::vector<std::string> jobs;
  std::string poll_date;
  std::string year_text;
  int step = 0;
  std::vector<std::string> done;
};

constexpr const char* kQueueFile = "KVDQUE";

std::string format_queue(const QueueState& state);
// Throws std::invalid_argument with the line for a malformed file.
QueueState parse_queue(const std::string& text);

// kv0dque: records the return of the job it started last, then sets the
// current store number, poll date, year text and conversion date ("DAY" +
// poll date), names itself as the next
// program and hands control to the next job; when the queue is done it
// hands control to the menu.
int run_dque(platform::Env& env, Block& block);

}  // namespace kv::tools
