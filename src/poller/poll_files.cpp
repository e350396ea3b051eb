/*
 * Turns the hex text of a header reply into the numbers of a table index record, and those numbers
 * into the record's text. Both steps keep no state, so the fields can be built or checked apart
 * from any file.
 */
#include "poller/poll_files.h"

#include <cctype>
#include <cstdint>

#include "base/numeric.h"
#include "storefiles/table_index.h"
#include "wire/framing.h"

namespace kv::poller {

namespace {

// Hex character positions `first`-`last` (from 1) of the header data; what
// lies beyond its end is missing.
int header_hex(std::string_view data, std::size_t first, std::size_t last) {
  // Without this test substr() would throw on a short header. Data that ends inside a field still
  // gives its leading digits: positions 19-22 of a 20-character header yield two.
  if (data.size() < first) return 0;
  return wire::hex_value(data.substr(first - 1, last - first + 1));
}

}  // namespace

IndexFields fields_from_header(std::string_view data) {
  IndexFields f;
  f.table = header_hex(data, 3, 4);
  f.record_count = header_hex(data, 5, 8);
  f.group1 = header_hex(data, 9, 10);
  f.group2 = header_hex(data, 11, 12);
  f.value5 = header_hex(data, 13, 14);
  f.record_length = header_hex(data, 17, 18);
  // Four hex digits reach at most 65535, which the float conversion in index_record_text() holds
  // exactly.
  f.byte_count = header_hex(data, 19, 22);
  return f;
}

std::string index_record_text(const IndexFields& f) {
  return storefiles::format_index_record({static_cast<float>(f.table), static_cast<float>(f.record_count),
                                          static_cast<float>(f.group1), static_cast<float>(f.group2),
                                          static_cast<float>(f.value5), static_cast<float>(f.record_length),
                                          static_cast<float>(f.byte_count)});
}

}  // namespace kv::poller
