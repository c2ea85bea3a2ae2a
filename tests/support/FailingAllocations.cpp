#include "tests/support/FailingAllocations.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>

namespace {
std::atomic<std::size_t> failFrom{std::numeric_limits<std::size_t>::max()};
std::atomic<int> allowedLeft{0};
std::atomic<int> refusedCount{0};
}  // namespace

// The test program's operator new: the other forms of the library (arrays,
// nothrow) come through it. What it does not refuse it leaves to the next
// operator new (the library's, or the address checker's in such a build), so
// that every delete still meets the allocation it expects.
void* operator new(std::size_t size) {
  if (size >= failFrom.load(std::memory_order_relaxed)) {
    if (allowedLeft.fetch_sub(1, std::memory_order_relaxed) <= 0) {
      refusedCount.fetch_add(1, std::memory_order_relaxed);
      throw std::bad_alloc();
    }
  }
  using PlainNew = void* (*)(std::size_t);
  static const auto next = reinterpret_cast<PlainNew>(dlsym(RTLD_NEXT, "_Znwm"));
  if (!next) std::abort();
  return next(size);
}

namespace testing_support {

LargeAllocationsFail::LargeAllocationsFail(std::size_t bytes, int allowed) {
  refusedCount = 0;
  allowedLeft = allowed;
  failFrom = bytes;
}

LargeAllocationsFail::~LargeAllocationsFail() { failFrom = std::numeric_limits<std::size_t>::max(); }

int LargeAllocationsFail::refused() const { return refusedCount.load(); }

}  // namespace testing_support
