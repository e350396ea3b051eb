#include "convert/inventory_item.h"

#include <cstdio>

#include "base/number_style.h"
#include "base/numeric.h"
#include "base/picture.h"

namespace kv::convert {
namespace {

float factor(double value) { return value == 0 ? 1.0f : static_cast<float>(value); }

float sign_of(const TableRecord& record, int position) { return record.at(position) == 'D' ? -1.0f : 1.0f; }

}  // namespace

std::string unit_name(const std::vector<std::string>& names, double k) {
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
  item.ending = static_cast<float>(record.hex(57, 62)) / item.f2;
  item.beginning = static_cast<float>(record.hex(63, 68)) / item.f2;
  const auto movement = static_cast<float>(record.digits(69, 74));
  if (record.at(74) == 'B') {
    item.received = movement / item.f1;
  } else {
    item.adjustment = -movement / item.f1;
  }
  item.usage = static_cast<float>(record.digits(75, 84)) / (item.f1 * 10000.0f);
  item.fin_waste = sign_of(record, 90) * static_cast<float>(record.digits(85, 89)) / (item.f1 * 100.0f);
  item.waste = sign_of(record, 96) * static_cast<float>(record.digits(91, 95)) / item.f1;
  const double unit3_index = record.hex(97, 98);
  item.unit2_index = whole_within(record.hex(99, 100), -32768, 32767);
  item.unit2 = unit_name(units, item.unit2_index);
  item.unit1 = unit_name(units, record.hex(101, 102));
  item.unit3 =
      unit3_index >= 1 && unit3_index <= static_cast<double>(units.size()) ? unit_name(units, unit3_index) : item.unit2;
  return item;
}

std::vector<std::string> item_report_lines(const InventoryItem& item) {
  return {
      print_item(static_cast<float>(item.number)) + " " + item.name + " Price " + print_item(item.price) + " " +
          print_item(item.f2) + " " + item.unit1 + " to a " + item.unit2,
      "  " + print_item(item.f1) + " " + item.unit2 + " to a " + item.unit3,
      format_picture(" Beginning ####.##", {item.beginning}),
      format_picture(" Ending    ####.##", {item.ending}),
      format_picture(" Received  ####.##", {item.received}),
      format_picture(" Usage     ####.##", {item.usage}),
      format_picture(" Waste     ####.##", {item.waste}),
      format_picture(" FinWaste  ####.##", {item.fin_waste}),
      "",
  };
}

std::string item_screen_line(const InventoryItem& item, const TableRecord& record) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(item.number));
  return print_item(static_cast<float>(item.number)) + hex + " " + item.name + " " + record.chars(41, 46) + " " +
         record.chars(57, 68) + " " + record.chars(69, 74);
}

}  // namespace kv::convert
