#include "platform/Heap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/FileIo.h"

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif
#ifndef MADV_HUGEPAGE
#define MADV_HUGEPAGE 14
#endif

namespace platform {

namespace {
bool keepsFreedMemory = false;
// The heap below this address has had its pages put in place; as the heap
// never gives pages back, they are there still.
std::uintptr_t preparedTo = 0;

// Whether the kernel gives large pages to a range that asks for them.
bool LargePagesOnRequest() {
  const std::optional<std::string> mode = ReadWholeFile("/sys/kernel/mm/transparent_hugepage/enabled");
  return mode && (mode->find("[always]") != std::string::npos || mode->find("[madvise]") != std::string::npos);
}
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
  if (to <= from) {
    std::free(block);
    return;
  }
  // Where the kernel has large pages, the range asks for them and is left
  // to be touched: each 2 MB is then one fault, and only the part the job
  // touches is taken. Putting small pages in place ahead of the job spares
  // little on a virtual machine that maps each guest page again at the
  // program's first touch (some 30-50 microseconds a page, most of it still
  // paid with the page in place), and it takes pages the job never touches.
  static const bool large = LargePagesOnRequest();
  if (large && madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE) == 0) {
    preparedTo = to;
  } else if (madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE) == 0) {
    // A kernel without the advice leaves the pages to be faulted in one by
    // one, as before.
    preparedTo = to;
  }
  std::free(block);
}

}  // namespace platform
