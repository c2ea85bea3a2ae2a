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
// starts (at most 256 MB): the range asks for large pages, so that the job
// takes one fault for each 2 MB it touches instead of one for each small
// page, or, where the kernel has no large pages, its pages are put in place
// in one call. The range stays in the heap for the job's allocations. Only once the heap
// keeps freed memory (KeepFreedMemory); from the main thread, whose heap the
// job's allocations come from.
void PrepareHeap(std::size_t bytes);

}  // namespace platform
