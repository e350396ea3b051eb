// How a short job that allocates and frees big buffers keeps its memory.
#pragma once

#include <cstddef>

namespace kv::platform {

// Freed memory stays with the process for the next allocation: big buffers
// come from the heap rather than a mapping of their own, and the heap is not
// given back as it shrinks. A job that reads, rebuilds and writes whole
// files of a few hundred kilobytes otherwise maps, faults in, zeroes and
// unmaps the same sizes again and again (a conversion: about 2 ms). Its
// peak stays what it was; only a process that ends soon should ask.
//
// The first `expected_heap` bytes of heap are made present at once (in
// huge pages where the system gives them on request): a fresh process
// otherwise takes a fault for every page it touches first, about a
// thousandth of a second for every 300 pages.
void keep_freed_memory(std::size_t expected_heap);

}  // namespace kv::platform
