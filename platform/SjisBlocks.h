// Shift_JIS text 64 bytes at a time: the bytes of a block as bit masks (bit k
// stands for byte k), and which of them are second bytes of pairs. Scans that
// look at few characters of a long text step over whole blocks with these.
#pragma once
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#define FOLIVANT_SJIS_BLOCKS 1
#endif

namespace platform {

#if defined(FOLIVANT_SJIS_BLOCKS)

// Bit k set: byte k of the 64 at p, exclusive-ored with `toggle`, lies in [lo, hi].
inline std::uint64_t BytesInRange64(const unsigned char* p, unsigned char lo, unsigned char hi,
                                    unsigned char toggle = 0) {
  // Unsigned order through the signed compares: the top bit flipped.
  const __m128i flip = _mm_set1_epi8(static_cast<char>(toggle ^ 0x80));
  const __m128i low = _mm_set1_epi8(static_cast<char>(lo ^ 0x80));
  const __m128i high = _mm_set1_epi8(static_cast<char>(hi ^ 0x80));
  std::uint64_t bits = 0;
  for (int k = 0; k < 4; ++k) {
    const __m128i v = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k)), flip);
    const __m128i outside = _mm_or_si128(_mm_cmplt_epi8(v, low), _mm_cmpgt_epi8(v, high));
    bits |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(~_mm_movemask_epi8(outside))) << (16 * k);
  }
  return bits;
}

// Bit k set: byte k of the 64 at p is c.
inline std::uint64_t BytesEqual64(const unsigned char* p, unsigned char c) {
  const __m128i v = _mm_set1_epi8(static_cast<char>(c));
  std::uint64_t bits = 0;
  for (int k = 0; k < 4; ++k) {
    const __m128i eq = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k)), v);
    bits |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(eq))) << (16 * k);
  }
  return bits;
}

// Bit k set: byte k of the 64 at p is one of the bytes that can lead a pair.
inline std::uint64_t LeadBytes64(const unsigned char* p) {
  // 0x81-0x9F and 0xE0-0xFC, with bit 5 toggled, are 0xA1-0xBF and 0xC0-0xDC:
  // one range, and no other byte falls in it.
  return BytesInRange64(p, 0xA1, 0xDC, 0x20);
}

// The second bytes of pairs, block after block from the text's start, where
// every byte that can lead a pair and starts a character takes the next byte
// with it (as in a text whose pairs are all whole). A run of such bytes pairs
// off from its start: the byte after an odd run is a second byte. The runs
// are paired off with one addition, as odd runs of escape characters are
// found in fast JSON scanners.
class SecondBytes {
 public:
  // leads: LeadBytes64 of the next block.
  std::uint64_t Next(std::uint64_t leads) {
    constexpr std::uint64_t kEven = 0x5555555555555555ULL;
    leads &= ~carried_;
    const std::uint64_t follows = leads << 1 | carried_;
    const std::uint64_t oddStarts = leads & ~kEven & ~follows;
    std::uint64_t evenStarts;
    carried_ = __builtin_add_overflow(oddStarts, leads, &evenStarts) ? 1 : 0;
    return (kEven ^ (evenStarts << 1)) & follows;
  }
 private:
  std::uint64_t carried_ = 0;
};

#endif

}  // namespace platform
