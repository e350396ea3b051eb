#include "platform/process/freed_memory.h"

#include <malloc.h>

namespace kv::platform {

void keep_freed_memory() {
  constexpr int kLargestHeapBlock = 16 * 1024 * 1024;
  constexpr int kKeptTop = 64 * 1024 * 1024;
  mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
  mallopt(M_TRIM_THRESHOLD, kKeptTop);
}

}  // namespace kv::platform
