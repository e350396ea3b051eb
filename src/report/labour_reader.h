// The day's labour by job code and by employee: the time of each employee
// on each of up to three job codes as the register handed it over (its
// employee table, the day the conversion added into the payroll file), at
// the hourly rates the payroll file holds for the employee.
#pragma once

#include <string>

#include "report/day_report.h"
#include "report/held_store_files.h"

namespace kv::night {

void read_labour(HeldStoreFiles& files, KeptDay& day);

}  // namespace kv::night
