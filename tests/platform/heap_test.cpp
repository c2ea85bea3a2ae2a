// The heap made ready for a large job before it starts.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/Heap.h"

namespace {

long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// How often the kernel had no large page free for a range that asked for one.
long LargePageFallbacks() {
  std::ifstream in("/proc/vmstat");
  std::string name;
  long value = 0;
  while (in >> name >> value)
    if (name == "thp_fault_fallback") return value;
  return 0;
}

// Whether the kernel can put a range's pages in place in one call.
bool KernelPopulates() {
  void* probe = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  const bool populates = probe != MAP_FAILED && madvise(probe, 4096, 23 /* MADV_POPULATE_WRITE */) == 0;
  if (probe != MAP_FAILED) munmap(probe, 4096);
  return populates;
}

TEST(HeapTest, AJobOnAPreparedHeapFindsItsPagesInPlace) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address checker's heap keeps freed blocks apart";
#endif
  if (!KernelPopulates()) GTEST_SKIP() << "the kernel cannot put pages in place ahead of use";
  platform::KeepFreedMemory();
  constexpr std::size_t kJob = std::size_t{32} << 20;
  const std::size_t pages = kJob / 4096;
  platform::PrepareHeap(2 * kJob);
  const long fallbacksBefore = LargePageFallbacks();
  const long before = MinorFaults();
  auto* work = static_cast<char*>(std::malloc(kJob));
  ASSERT_NE(work, nullptr);
  std::memset(work, 1, kJob);
  asm volatile("" : : "r"(work) : "memory");
  const long faults = MinorFaults() - before;
  std::free(work);
  if (LargePageFallbacks() != fallbacksBefore) GTEST_SKIP() << "the kernel had no large page free";
  // Without the preparing, every page of the job is a fault of its own. With
  // large pages, the part of the job before the heap's first 2 MB boundary
  // (wherever the heap happens to start) is still faulted in small pages: up
  // to 511 of them, besides one a large page.
  EXPECT_LT(faults, static_cast<long>(pages / 8));
}

}  // namespace
