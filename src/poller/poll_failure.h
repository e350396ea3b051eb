// How a poll step gives up. The poller's steps run as numbered statements
// under the job's one trap (frame/statements.h): a run-time error inside one
// goes to the trap, which retries the statement or fails the poll; a step
// that knows the poll is lost throws PollFailure past the trap.
#pragma once

namespace kv::poller {

// The poll failed: the poll result becomes "N" and the call goes on at the
// completion step, or first at the logoff when `logoff` is set.
struct PollFailure {
  bool logoff = false;
};

}  // namespace kv::poller
