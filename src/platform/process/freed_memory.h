// How a short job that allocates and frees big buffers keeps its memory.
#pragma once

namespace kv::platform {

// Freed memory stays with the process for the next allocation: big buffers
// come from the heap rather than a mapping of their own, and the heap is not
// given back as it shrinks. A job that reads, rebuilds and writes whole
// files of a few hundred kilobytes otherwise maps, faults in, zeroes and
// unmaps the same sizes again and again (a conversion: about 2 ms). Its
// peak stays what it was; only a process that ends soon should ask.
void keep_freed_memory();

}  // namespace kv::platform
