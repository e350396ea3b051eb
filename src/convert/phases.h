// The phases of a conversion run, in the order the driver runs them:
// payroll (only with the labour option "Y"), hourly, counters, inventory,
// sales items. Each reads its register tables and updates its store files.
#pragma once

#include <string>

#include "convert/convert_run.h"

namespace kv::convert {

void run_payroll_phase(ConvertRun& run);
void run_hourly_phase(ConvertRun& run);
void run_counter_phase(ConvertRun& run);
void run_inventory_phase(ConvertRun& run);
void run_sales_item_phase(ConvertRun& run);

// The payroll key of an employee: the digits of the register's 10-character
// employee number field in their order, zeros in front up to 10, then the
// first 9 characters.
std::string employee_number_text(const std::string& field);

}  // namespace kv::convert
