// How the process keeps the memory it frees.
#pragma once

#include <cstddef>

namespace platform {

// Freed memory stays in the process's heap for the next large text instead
// of going back to the system: no block of its own for a large allocation,
// no trimming of the heap's top. On a virtual machine the first touch of a
// fresh page can cost tens of microseconds, more than the work done on it,
// and a text of over 32 MB would otherwise come as fresh pages every time.
// Called once at start-up, before the first large allocation.
void KeepFreedMemory();

// Makes room for about `bytes` of a large job's work in the heap before it
// starts (at most 256 MB): the pages are put in place in one call, some ten
// times cheaper there than faulting them in one by one as the job first
// touches them, and stay in the heap for its allocations. Only once the heap
// keeps freed memory (KeepFreedMemory); from the main thread, whose heap the
// job's allocations come from.
void PrepareHeap(std::size_t bytes);

}  // namespace platform
