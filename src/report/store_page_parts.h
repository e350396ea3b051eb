// The sections of a store's page beyond its hours: the register's totals
// and what over/short checks, the day in its week, period and year,
// labour by job code and employee, and the items set against net sales.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "report/day_report.h"
#include "report/day_totals.h"

namespace kv::night {

std::string money(double value);
std::string money(std::optional<double> value);
std::string percent(std::optional<double> value);
// The change from `before` to `now` in percent; none without a base.
std::optional<double> change_percent(std::optional<double> now, std::optional<double> before);
// The days the night closed before the trading day with nothing posted
// (MM-DD-YYYY as the night keeps them), as the pages name a day:
// "Friday 1988-01-01, Saturday 1988-01-02".
std::string no_poll_days_text(const std::vector<std::string>& days);

std::string register_totals_section(const KeptDay& day);
std::string context_section(const KeptDay& day);
std::string labour_section(const KeptDay& day);
std::string items_section(const KeptDay& day, const DayTotals& totals);

}  // namespace kv::night
