/*
 * Stores the input in a memory file system and runs the one reader that the selector picks. The
 * layout, definition and instruction helpers also write or encode what they read, to see that it
 * survives the round trip. Run errors expected at a single step are absorbed there by
 * tolerate_run_errors; one that escapes a helper reaches the outer catch, which accepts only two
 * error numbers.
 */
#include "store_files_entry.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "base/run_error.h"
#include "fuzz_input.h"
#include "storefiles/definition_file.h"
#include "storefiles/instruction_file.h"
#include "storefiles/pos_file.h"
#include "storefiles/possub.h"
#include "storefiles/store_file.h"
#include "storefiles/table_index.h"
#include "storefiles/whole_file.h"
#include "support/memory_file_system.h"

namespace kv::fuzz {
namespace {

using platform::PathMode;
// Bounds the record-by-record loops, so that a large input stays cheap.
constexpr std::int64_t kRecordsLooked = 8;

// Swallows RunError only; an abort or another kind of exception still ends the run.
template <class F>
void tolerate_run_errors(F&& read) {
  try {
    read();
  } catch (const RunError&) {
    // Overflow, a type mismatch and their kin go to a job's trap.
  }
}

// Reads each record, sets its fields to their own values by type, then writes it and reads it
// again. Record numbers start at 1.
void layout_file(testing::MemoryFileSystem& fs, int file_number) {
  storefiles::StoreFile file = storefiles::select_store_file(fs, file_number, "d/", "005");
  const auto& layout = file.layout();
  const std::int64_t records = std::min(file.record_count(), kRecordsLooked);
  for (std::int64_t r = 1; r <= records; ++r) {
    file.read(r);
    const std::string before = file.record();
    // Goes one past the last field number, so field, slice and type are tried there too.
    for (int f = 0; f <= storefiles::kLastFieldNumber + 1; ++f) {
      const storefiles::FieldBytes bytes = file.field(f);
      if (bytes.bytes.size() != layout.slice(f).length) std::abort();
      switch (layout.type(f)) {
        case storefiles::FieldType::Text:
        case storefiles::FieldType::NumberText:
          file.set_text(f, file.text(f));
          break;
        case storefiles::FieldType::None:
          break;  // a type mismatch (error 13): once below
        default:
          // Reading or storing a number may raise a run error; it costs this field only, and the
          // loop goes on.
          tolerate_run_errors([&] { file.set_number(f, file.number(f)); });
          break;
      }
    }
    tolerate_run_errors([&] { file.text(storefiles::kLastFieldNumber + 1); });
    file.write(r);
    file.read(r);
    // Only the length must survive; the bytes are not compared.
    if (file.record().size() != before.size()) std::abort();
  }
  tolerate_run_errors([&] { storefiles::field_of_every_record(fs, "d/F.005", layout, 2, 999); });
}

void definitions(testing::MemoryFileSystem& fs) {
  storefiles::DefinitionFile file(fs, "d/F.005");
  const std::int64_t records = std::min(file.record_count(), kRecordsLooked);
  for (std::int64_t r = 1; r <= records; ++r) {
    const storefiles::FieldDefinition d = file.read(r);
    char record[storefiles::kDefinitionRecordLength];
    storefiles::encode_definition(d, record);
    // NaN never equals itself, so a definition whose percentage is NaN is exempt from the
    // comparison.
    if (!(storefiles::decode_definition(record) == d) && d.percentage == d.percentage) std::abort();
  }
}

void instructions(testing::MemoryFileSystem& fs) {
  storefiles::InstructionFile file(fs, "d/F.005");
  const std::int64_t records = std::min(file.record_count(), kRecordsLooked);
  for (std::int64_t r = 1; r <= records; ++r) {
    const storefiles::Instruction i = file.read(r);
    char record[storefiles::kInstructionRecordLength];
    storefiles::encode_instruction(i, record);
    // No exemption here: each instruction read must come back equal after encoding.
    if (!(storefiles::decode_instruction(record) == i)) std::abort();
  }
  tolerate_run_errors([&] { file.lookup_table(); });
}

void table_index(testing::MemoryFileSystem& fs, const std::string& bytes) {
  // Steps through whole records only; a shorter tail is left out of this loop.
  for (std::size_t at = 0; at + storefiles::kIndexRecordLength <= bytes.size(); at += storefiles::kIndexRecordLength) {
    const storefiles::TableEntry e = storefiles::parse_index_record(bytes.data() + at);
    for (float v : {e.table, e.record_count, e.group1, e.group2, e.value5, e.record_length, e.byte_count}) {
      // Written as a negated range so that NaN, which fails both comparisons, aborts as well.
      if (!(v >= -32768 && v <= 32767)) std::abort();
    }
  }
  storefiles::index_problem(fs, "d/F.005");
}

void pos_totals(testing::MemoryFileSystem& fs, const std::string& bytes) {
  for (std::size_t at = 0; at + storefiles::kPosRecordLength <= bytes.size(); at += storefiles::kPosRecordLength) {
    storefiles::decode_pos_record(bytes.data() + at);
  }
  // PosTotals is given a directory and a suffix, not a path, so the bytes are stored again under
  // the POS file's own name.
  fs.set("d/KVDPOS.005", bytes);
  storefiles::PosTotals totals(fs, "d/", "005");
  std::string name = "Transaction Counter 1", mode = "A";
  float count = 1;
  double amount = 2;
  tolerate_run_errors([&] { totals.possub(name, count, amount, mode); });
}

}  // namespace

int run_store_files_input(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  const int selector = in.byte() % 8;
  const std::string bytes = in.rest();
  testing::MemoryFileSystem fs;
  fs.set("d/F.005", bytes);
  try {
    switch (selector) {
      case 0:
      case 1:
      case 2:
      case 3: {
        // The order matters: selector 0 stores KVDINVT and opens file number 1, selector 3 stores
        // KVDHOUR and opens number 4.
        static const char* const kStems[] = {"KVDINVT", "KVDPAY", "KVDITEM", "KVDHOUR"};
        fs.set(std::string("d/") + kStems[selector] + ".005", bytes);
        fs.set("d/F.005", bytes);
        layout_file(fs, selector + 1);
        break;
      }
      case 4:
        definitions(fs);
        break;
      case 5:
        instructions(fs);
        break;
      case 6:
        table_index(fs, bytes);
        break;
      default:
        pos_totals(fs, bytes);
        break;
    }
  } catch (const RunError& e) {
    // A file beyond a capacity is refused with error 9 (or 7): expected.
    if (e.number() != kSubscriptOutOfRange && e.number() != kOutOfMemory) std::abort();
  }
  return 0;
}

}  // namespace kv::fuzz
