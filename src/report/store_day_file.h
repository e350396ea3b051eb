// A store's day as the night keeps it until the morning (store-NN.day in
// the night's directory): taken after the posting, before the close resets
// the day's figures, so that the pages show the day the store had. Text, a
// line per figure:
//
//   hour 13 412.5 37 4.5 38.25          hour, net sales, transactions, labour hours, cost
//   item 7 1234.002 12 30.6 CHEESEBURGER record, PLU, quantity, amount, name
//   calendar 19880105
//   fin 1 2598.7 NET SALES
//   plu 4711 BURGER%09SPECIAL 2.5 1    parts escaped, separated by spaces
//   inventory INVT 3 ...                a line of the inventory report
//
// Names run to the end of the line; % and control bytes are written %XX.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "report/day_report.h"

namespace kv::night {

std::string format_kept_day(const KeptDay& day);
// nullopt for a text that is not such a file (a line cut short by a crash
// included): the day is then read again or shown as not kept.
std::optional<KeptDay> parse_kept_day(std::string_view text);

}  // namespace kv::night
