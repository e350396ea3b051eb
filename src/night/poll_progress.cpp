#include "night/poll_progress.h"

#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace kv::night {
namespace {

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    const auto end = text.find_first_of("\r\n");
    if (end != 0) out.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return out;
}

// The number after `label` in `line`, or -1.
long number_after(std::string_view line, std::string_view label) {
  const auto at = line.find(label);
  if (at == std::string_view::npos) return -1;
  std::size_t i = at + label.size();
  while (i < line.size() && line[i] == ' ') ++i;
  long value = -1;
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) value = (value < 0 ? 0 : value * 10) + (line[i] - '0');
  return value;
}

std::vector<long> numbers(std::string_view text) {
  std::istringstream in{std::string(text)};
  std::vector<long> out;
  for (std::string w; in >> w;) {
    try {
      std::size_t used = 0;
      const double v = std::stod(w, &used);
      if (used == w.size()) out.push_back(static_cast<long>(v));
    } catch (const std::logic_error&) {
    }
  }
  return out;
}

}  // namespace

PollProgress read_poll_progress(std::string_view comm_log, std::string_view transcript) {
  PollProgress p;
  std::set<long> to_poll;
  std::map<long, long> bytes;  // table -> byte count of its header
  std::set<long> received;
  for (auto line : lines_of(comm_log)) {
    if (const auto at = line.find("Tables to poll:"); at != std::string_view::npos) {
      for (long t : numbers(line.substr(at + 15))) to_poll.insert(t);
    } else if (line.find("Header Received:") != std::string_view::npos) {
      const auto colon = line.rfind(" : ");
      const long table = number_after(line, "Header Received:");
      if (colon == std::string_view::npos || table < 0) continue;
      const auto fields = numbers(line.substr(colon + 3));
      if (fields.size() == 7) bytes[table] = fields[6];
      p.headers_read = true;
    } else if (const long t = number_after(line, "Table Received:"); t >= 0) {
      received.insert(t);
    } else if (const long skipped = number_after(line, "Skipping Table"); skipped >= 0) {
      to_poll.erase(skipped);  // already polled, or empty: nothing to come
    }
  }
  for (long t : to_poll) {
    const long b = bytes.count(t) ? bytes[t] : 0;
    p.bytes_total += b;
    if (received.count(t)) p.bytes_received += b;
  }
  for (auto line : lines_of(transcript)) {
    if (const long t = number_after(line, "Current file:"); t >= 0) p.table = static_cast<int>(t);
    if (const long b = number_after(line, "Blocks:"); b >= 0) p.blocks = static_cast<int>(b);
    if (const long n = number_after(line, "NAKs:"); n >= 0) p.naks = static_cast<int>(n);
  }
  return p;
}

}  // namespace kv::night
