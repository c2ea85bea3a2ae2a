// Test-side copy of the PalmDOC record encoder as it stood before its chains
// were left uncleared between records, searched buckets dropped the positions
// the window had passed and positions were hashed eight at a time: hash
// chains over 3-byte prefixes built afresh for each record, walked
// earliest-first, with positions leaving their buckets in blocks. Fast
// enough to hold the encoder against on millions of records, where the plain
// reference encoder is not.
#pragma once
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace palmdoc_chain {

inline std::uint32_t Load32(const unsigned char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline std::uint64_t Load64(const unsigned char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Number of equal leading bytes (0-7) of two 8-byte strings, given their
// XOR; 7 also when all 8 are equal.
inline int Equal7(std::uint64_t x) {
  if constexpr (std::endian::native == std::endian::little)
    return std::countr_zero(x | (std::uint64_t(1) << 63)) >> 3;
  else
    return std::countl_zero(x | 1u) >> 3;
}

// Equal leading bytes of p and q, up to 14.
inline int Equal14(const unsigned char* p, const unsigned char* q) {
  const int l0 = Equal7(Load64(q) ^ Load64(p));
  const int l7 = Equal7(Load64(q + 7) ^ Load64(p + 7));
  return l0 + (l7 & -static_cast<int>(l0 == 7));
}

inline unsigned Hash3(const unsigned char* p, int bits) {
  std::uint32_t v;
  if constexpr (std::endian::native == std::endian::little)
    v = Load32(p) & 0xFFFFFFu;
  else
    v = Load32(p) >> 8;
  return (v * 2654435761u) >> (32 - bits);
}

// Compresses one record (its bytes as they stand).
inline std::string Compress(const std::string& rec) {
  constexpr int kWindow = 2047, kMaxCopy = 10, kMaxHashBits = 13, kEvictBlock = 32;
  const int n = static_cast<int>(rec.size());
  std::vector<unsigned char> work(rec.begin(), rec.end());
  work.resize(rec.size() + 16, 0);
  const unsigned char* d = work.data();
  std::vector<unsigned char> out(2 * rec.size() + 16);
  unsigned char* const outStart = out.data();
  unsigned char* o = outStart;
  std::size_t runAt = out.size() - 1;
  outStart[runAt] = 0xFF;
  bool space = false;

  int bits = 8;
  while (bits < kMaxHashBits && (1 << bits) < 2 * n) ++bits;
  std::vector<std::int32_t> first(std::size_t(1) << bits, std::numeric_limits<std::int32_t>::max());
  std::vector<std::int32_t> next(rec.size() + 1);
  std::vector<std::uint16_t> hash(rec.size() + 1);
  for (int p = n - 4; p >= 0; --p) {
    const unsigned b = Hash3(d + p, bits);
    hash[p] = static_cast<std::uint16_t>(b);
    next[p] = first[b];
    first[b] = p;
  }

  int evicted = 0;
  int h = 0;
  while (h < n) {
    const int cap = std::min(kMaxCopy, n - 1 - h);
    int bestLen = 2, bestPos = 0;
    if (cap >= 3) {
      const int windowStart = h - kWindow;
      if (windowStart >= evicted + kEvictBlock) {
        for (const int end = evicted + kEvictBlock; evicted < end; ++evicted) first[hash[evicted]] = next[evicted];
      }
      for (int g = first[hash[h]]; g < h; g = next[g]) {
        int len = std::min(Equal14(d + h, d + g), cap);
        len &= -static_cast<int>(g >= windowStart);
        const bool longer = len > bestLen;
        bestLen = longer ? len : bestLen;
        bestPos = longer ? g : bestPos;
        if (bestLen == cap) break;
      }
    }
    if (bestLen >= 3) {
      if (space) {
        *o++ = 0x20;
        space = false;
      }
      const unsigned value = static_cast<unsigned>(h - bestPos) * 8 + static_cast<unsigned>(bestLen - 3);
      *o++ = static_cast<unsigned char>(0x80 + (value >> 8));
      *o++ = static_cast<unsigned char>(value & 0xFF);
      h += bestLen;
      continue;
    }
    const unsigned char c = d[h++];
    if (space) {
      space = false;
      if (c >= 0x40 && c <= 0x7F) {
        *o++ = static_cast<unsigned char>(c ^ 0x80);
        continue;
      }
      *o++ = 0x20;
    } else if (c == 0x20) {
      space = true;
      continue;
    }
    const unsigned esc = static_cast<unsigned>(c - 1u < 8u) | static_cast<unsigned>(c >= 0x80);
    const std::size_t at = static_cast<std::size_t>(o - outStart);
    const unsigned count = outStart[runAt];
    const unsigned join = esc & static_cast<unsigned>(runAt + 1 + count == at) & static_cast<unsigned>(count < 8);
    const unsigned start = esc & (join ^ 1u);
    outStart[runAt] = static_cast<unsigned char>(count + join);
    o[0] = static_cast<unsigned char>(c ^ ((c ^ 0x01u) & (0u - start)));
    o[1] = c;
    runAt ^= (runAt ^ at) & (std::size_t(0) - start);
    o += 1 + start;
  }
  if (space) *o++ = 0x20;
  return std::string(reinterpret_cast<const char*>(outStart), static_cast<std::size_t>(o - outStart));
}

}  // namespace palmdoc_chain
