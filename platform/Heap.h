// How the process keeps the memory it frees.
#pragma once

namespace platform {

// Freed memory stays in the process's heap for the next large text instead
// of going back to the system: no block of its own for a large allocation,
// no trimming of the heap's top. On a virtual machine the first touch of a
// fresh page can cost tens of microseconds, more than the work done on it,
// and a text of over 32 MB would otherwise come as fresh pages every time.
// Called once at start-up, before the first large allocation.
void KeepFreedMemory();

}  // namespace platform
