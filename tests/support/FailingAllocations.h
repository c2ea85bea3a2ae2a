// Memory running out, on demand: while a LargeAllocationsFail lives, every
// allocation through operator new of at least its size fails with
// std::bad_alloc, as on a small machine or under ulimit -v, after the first
// `allowed` of them have been given. Smaller allocations (and the toolkit's
// own, through malloc) go on as usual, so that the program can tell of it.
#pragma once
#include <cstddef>

namespace testing_support {

class LargeAllocationsFail {
 public:
  explicit LargeAllocationsFail(std::size_t bytes, int allowed = 0);
  ~LargeAllocationsFail();
  LargeAllocationsFail(const LargeAllocationsFail&) = delete;
  LargeAllocationsFail& operator=(const LargeAllocationsFail&) = delete;
  // How many allocations were refused so far.
  int refused() const;
};

}  // namespace testing_support
