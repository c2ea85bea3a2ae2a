// Throughput of the code converter: EUC-JP, ISO-2022-JP and UTF-8 text of
// over 1 MB each to CP932. Goal: at least 50 MB/s on one core.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/Codec.h"
#include "platform/Nkf.h"

namespace {

// A page of ordinary Japanese prose with ASCII, kana, kanji, symbols and
// half-width kana, in CP932, repeated past 1 MB.
std::string SjisText() {
  const std::string line = platform::Utf8ToSjis(
      "本日の巡回結果：新着記事は３件です。詳細はhttp://example.jp/news/をご覧ください。"
      "ﾊﾝｶｸｶﾀｶﾅもｶﾞｷﾞｸﾞ含みます。①②③ 〜 ※ 「引用」『書名』 ABC-123 \\path\r\n"
      "東京都千代田区の天気は晴れ、最高気温は二十五度の予想です。漢字かな交じり文の例。\r\n");
  std::string s;
  while (s.size() < (1u << 20) + 4096) s += line;
  return s;
}

// CP932 -> EUC-JP (JIS X 0208 rows, kana through SS2).
std::string ToEuc(const std::string& sj) {
  std::string out;
  for (std::size_t i = 0; i < sj.size();) {
    auto b = static_cast<unsigned char>(sj[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
    } else if (b >= 0xA1 && b <= 0xDF) {
      out += '\x8E';
      out += static_cast<char>(b);
      ++i;
    } else {
      auto t = static_cast<unsigned char>(sj[i + 1]);
      unsigned row = (b <= 0x9F ? b - 0x70 : b - 0xB0) * 2 - (t < 0x9F ? 1 : 0);
      unsigned col = t - (t < 0x7F ? 0x1F : t < 0x9F ? 0x20 : 0x7E);
      out += static_cast<char>(row | 0x80);
      out += static_cast<char>(col | 0x80);
      i += 2;
    }
  }
  return out;
}

// EUC-JP -> ISO-2022-JP with ESC $ B, ESC ( I and ESC ( B.
std::string ToJis(const std::string& euc) {
  std::string out;
  int mode = 0;
  auto sw = [&](int m, const char* seq) {
    if (mode != m) {
      out += seq;
      mode = m;
    }
  };
  for (std::size_t i = 0; i < euc.size();) {
    auto b = static_cast<unsigned char>(euc[i]);
    if (b < 0x80) {
      sw(0, "\x1B(B");
      out += static_cast<char>(b);
      ++i;
    } else if (b == 0x8E) {
      sw(2, "\x1B(I");
      out += static_cast<char>(euc[i + 1] & 0x7F);
      i += 2;
    } else {
      sw(1, "\x1B$B");
      out += static_cast<char>(b & 0x7F);
      out += static_cast<char>(euc[i + 1] & 0x7F);
      i += 2;
    }
  }
  sw(0, "\x1B(B");
  return out;
}

void Run(benchmark::State& state, const std::string& input, const char* option) {
  platform::SetNkfOption(option);
  std::size_t outBytes = 0;
  for (auto _ : state) {
    std::string out = platform::NkfConvert(input);
    outBytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(input.size()));
  state.counters["input_MB"] = static_cast<double>(input.size()) / 1e6;
  state.counters["output_MB"] = static_cast<double>(outBytes) / 1e6;
}

void BM_EucJpToCp932(benchmark::State& state) {
  static const std::string in = ToEuc(SjisText());
  Run(state, in, "-s");
}
void BM_Iso2022JpToCp932(benchmark::State& state) {
  static const std::string in = ToJis(ToEuc(SjisText()));
  Run(state, in, "-sm");
}
void BM_Utf8ToCp932(benchmark::State& state) {
  static const std::string in = platform::SjisToUtf8(SjisText());
  Run(state, in, "-s");
}

}  // namespace

BENCHMARK(BM_EucJpToCp932)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Iso2022JpToCp932)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Utf8ToCp932)->Unit(benchmark::kMillisecond);
