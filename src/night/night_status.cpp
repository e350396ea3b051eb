/*
 * Tells how a night stands from what it left on disk, without taking part in it. The newest night
 * is found by its directory name, a running one by a held lock whose note names the same
 * directory, and the text for the person asking by reading the state log from start to end.
 * Whether the night runs is passed in to the text, since a log alone cannot tell a running night
 * from one that broke off.
 */
#include "night/night_status.h"

#include <map>
#include <sstream>
#include <vector>

#include "night/installation_lock.h"
#include "night/night_supervisor.h"
#include "platform/files/file_kind.h"
#include "platform/files/locked_files.h"

namespace kv::night {
namespace {

// Eight digits are enough; whether they make a real date is not checked.
bool dated(const std::string& name) {
  if (name.size() != 8) return false;
  for (char c : name)
    if (c < '0' || c > '9') return false;
  return true;
}

// "1988-01-04 23:30:00.000 store 3 KV0DNCR3 done" -> store 3, "KV0DNCR3 done".
bool store_event(const std::string& line, int& store, std::string& event) {
  // Both outputs may be written even when the result is false, so use them only on true. "figures"
  // lines are turned down: they would hide the last step the store reached.
  std::istringstream in(line);
  std::string date, time, word;
  if (!(in >> date >> time >> word) || word != "store" || !(in >> store)) return false;
  std::getline(in, event);
  if (!event.empty() && event[0] == ' ') event.erase(0, 1);
  return event.rfind("figures ", 0) != 0;
}

}  // namespace

// Takes the last dated name with a state log, so it relies on directory_names giving names in
// ascending order. Empty when there is no such night.
std::string last_night_date(const std::string& night_dir) {
  std::string dir = night_dir;
  if (dir.empty() || dir.back() != '/') dir += '/';
  std::string last;
  for (const auto& name : platform::directory_names(dir))
    if (dated(name) && platform::file_kind(dir + name + "/state.log") == platform::FileKind::Regular) last = name;
  return last;
}

bool night_running(platform::FileSystem& fs, const std::vector<std::string>& lock_paths,
                   const std::string& night_directory) {
  const std::string me = absolute_night_dir(night_directory);
  for (const auto& path : lock_paths) {
    if (platform::file_kind(path) != platform::FileKind::Regular) continue;
    // Held for an instant only: the same night started meanwhile waits for it.
    if (platform::take_lock(path, 0)) continue;
    // Somebody holds the lock, but perhaps for another night: only a note with this night's
    // absolute directory counts, and a held lock without a readable note does not.
    const auto note = fs.read_file(path + ".who", platform::PathMode::Exact);
    const auto holder = note ? parse_holder(*note) : std::nullopt;
    if (holder && holder->night == me) return true;
  }
  return false;
}

// `config.jobs` must not be empty, and the poll date needs its four digits. Stores are listed in
// the order the log first names them.
std::string night_status_text(const std::string& journal, const NightConfig& config, bool running) {
  std::vector<int> order;
  const std::string& last_job = config.jobs.back();
  std::map<int, std::string> last;
  // Through the last job stays so: a finished store called again in the
  // morning is only polled.
  std::map<int, bool> through;
  std::string first_stamp, last_stamp, ended;
  std::istringstream in(journal);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A stamp is 23 characters and a blank follows, so the text starts at 24; shorter lines carry
    // no event.
    if (line.size() < 24) continue;
    if (first_stamp.empty()) first_stamp = line.substr(0, 23);
    last_stamp = line.substr(0, 23);
    const std::string text = line.substr(24);
    if (text.rfind("night started", 0) == 0) {
      // A night that goes on writes to the same log, so a new start cancels an earlier "night
      // finished".
      ended.clear();
      std::istringstream words(text.substr(text.find(':') + 1));
      std::string w;
      words >> w;  // "stores"
      for (int store; words >> store;) {
        bool known = false;
        for (int s : order) known = known || s == store;
        if (!known) order.push_back(store);
      }
      continue;
    }
    if (text.rfind("night finished", 0) == 0) ended = text;
    int store = 0;
    std::string event;
    if (store_event(line, store, event)) {
      // Keeps the time without the date: "23:30:00.000 KV0DNCR3 done".
      last[store] = line.substr(11, 12) + " " + event;
      if (event.rfind(last_job + " done", 0) == 0) through[store] = true;
      // A store the start line did not name still gets its row.
      bool known = false;
      for (int s : order) known = known || s == store;
      if (!known) order.push_back(store);
    }
  }
  int done = 0;
  std::string rows;
  for (int store : order) {
    const auto it = last.find(store);
    const std::string event = it == last.end() ? "" : it->second;
    const bool finished = through.count(store) > 0;
    done += finished ? 1 : 0;
    // While the night runs a store is where its last event left it; once
    // the night has ended, a store short of the last job did not finish.
    const char* where = finished ? "finished, " : running ? "at " : "not finished, ";
    rows += "  store " + std::to_string(store) + ": " + (event.empty() ? "not started yet" : where + event) + "\n";
  }
  // A held lock outweighs an end in the log. "night finished" is 14 characters and the two after
  // it are skipped as well; the line must have at least 16, or substr throws.
  std::string state = running ? "running" : !ended.empty() ? "finished (" + ended.substr(16) + ")" : "stopped";
  std::string out = "Night of " + config.poll_date.substr(0, 2) + "-" + config.poll_date.substr(2, 2) + "-" +
                    config.year_text + " (" + night_directory(config) + "state.log): " + state + "\n";
  out += "started " + first_stamp + ", last event " + last_stamp + "\n";
  out += std::to_string(done) + " of " + std::to_string(order.size()) + (order.size() == 1 ? " store" : " stores") +
         " through " + last_job + "\n" + rows;
  if (!running && ended.empty())
    out += "It stopped part way: the same command without --status goes on where it stopped.\n";
  return out;
}

}  // namespace kv::night
