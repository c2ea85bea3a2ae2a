// PalmDOC conversion throughput on 5 MB of mixed Japanese/ASCII text, with a
// check that the bytes equal those of the plain forward-scanning encoder, and
// the speed-up over the encoder as it was before; beside it, the throughput on
// the text of 300 link pages of one repeated line (a web patrol's document),
// with a check that the bytes of both texts equal those of the chain encoder
// the present one replaced.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "docbuild/PalmDoc.h"
#include "tests/docbuild/PalmDocChainReference.h"
#include "tests/docbuild/PalmDocReference.h"

namespace {

const std::string& Text() {
  static const std::string text = palmdoc_ref::MixedText(5 * 1024 * 1024, 11);
  return text;
}

// The encoder as it was before records were encoded in reused tables (a
// hash-chain walk per position over freshly allocated tables, escapes merged
// in a second pass), for the speed-up printed beside the figures.
namespace before {

constexpr int kWindow = 2047, kMaxCopy = 10, kHashBits = 13;

unsigned Hash3(const unsigned char* p) {
  std::uint32_t v = (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
  return (v * 2654435761u) >> (32 - kHashBits);
}

void EmitPlain(std::string& out, unsigned char c) {
  if ((c >= 0x01 && c <= 0x08) || c >= 0x80) out.push_back(0x01);
  out.push_back(static_cast<char>(c));
}

void EmitDocByte(std::string& out, unsigned char c, bool& spaceHeld) {
  if (spaceHeld) {
    spaceHeld = false;
    if (c >= 0x40 && c <= 0x7F) {
      out.push_back(static_cast<char>(c ^ 0x80));
      return;
    }
    out.push_back(0x20);
    EmitPlain(out, c);
    return;
  }
  if (c == 0x20) {
    spaceHeld = true;
    return;
  }
  EmitPlain(out, c);
}

std::string MergeEscapes(const std::string& enc) {
  std::string out;
  out.reserve(enc.size());
  const std::size_t n = enc.size();
  std::size_t i = 0;
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(enc[i]);
    if (c >= 0x80 && c <= 0xBF && i + 1 < n) {
      out.append(enc, i, 2);
      i += 2;
    } else if (c == 0x01 && i + 1 < n) {
      std::size_t countAt = out.size();
      out.append(enc, i, 2);
      i += 2;
      int count = 1;
      while (count < 8 && i + 1 < n && static_cast<unsigned char>(enc[i]) == 0x01) {
        out.push_back(enc[i + 1]);
        ++out[countAt];
        ++count;
        i += 2;
      }
    } else {
      out.push_back(static_cast<char>(c));
      ++i;
    }
  }
  return out;
}

void StripControlChars(std::string& d) {
  unsigned char nl = 0;
  for (std::size_t i = 0; i < d.size(); ++i) {
    if (d[i] == '\r') {
      nl = (i + 1 < d.size() && d[i + 1] == '\n') ? '\n' : '\r';
      break;
    }
    if (d[i] == '\n') {
      nl = '\n';
      break;
    }
  }
  std::size_t j = 0;
  for (std::size_t i = 0; i < d.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(d[i]);
    if (c > 0x1F || c == '\t' || c == nl) d[j++] = static_cast<char>(c);
  }
  d.resize(j);
}

std::string CompressDocRecord(const std::string& src) {
  const int n = static_cast<int>(src.size());
  const unsigned char* d = reinterpret_cast<const unsigned char*>(src.data());
  std::string enc;
  enc.reserve(static_cast<std::size_t>(n) * 2 + 2);
  std::vector<int> first(std::size_t(1) << kHashBits, -1), last(std::size_t(1) << kHashBits, -1);
  std::vector<int> next(static_cast<std::size_t>(n > 0 ? n : 1), -1);
  int inserted = 0;
  bool space = false;
  int h = 0;
  while (h < n) {
    const int cap = std::min(kMaxCopy, n - 1 - h);
    int bestLen = 0, bestPos = -1;
    if (cap >= 3) {
      for (; inserted < h; ++inserted) {
        if (inserted + 2 >= n) break;
        unsigned b = Hash3(d + inserted);
        next[inserted] = -1;
        if (first[b] < 0)
          first[b] = inserted;
        else
          next[last[b]] = inserted;
        last[b] = inserted;
      }
      const int windowStart = h > kWindow ? h - kWindow : 0;
      unsigned b = Hash3(d + h);
      int p = first[b];
      while (p >= 0 && p < windowStart) p = next[p];
      first[b] = p;
      if (p < 0) last[b] = -1;
      for (; p >= 0 && p < h; p = next[p]) {
        if (d[p] != d[h] || d[p + 1] != d[h + 1] || d[p + 2] != d[h + 2]) continue;
        int len = 3;
        while (len < cap && d[p + len] == d[h + len]) ++len;
        if (len > bestLen) {
          bestLen = len;
          bestPos = p;
          if (len == cap) break;
        }
      }
    }
    if (bestLen >= 3) {
      if (space) {
        enc.push_back(0x20);
        space = false;
      }
      const unsigned value = static_cast<unsigned>(h - bestPos) * 8 + static_cast<unsigned>(bestLen - 3);
      enc.push_back(static_cast<char>(0x80 + (value >> 8)));
      enc.push_back(static_cast<char>(value & 0xFF));
      h += bestLen;
    } else {
      EmitDocByte(enc, d[h], space);
      ++h;
    }
  }
  if (space) enc.push_back(0x20);
  return MergeEscapes(enc);
}

// The records of the image, as the image builder appended them.
std::string Records(const std::string& text) {
  std::string out;
  for (std::size_t at = 0; at < text.size(); at += kPalmDocRecordSize) {
    std::string rec = text.substr(at, kPalmDocRecordSize);
    StripControlChars(rec);
    out += CompressDocRecord(rec);
  }
  return out;
}

}  // namespace before

// Best of five whole conversions, in seconds.
template <class F>
double BestOf5(F&& convert) {
  double best = 1e9;
  for (int i = 0; i < 5; ++i) {
    const auto start = std::chrono::steady_clock::now();
    convert();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

// Compares every record with the plain encoder once (takes a few seconds).
bool SameAsReference() {
  static const bool same = [] {
    const std::string& text = Text();
    for (std::size_t at = 0; at < text.size(); at += kPalmDocRecordSize) {
      tBuf b;
      b.data = text.substr(at, kPalmDocRecordSize);
      StripControlChars(b);
      const std::string plain = b.data;
      std::string msg;
      CompressDocRecord(b, msg);
      if (b.data != palmdoc_ref::RefCompress(plain)) {
        std::fprintf(stderr, "record at %zu differs from the reference\n", at);
        return false;
      }
    }
    return true;
  }();
  return same;
}

void BM_PalmDocConvert5MB(benchmark::State& state) {
  const std::string& text = Text();
  const bool same = SameAsReference();
  std::size_t outSize = 0;
  for (auto _ : state) {
    std::string image = BuildPalmDocImage(text, "bench", false, false);
    outSize = image.size();
    benchmark::DoNotOptimize(image);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["MB/s"] = benchmark::Counter(static_cast<double>(state.iterations() * text.size()) / 1e6,
                                              benchmark::Counter::kIsRate);
  state.counters["ratio"] = static_cast<double>(outSize) / static_cast<double>(text.size());
  state.counters["same_as_reference"] = same ? 1 : 0;
  if (!same) state.SkipWithError("compressed bytes differ from the reference");
}
BENCHMARK(BM_PalmDocConvert5MB)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The encoder before, on the same text, and the speed-up over it (best of five
// runs of each, taken one after the other under the same load).
void BM_PalmDocConvert5MBBefore(benchmark::State& state) {
  const std::string& text = Text();
  for (auto _ : state) {
    std::string records = before::Records(text);
    benchmark::DoNotOptimize(records);
  }
  state.counters["MB/s"] = benchmark::Counter(static_cast<double>(state.iterations() * text.size()) / 1e6,
                                              benchmark::Counter::kIsRate);
  const double now = BestOf5([&] { benchmark::DoNotOptimize(BuildPalmDocImage(text, "bench", false, false)); });
  const double then = BestOf5([&] { benchmark::DoNotOptimize(before::Records(text)); });
  state.counters["now_MB/s"] = static_cast<double>(text.size()) / 1e6 / now;
  state.counters["before_MB/s"] = static_cast<double>(text.size()) / 1e6 / then;
  state.counters["speedup"] = then / now;
  // The bytes are the same as before too.
  std::string image = BuildPalmDocImage(text, "bench", false, false);
  const std::string records = before::Records(text);
  state.counters["same_as_before"] = image.size() >= records.size() &&
                                             image.compare(image.size() - records.size(), records.size(), records) == 0
                                         ? 1
                                         : 0;
}
BENCHMARK(BM_PalmDocConvert5MBBefore)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The document of 300 link pages made of one repeated line (7 MB).
const std::string& LinkPagesText() {
  static const std::string text = [] {
    std::string t;
    for (int i = 0; i < 300; ++i) {
      t += "\r\nlink " + std::to_string(i) + "\r\n\r\n";
      for (int k = 0; k < 495; ++k) t += "a line of a link page, with some markup in it\r\n";
    }
    return t;
  }();
  return text;
}

// The records of a text through the chain encoder, as the image builder
// appends them.
std::string ChainRecords(const std::string& text) {
  std::string out;
  for (std::size_t at = 0; at < text.size(); at += kPalmDocRecordSize)
    out += palmdoc_chain::Compress(palmdoc_ref::RefStrip(text.substr(at, kPalmDocRecordSize)));
  return out;
}

// Argument 0: the mixed text; 1: the link pages.
void BM_PalmDocConvertSameAsChainEncoder(benchmark::State& state) {
  const std::string& text = state.range(0) == 0 ? Text() : LinkPagesText();
  std::size_t outSize = 0;
  for (auto _ : state) {
    std::string image = BuildPalmDocImage(text, "bench", false, false);
    outSize = image.size();
    benchmark::DoNotOptimize(image);
  }
  state.counters["MB/s"] = benchmark::Counter(static_cast<double>(state.iterations() * text.size()) / 1e6,
                                              benchmark::Counter::kIsRate);
  state.counters["ratio"] = static_cast<double>(outSize) / static_cast<double>(text.size());
  const std::string image = BuildPalmDocImage(text, "bench", false, false);
  const std::string records = ChainRecords(text);
  const bool same = image.size() >= records.size() &&
                    image.compare(image.size() - records.size(), records.size(), records) == 0;
  state.counters["same_as_chain"] = same ? 1 : 0;
  if (!same) state.SkipWithError("compressed bytes differ from the chain encoder");
}
BENCHMARK(BM_PalmDocConvertSameAsChainEncoder)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The plain forward scan, for comparison (256 KB).
void BM_PlainForwardScan256KB(benchmark::State& state) {
  const std::string text = Text().substr(0, 256 * 1024);
  for (auto _ : state) {
    std::size_t total = 0;
    for (std::size_t at = 0; at < text.size(); at += kPalmDocRecordSize)
      total += palmdoc_ref::RefCompress(palmdoc_ref::RefStrip(text.substr(at, kPalmDocRecordSize))).size();
    benchmark::DoNotOptimize(total);
  }
  state.counters["MB/s"] = benchmark::Counter(static_cast<double>(state.iterations() * text.size()) / 1e6,
                                              benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainForwardScan256KB)->Unit(benchmark::kMillisecond);

}  // namespace
