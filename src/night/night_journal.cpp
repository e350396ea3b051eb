/*
 * Writes the night's events as lines of text and reads them back into the last state of each step.
 * step_line and figures_line give the part after the date and time, and read_line takes the same
 * words apart, so a change to one side needs the other. read_journal goes through the log from top
 * to bottom, so later lines replace earlier ones.
 */
#include "night/night_journal.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace kv::night {
namespace {

const char* event_word(StepEvent event) {
  switch (event) {
    case StepEvent::Started:
      return "started";
    case StepEvent::Done:
      return "done";
    case StepEvent::Failed:
      return "failed";
  }
  return "";
}

// Money and hours in cents, as the summary shows them: the figures are sums
// of single-precision fields, whose noise (2598.700043) means nothing.
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  // A small negative sum such as -0.001 prints as "-0.00"; the sign is dropped.
  return std::string(text) == "-0.00" ? "0.00" : text;
}

bool to_int(const std::string& s, int& out) {
  try {
    std::size_t used = 0;
    out = std::stoi(s, &used);
    // stoi stops at the first byte that is no digit, so "2x" would pass as 2 without the count of
    // used bytes.
    return used == s.size();
  } catch (const std::logic_error&) {
    return false;
  }
}

// "store N ..." from the third word of a line on (after the date and time).
void read_line(const std::string& line, JournalState& state) {
  std::istringstream in(line);
  std::string date, time, word, store_text;
  if (!(in >> date >> time >> word >> store_text)) return;
  if (word == "night" && store_text == "finished:") state.finished = true;
  if (word != "store") return;
  int store = 0;
  if (!to_int(store_text, store) || store < 1 || store > 32) return;
  std::string job;
  if (!(in >> job)) return;
  if (job == "figures") {
    StoreFigures f;
    std::string k1, k2, k3, k4, k5;
    // The five label words are read to step over them and are not compared, so the figures are
    // told apart by their order alone.
    if (in >> k1 >> f.net_sales >> k2 >> f.transactions >> k3 >> f.labour_hours >> k4 >> f.labour_cost >> k5 >>
        f.tables)
      state.figures[store] = f;
    return;
  }
  StepKey key{store, job, 0};
  std::string event;
  if (!(in >> event)) return;
  // step_line writes "call N" only for a call above 0, so a line without it keeps call 0 in its
  // key.
  if (event == "call") {
    std::string call;
    if (!(in >> call) || !to_int(call, key.call) || !(in >> event)) return;
  }
  std::string rest;
  std::getline(in, rest);
  if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
  StepRecord record;
  if (event == "started") {
    record.event = StepEvent::Started;
  } else if (event == "done") {
    record.event = StepEvent::Done;
  } else if (event == "failed:") {
    record.event = StepEvent::Failed;
  } else {
    return;
  }
  record.detail = rest;
  // A step started and later done ends up as Done; one left as Started had no readable end in the
  // log.
  state.steps[key] = record;
}

}  // namespace

std::string step_line(const StepKey& key, StepEvent event, const std::string& detail) {
  std::string out = "store " + std::to_string(key.store) + " " + key.job;
  if (key.call > 0) out += " call " + std::to_string(key.call);
  out += std::string(" ") + event_word(event);
  if (event == StepEvent::Failed) out += ":";
  if (!detail.empty()) out += " " + detail;
  return out;
}

std::string figures_line(int store, const StoreFigures& f) {
  return "store " + std::to_string(store) + " figures net " + number(f.net_sales) + " trans " +
         std::to_string(std::llround(f.transactions)) + " hours " + number(f.labour_hours) + " cost " +
         number(f.labour_cost) + " tables " + std::to_string(f.tables);
}

JournalState read_journal(const std::string& text) {
  JournalState state;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // A line is only taken once its line end is there.
    if (in.eof()) break;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    read_line(line, state);
  }
  return state;
}

}  // namespace kv::night
