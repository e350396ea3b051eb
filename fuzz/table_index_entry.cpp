/*
 * Holds the index checks to what they promise. The input is cut into records, each is parsed, and
 * the values of a well-formed one must be whole numbers within range. A record that is not well
 * formed may overflow or hold odd values, but never NaN.
 */
#include "table_index_entry.h"

#include <cmath>
#include <string>

#include "base/run_error.h"
#include "fuzz_check.h"
#include "storefiles/table_index.h"

namespace kv::fuzz {
namespace {

// NaN and infinity fail, and so does 12.5, as trunc gives 12.
bool whole(float value, float most) {
  return std::isfinite(value) && value == std::trunc(value) && std::fabs(value) <= most;
}

void check_record(const char* record) {
  storefiles::TableEntry e;
  try {
    e = storefiles::parse_index_record(record);
  } catch (const RunError& error) {
    // A value beyond every double is overflow, for the job's trap.
    require(error.number() == kOverflow, "an index record raises only overflow");
    require(!storefiles::well_formed_index_record(record), "a well-formed record parses");
    return;
  }
  for (float v : {e.table, e.record_count, e.group1, e.group2, e.value5, e.record_length, e.byte_count})
    require(!std::isnan(v), "index values are numbers");
  if (!storefiles::well_formed_index_record(record)) return;
  for (float v : {e.table, e.record_count, e.group1, e.group2, e.value5, e.record_length})
    require(whole(v, 999999), "a trusted record holds whole numbers of its width");
  // The range is lopsided: -32768 passes, 32768 does not.
  require(whole(e.byte_count, 32768) && e.byte_count <= 32767, "a trusted byte count fits 16 bits");
  // As the poller uses it.
  const int length = static_cast<int>(e.byte_count) - 20;
  (void)length;
}

}  // namespace

int run_table_index_input(const std::uint8_t* data, std::size_t size) {
  const std::string content(reinterpret_cast<const char*>(data), size);
  const bool complete = storefiles::index_complete(content);
  // One-way: a file long enough may still be incomplete.
  require(!complete || size >= storefiles::kIndexRecords * storefiles::kIndexRecordLength, "complete means 81 records");
  for (std::size_t at = 0; at < size; at += storefiles::kIndexRecordLength) {
    std::string record = content.substr(at, storefiles::kIndexRecordLength);
    // Pads a short last record with zero bytes, so the parser has a full record to read.
    record.resize(storefiles::kIndexRecordLength, '\0');
    check_record(record.data());
  }
  return 0;
}

}  // namespace kv::fuzz
