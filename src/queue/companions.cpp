#include "queue/companions.h"

#include <sstream>
#include <stdexcept>

#include "base/number_style.h"
#include "frame/command_line.h"

namespace kv::tools {
namespace {

// A JobEnd is a normal way out and its status becomes the result. A RunError goes both to the
// screen and to standard error and gives 1. Other exceptions pass through to the caller.
int run_program(platform::Env& env, const std::function<void()>& body) {
  try {
    body();
  } catch (const JobEnd& end) {
    return end.status;
  } catch (const RunError& error) {
    env.screen->print_line(std::string("error: ") + error.what());
    env.screen->dump();
    platform::standard_error() << error.what() << "\n";
    return 1;
  }
  return 0;
}

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

}  // namespace

int run_menu_standin(platform::Env& env, Block& block, const std::string& title) {
  auto& screen = *env.screen;
  screen.cls();
  screen.print_line(title);
  screen.print_line("Store" + print_item(block.store_number) + " poll result \"" + block.poll_result +
                    "\" next program \"" + block.next_program + "\"");
  screen.dump();
  return 0;
}

int run_rque(platform::Env& env, Block& block) {
  return run_program(env, [&] {
    // Exactly one "*" goes, so "**A" would become "*A". Without a store row, or with field 3
    // empty, nothing changes and the hand-off still follows.
    if (auto* row = block.store_row(); row && !(*row)[3].empty() && (*row)[3][0] == '*') (*row)[3].erase(0, 1);
    hand_off_program(env, block, block.next_program);
  });
}

// Must stay readable by parse_queue, which refuses unknown keys: a new key has to be added in
// both. The "#" heading is skipped there.
std::string format_queue(const QueueState& state) {
  std::string out = "# kv0dque job queue: the jobs run for each store in turn\nstores=";
  for (std::size_t i = 0; i < state.stores.size(); ++i) out += (i ? " " : "") + std::to_string(state.stores[i]);
  out += "\njobs=";
  for (std::size_t i = 0; i < state.jobs.size(); ++i) out += (i ? " " : "") + state.jobs[i];
  out += "\npoll_date=" + state.poll_date + "\nyear_text=" + state.year_text + "\nstep=" + std::to_string(state.step) +
         "\n";
  for (const auto& line : state.done) out += "done=" + line + "\n";
  return out;
}

QueueState parse_queue(const std::string& text) {
  QueueState state;
  std::istringstream in(text);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    // Blank and comment lines count too, so the number in an error message is the one an editor
    // shows.
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    // Only the first "=" splits the line, so "done=store 1 KV0PNCR3 poll_result=Y" keeps its
    // second "=" in the value.
    const auto eq = line.find('=');
    if (eq == std::string::npos) throw std::invalid_argument("line " + std::to_string(number) + ": no '='");
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    try {
      if (key == "stores") {
        for (const auto& w : words(value)) {
          const int store = std::stoi(w);
          if (store < 1 || store > 32) throw std::invalid_argument("store out of 1-32");
          state.stores.push_back(store);
        }
      } else if (key == "jobs") {
        state.jobs = words(value);
      } else if (key == "poll_date") {
        state.poll_date = value;
      } else if (key == "year_text") {
        state.year_text = value;
      } else if (key == "step") {
        state.step = std::stoi(value);
        // The step picks the store and the job by division: below 0 it
        // would pick outside both lists.
        if (state.step < 0) throw std::invalid_argument("step below 0");
      } else if (key == "done") {
        state.done.push_back(value);
      } else {
        throw std::invalid_argument("unknown key " + key);
      }
    } catch (const std::logic_error& e) {
      // std::stoi throws invalid_argument or out_of_range, both logic errors. Both leave here as
      // invalid_argument, the one type run_dque catches, with the line number in front.
      throw std::invalid_argument("line " + std::to_string(number) + ": " + e.what());
    }
  }
  return state;
}

int run_dque(platform::Env& env, Block& block) {
  auto text = env.fs->read_file(kQueueFile);
  if (!text) {
    platform::standard_error() << "kv0dque: no queue file " << kQueueFile << " (make one with kv0dque --init)\n";
    return 2;
  }
  QueueState state;
  try {
    state = parse_queue(*text);
  } catch (const std::invalid_argument& e) {
    platform::standard_error() << "kv0dque: " << kQueueFile << ": " << e.what() << "\n";
    return 2;
  }
  const int total = static_cast<int>(state.stores.size() * state.jobs.size());
  // The step was already advanced when the job went out, so the job now returning is step - 1.
  // With 2 stores and 4 jobs, step 5 gives last = 4: second store (4 / 4 = 1), first job (4 % 4 =
  // 0). The size check keeps a finished queue that is started again from adding another line.
  if (state.step > 0 && state.step <= total && static_cast<int>(state.done.size()) < state.step) {
    const int last = state.step - 1;
    state.done.push_back("store " + std::to_string(state.stores[last / state.jobs.size()]) + " " +
                         state.jobs[last % state.jobs.size()] + " poll_result=" + block.poll_result);
  }
  return run_program(env, [&] {
    auto& screen = *env.screen;
    screen.cls();
    // An empty store or job list makes total 0 and ends here, before the divisions by the number
    // of jobs. The code below relies on the hand-off not returning, since it would index past the
    // lists.
    if (state.step >= total) {
      env.fs->replace_file(kQueueFile, format_queue(state));
      screen.print_line("kv0dque: queue done");
      block.next_program = "KV0000";
      hand_off_program(env, block, "KV0000");
    }
    const int store = state.stores[state.step / state.jobs.size()];
    const std::string job = state.jobs[state.step % state.jobs.size()];
    ++state.step;
    // Saved before the hand-off, because the next run knows its place only from this file. The
    // done line added above is also written here.
    env.fs->replace_file(kQueueFile, format_queue(state));
    block.store_number = static_cast<Number>(store);
    block.poll_date = state.poll_date;
    block.year_text = state.year_text;
    // The conversion works on the day of the poll (month and day at
    // characters 4-7).
    if (state.poll_date.size() == 4) block.conversion_date = "DAY" + state.poll_date;
    block.next_program = "kv0dque";
    screen.print_line("kv0dque: store " + std::to_string(store) + " job " + job);
    hand_off_program(env, block, job);
  });
}

}  // namespace kv::tools
