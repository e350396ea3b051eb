#include "platform/process/freed_memory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14
#endif

namespace kv::platform {

void keep_freed_memory(std::size_t expected_heap) {
  constexpr int kLargestHeapBlock = 16 * 1024 * 1024;
  constexpr int kKeptTop = 64 * 1024 * 1024;
  mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
  mallopt(M_TRIM_THRESHOLD, kKeptTop);
  if (expected_heap == 0) return;
  // One block the size of the heap to come, made present and given back:
  // it stays the heap's top, where the job's own allocations then land.
  char* block = static_cast<char*>(std::malloc(expected_heap));
  if (block == nullptr) return;
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto from = (reinterpret_cast<std::uintptr_t>(block) + page - 1) & ~(page - 1);
  const auto to = (reinterpret_cast<std::uintptr_t>(block) + expected_heap) & ~(page - 1);
  if (to > from) {
    // Both are only advice: a kernel without them leaves the pages to be
    // faulted in one by one, as before.
    ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
  }
  std::free(block);
}

}  // namespace kv::platform
