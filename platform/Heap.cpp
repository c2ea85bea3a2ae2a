#include "platform/Heap.h"

#include <malloc.h>

namespace platform {

void KeepFreedMemory() {
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

}  // namespace platform
