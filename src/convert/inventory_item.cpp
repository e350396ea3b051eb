/*
 * Turns one item record into scaled quantities and formats them for the report and the screen. The
 * two conversion factors are read first, because the counts are divided by the second, and the
 * movements, usage and waste by the first. The screen line shows raw fields of the record beside
 * the decoded name, while the report shows the converted values.
 */
#include "convert/inventory_item.h"

#include <cstdio>

#include "base/compiled_picture.h"
#include "base/number_style.h"
#include "base/numeric.h"

namespace kv::convert {
namespace {

// Both factors are used as divisors, so a 0 becomes 1 and leaves the quantity unscaled.
float factor(double value) { return value == 0 ? 1.0f : static_cast<float>(value); }

float sign_of(const TableRecord& record, int position) { return record.at(position) == 'D' ? -1.0f : 1.0f; }

}  // namespace

std::string unit_name(const std::vector<std::string>& names, double k) {
  // k may have a fraction, which is dropped after the range test: 2.5 gives name 2.
  if (k >= 1 && k <= static_cast<double>(names.size())) return names[static_cast<std::size_t>(k) - 1];
  return " ";
}

InventoryItem read_inventory_item(const TableRecord& record, int number, const std::vector<std::string>& units) {
  InventoryItem item;
  item.number = number;
  item.name = record.name(11, 40);
  item.price = static_cast<float>(record.digits(41, 46)) / 100.0f;
  item.f1 = factor(record.hex(51, 52));
  item.f2 = factor(record.hex(53, 56));
  // A raw count of 240 with a second factor of 24 becomes 10.
  item.ending = static_cast<float>(record.hex(57, 62)) / item.f2;
  item.beginning = static_cast<float>(record.hex(63, 68)) / item.f2;
  const auto movement = static_cast<float>(record.digits(69, 74));
  // One field holds both kinds of movement, so either received or adjustment stays 0. Without the
  // 'B' a movement of 12 with a first factor of 4 becomes an adjustment of -3.
  if (record.at(74) == 'B') {
    item.received = movement / item.f1;
  } else {
    item.adjustment = -movement / item.f1;
  }
  // Usage carries four implied decimals: 25000 with a first factor of 2 gives 1.25. Finished waste
  // carries two and waste none.
  item.usage = static_cast<float>(record.digits(75, 84)) / (item.f1 * 10000.0f);
  item.fin_waste = sign_of(record, 90) * static_cast<float>(record.digits(85, 89)) / (item.f1 * 100.0f);
  item.waste = sign_of(record, 96) * static_cast<float>(record.digits(91, 95)) / item.f1;
  const double unit3_index = record.hex(97, 98);
  item.unit2_index = whole_within(record.hex(99, 100), -32768, 32767);
  item.unit2 = unit_name(units, item.unit2_index);
  item.unit1 = unit_name(units, record.hex(101, 102));
  // A third unit without a valid index takes the name of the second unit, which may itself be a
  // blank.
  item.unit3 =
      unit3_index >= 1 && unit3_index <= static_cast<double>(units.size()) ? unit_name(units, unit3_index) : item.unit2;
  return item;
}

// The adjustment has no line of its own, so an item with an adjustment shows 0 received.
std::vector<std::string> item_report_lines(const InventoryItem& item) {
  // The same six pictures for each of up to 999 items: read once.
  static const CompiledPicture beginning(" Beginning ####.##");
  static const CompiledPicture ending(" Ending    ####.##");
  static const CompiledPicture received(" Received  ####.##");
  static const CompiledPicture usage(" Usage     ####.##");
  static const CompiledPicture waste(" Waste     ####.##");
  static const CompiledPicture fin_waste(" FinWaste  ####.##");
  std::vector<std::string> lines;
  lines.reserve(9);
  std::string& first = lines.emplace_back(print_item(static_cast<float>(item.number)));
  first += ' ';
  first += item.name;
  first += " Price ";
  first += print_item(item.price);
  first += ' ';
  first += print_item(item.f2);
  first += ' ';
  first += item.unit1;
  first += " to a ";
  first += item.unit2;
  std::string& second = lines.emplace_back("  ");
  second += print_item(item.f1);
  second += ' ';
  second += item.unit2;
  second += " to a ";
  second += item.unit3;
  lines.push_back(beginning.format(item.beginning));
  lines.push_back(ending.format(item.ending));
  lines.push_back(received.format(item.received));
  lines.push_back(usage.format(item.usage));
  lines.push_back(waste.format(item.waste));
  lines.push_back(fin_waste.format(item.fin_waste));
  lines.emplace_back();
  return lines;
}

std::string item_screen_line(const InventoryItem& item, const TableRecord& record) {
  char hex[16];
  // The number is shown in upper-case hexadecimal without leading zeros: 31 gives 1F.
  std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(item.number));
  return print_item(static_cast<float>(item.number)) + hex + " " + item.name + " " + record.chars(41, 46) + " " +
         record.chars(57, 68) + " " + record.chars(69, 74);
}

}  // namespace kv::convert
