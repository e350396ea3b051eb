#include "register_fields_entry.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/run_error.h"
#include "convert/inventory_item.h"
#include "convert/register_fields.h"
#include "fuzz_input.h"

namespace kv::fuzz {

int run_register_fields_input(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  const int record_chars = 2 * (in.byte() % 64);
  const int first = in.byte() % 130;
  const int last = in.byte() % 130;
  const std::string text = in.rest();

  const std::string name = convert::decode_name(text);
  if (name.size() > (text.size() + 1) / 2) std::abort();
  if (!(convert::decimal_value(text) >= 0)) std::abort();
  const double hex = convert::hex_value(text);
  if (!std::isfinite(hex) || hex < -32768) std::abort();

  const std::vector<std::string> units = {"EA", "CS", "LB"};
  // A few records: each one is read like every other.
  constexpr std::size_t kRecords = 8;
  for (std::size_t at = 0; record_chars > 0 && at < text.size() && at < kRecords * record_chars; at += record_chars) {
    const convert::TableRecord record(std::string_view(text).substr(at, record_chars));
    const std::string field = record.chars(first, last);
    if (last >= first && field.size() != static_cast<std::size_t>(last - first + 1)) std::abort();
    record.digits(first, last);
    record.hex(first, last);
    record.name(first, last);
    if (at > 0) continue;  // the item report (pictures) for the first record only: it is slow
    try {
      const convert::InventoryItem item = convert::read_inventory_item(record, 1, units);
      convert::item_screen_line(item, record);
      convert::item_report_lines(item);
    } catch (const RunError&) {
      // An overflow abandons the statement in the phase: a normal outcome.
    }
  }
  return 0;
}

}  // namespace kv::fuzz
