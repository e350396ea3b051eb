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
//   pos 3 212 2611.2 1,11 GROSS 1       POS record, count, amount, fields posted into, name
//   check 1 - 2598.7 NET SALES          a field of the over/short sum, its sign, value, name
//   calendar-span 1 1                   the day's period and week numbers
//   lastweek 19871228                   the same weekday a week before
//   span week 5123.4 410 480 60 2       day/lastweek/week/period/year: net, transactions,
//                                       labour cost, hours ("-": no field named so), days
//   pday 19880104 2598.7 -              a day of the period: net sales, labour cost
//   job 10 6.25 40.63                   job code, hours, cost
//   employee 7 4 28.19 LEE              employee number, hours, cost, name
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
