/*
 * Builds the full registry by starting from the standard views and letting each group of views add
 * its own; a new group needs its call here.
 */
#include "tools/kvdump_suite.h"

#include "tools/kvdump_close.h"
#include "tools/kvdump_convert.h"
#include "tools/kvdump_door.h"
#include "tools/kvdump_finpost.h"
#include "tools/kvdump_internal.h"

namespace kv::tools {

DumpRegistry suite_dumps() {
  DumpRegistry registry = standard_dumps();
  add_finpost_dumps(registry);
  add_convert_dumps(registry);
  add_door_dumps(registry);
  add_close_dumps(registry);
  add_internal_dumps(registry);
  return registry;
}

}  // namespace kv::tools
