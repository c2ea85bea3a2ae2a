// PalmDOC conversion throughput on 5 MB of mixed Japanese/ASCII text, with a
// check that the bytes equal those of the plain forward-scanning encoder.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "docbuild/PalmDoc.h"
#include "tests/docbuild/PalmDocReference.h"

namespace {

const std::string& Text() {
  static const std::string text = palmdoc_ref::MixedText(5 * 1024 * 1024, 11);
  return text;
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
