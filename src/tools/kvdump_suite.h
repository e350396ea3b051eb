// Every kind of store file kvdump knows.
#pragma once

#include "tools/kvdump.h"

namespace kv::tools {

DumpRegistry suite_dumps();

}  // namespace kv::tools
