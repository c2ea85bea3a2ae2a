#include "platform/Heap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace platform {

namespace {
bool keepsFreedMemory = false;
// The heap below this address has had its pages put in place; as the heap
// never gives pages back, they are there still.
std::uintptr_t preparedTo = 0;
}  // namespace

void KeepFreedMemory() {
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  keepsFreedMemory = true;
}

void PrepareHeap(std::size_t bytes) {
  // Otherwise a large block would be given back to the system when freed.
  if (!keepsFreedMemory) return;
  constexpr std::size_t kMost = std::size_t{256} << 20;
  bytes = std::min(bytes, kMost);
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  if (bytes < 16 * page) return;
  void* block = std::malloc(bytes);
  if (!block) return;
  const auto from = std::max((reinterpret_cast<std::uintptr_t>(block) + page - 1) & ~(page - 1), preparedTo);
  const auto to = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(page - 1);
  // A kernel without the advice leaves the pages to be faulted in one by
  // one, as before.
  if (to > from && madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE) == 0) preparedTo = to;
  std::free(block);
}

}  // namespace platform
