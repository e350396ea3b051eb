// One item record of register table 31 (102 characters), the values the
// inventory phase takes from it, and its item report.
#pragma once

#include <string>
#include <vector>

#include "convert/register_fields.h"

namespace kv::convert {

struct InventoryItem {
  int number = 0;  // the record number: the item's inventory number
  std::string name;
  float price = 0;
  float f1 = 1;  // first conversion factor (0 read as 1)
  float f2 = 1;  // second conversion factor (0 read as 1)
  float ending = 0;
  float beginning = 0;
  float received = 0;
  float adjustment = 0;
  float usage = 0;
  float fin_waste = 0;
  float waste = 0;
  int unit2_index = 0;
  std::string unit1, unit2, unit3;
};

// The unit name of index k: name k when 1 <= k <= the number of names,
// otherwise a blank.
std::string unit_name(const std::vector<std::string>& names, double k);

InventoryItem read_inventory_item(const TableRecord& record, int number, const std::vector<std::string>& units);

// The eight report lines of the item, then an empty line.
std::vector<std::string> item_report_lines(const InventoryItem& item);

// The screen line of an item: number, number in hexadecimal, name and the
// raw price, count and quantity fields.
std::string item_screen_line(const InventoryItem& item, const TableRecord& record);

}  // namespace kv::convert
