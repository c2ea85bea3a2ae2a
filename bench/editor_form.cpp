// The document buffer's scans over a 9 MB Japanese text (mostly double-byte
// characters, CR LF lines): the form the editor keeps (EditorFormOf) and the
// search for half-width kana, in MB/s.
#include <benchmark/benchmark.h>

#include <string>

#include "core/Helpers.h"
#include "core/ViewHooks.h"
#include "platform/Codec.h"

namespace {

std::string JapaneseText() {
  const std::string line = J("本日の東京は晴れ、午後から会議の予定です。掲示板への書き込みを募集しています。") +
                           "(2024) " + J("続きを読む") + "\r\n";
  std::string text;
  while (text.size() < 9'000'000) text += line;
  return text;
}

const std::string& Text() {
  static const std::string text = JapaneseText();
  return text;
}

void BM_EditorFormOf(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(EditorFormOf(Text()));
  state.SetBytesProcessed(static_cast<std::int64_t>(Text().size()) * state.iterations());
}
BENCHMARK(BM_EditorFormOf)->Unit(benchmark::kMillisecond);

void BM_HasHalfWidthKana(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(HasHalfWidthKana(Text()));
  state.SetBytesProcessed(static_cast<std::int64_t>(Text().size()) * state.iterations());
}
BENCHMARK(BM_HasHalfWidthKana)->Unit(benchmark::kMillisecond);

}  // namespace
