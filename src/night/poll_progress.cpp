/*
 * Works out a poll's progress from three texts, keeping nothing between calls. The log yields the
 * tables to poll, the byte counts from headers and the tables received; these are joined table by
 * table, with the table index filling in sizes no header gave. The transcript then supplies the
 * current table and the counters.
 */
#include "night/poll_progress.h"

#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "storefiles/table_index.h"

namespace kv::night {
namespace {

// CR and LF each end a line, so a CRLF pair gives an empty piece, which is dropped. The views
// point into `text`, which must outlive them.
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
  // Stays -1 when no digit follows, so a label cut off before its number is not taken for a real
  // 0.
  long value = -1;
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i)
    value = (value < 0 ? 0 : value * 10) + (line[i] - '0');
  return value;
}

std::vector<long> numbers(std::string_view text) {
  std::istringstream in{std::string(text)};
  std::vector<long> out;
  for (std::string w; in >> w;) {
    try {
      std::size_t used = 0;
      const double v = std::stod(w, &used);
      // A word counts when stod uses all of it: "12" is kept, "12:" is dropped.
      if (used == w.size()) out.push_back(static_cast<long>(v));
    } catch (const std::logic_error&) {}
  }
  return out;
}

}  // namespace

PollProgress read_poll_progress(std::string_view comm_log, std::string_view transcript, std::string_view table_index) {
  PollProgress p;
  std::set<long> to_poll;
  std::map<long, long> bytes;  // table -> byte count of its header
  std::set<long> received;
  // A store's first call reads every table's header to build its table
  // index: the headers follow "Tables to poll:" on its line and the ones
  // after it, and the list comes after them, on a line of numbers alone.
  bool list_to_come = false;
  for (auto line : lines_of(comm_log)) {
    if (const auto at = line.find("Tables to poll:"); at != std::string_view::npos) {
      line.remove_prefix(at + 15);
      if (line.find("Header Received:") == std::string_view::npos) {
        for (long t : numbers(line)) to_poll.insert(t);
        continue;
      }
      // The numbers on this line belong to a header, so the list is awaited on a later line.
      list_to_come = true;
    } else if (list_to_come && line.find_first_not_of(" 0123456789") == std::string_view::npos) {
      for (long t : numbers(line)) to_poll.insert(t);
      list_to_come = false;
      continue;
    }
    if (line.find("Header Received:") != std::string_view::npos) {
      const auto colon = line.rfind(" : ");
      const long table = number_after(line, "Header Received:");
      if (colon == std::string_view::npos || table < 0) continue;
      const auto fields = numbers(line.substr(colon + 3));
      // The seventh field is the byte count. A line cut before it has fewer fields and is passed
      // over, which leaves the size to the index.
      if (fields.size() == 7) bytes[table] = fields[6];
    } else if (const long t = number_after(line, "Table Received:"); t >= 0) {
      received.insert(t);
    } else if (const long skipped = number_after(line, "Skipping Table"); skipped >= 0) {
      to_poll.erase(skipped);  // already polled, or empty: nothing to come
    }
  }
  p.sizes_known = !to_poll.empty();
  for (long t : to_poll) {
    long b = 0;
    if (bytes.count(t)) {
      // A header read in this call wins over the index record.
      b = bytes[t];
    } else if (const std::size_t at = static_cast<std::size_t>(t) * storefiles::kIndexRecordLength;
               t >= 0 && at + storefiles::kIndexRecordLength <= table_index.size() &&
               storefiles::well_formed_index_record(table_index.data() + at)) {
      // Records have a fixed length and stand at their table's number: table 3 starts at 3 *
      // kIndexRecordLength. Bounds and form are checked before parsing.
      b = static_cast<long>(storefiles::parse_index_record(table_index.data() + at).byte_count);
    } else {
      // One table without a size makes the total too low, so the flag drops for the whole poll.
      p.sizes_known = false;
    }
    p.bytes_total += b;
    if (received.count(t)) p.bytes_received += b;
  }
  // Later lines overwrite earlier ones, so the newest values remain.
  for (auto line : lines_of(transcript)) {
    if (const long t = number_after(line, "Current file:"); t >= 0) p.table = static_cast<int>(t);
    if (const long b = number_after(line, "Blocks:"); b >= 0) p.blocks = static_cast<int>(b);
    if (const long n = number_after(line, "NAKs:"); n >= 0) p.naks = static_cast<int>(n);
  }
  return p;
}

}  // namespace kv::night
