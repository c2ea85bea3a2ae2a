// A small deterministic generator, so that every run makes the same texts.
#pragma once
#include <cstddef>
#include <cstdint>

namespace testing_support {

struct SmallRng {
  std::uint64_t s;
  std::uint32_t Next() {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>(s >> 33);
  }
  std::size_t Below(std::size_t n) { return n == 0 ? 0 : Next() % n; }
  bool OneIn(std::size_t n) { return Below(n) == 0; }
};

}  // namespace testing_support
