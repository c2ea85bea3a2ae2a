#include "tests/support/FailingAllocations.h"

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>

namespace {
std::atomic<std::size_t> failFrom{std::numeric_limits<std::size_t>::max()};
std::atomic<int> allowedLeft{0};
std::atomic<int> refusedCount{0};
}  // namespace

// The test program's operator new and delete: the other forms of the
// library (arrays, nothrow, sized) come through these.
void* operator new(std::size_t size) {
  if (size >= failFrom.load(std::memory_order_relaxed)) {
    if (allowedLeft.fetch_sub(1, std::memory_order_relaxed) <= 0) {
      refusedCount.fetch_add(1, std::memory_order_relaxed);
      throw std::bad_alloc();
    }
  }
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace testing_support {

LargeAllocationsFail::LargeAllocationsFail(std::size_t bytes, int allowed) {
  refusedCount = 0;
  allowedLeft = allowed;
  failFrom = bytes;
}

LargeAllocationsFail::~LargeAllocationsFail() { failFrom = std::numeric_limits<std::size_t>::max(); }

int LargeAllocationsFail::refused() const { return refusedCount.load(); }

}  // namespace testing_support
