// The library conversion from UTF-8 to CP932 on text CP932 can hold whole
// against the same text with characters it cannot hold (emoji with their
// selectors, skin tones, joiners and tags, flags, marks written apart,
// no-break spaces, letters of other scripts): about 340 KB with 1,500 such
// characters, and ten times as much; and a page in a script CP932 has not at
// all. The two sides should differ by a small constant for each character
// turned into "?", and each grow with the text alone.
// Prints the sizes, the characters CP932 has not placed in the text and the
// "?" they became ("lost": a mark composed, a no-break space or an invisible
// character gives none). Then the prose (340 KB and 3.4 MB in UTF-8) in CP932
// read into the widgets' Unicode, and back, by the tables and by the library
// conversion.
#include <benchmark/benchmark.h>

#include <QString>
#include <cstddef>
#include <string>

#include "platform/Codec.h"

namespace {

// Ordinary Japanese prose with ASCII, kana, kanji, symbols and half-width kana.
const char* const kProse =
    "本日の巡回結果：新着記事は３件です。詳細はhttp://example.jp/news/をご覧ください。"
    "ﾊﾝｶｸｶﾀｶﾅもｶﾞｷﾞｸﾞ含みます。①②③ 〜 ※ 「引用」『書名』 ABC-123 \\path\r\n"
    "東京都千代田区の天気は晴れ、最高気温は二十五度の予想です。漢字かな交じり文の例。\r\n";

// What a page or mail in UTF-8 brings that CP932 has not, one at a time.
const char* const kRefused[] = {
    "\U0001F600",                                      // an emoji
    "\u2764\uFE0F",                                    // with its emoji selector
    "\U0001F44D\U0001F3FD",                            // with a skin tone
    "\U0001F468\u200D\U0001F469\u200D\U0001F467",      // joined people
    "\U0001F1EF\U0001F1F5",                            // a flag
    "\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F",  // a flag spelt in tags
    "e\u0301",                                         // an accent written apart
    "\u304B\u3099",                                    // a voiced mark written apart
    "\uFF76\u3099",                                    // after a half-width kana
    "\u00A0",                                          // a no-break space
    "\u200B",                                          // a zero-width space
    "\u00FC",                                          // a letter of another script
    "\uD55C",                                          // Hangul
    "\U00020BB7",                                      // a kanji outside the plane
};

// About 340 KB times the factor: prose cut at a place that moves along, a
// refused character after each piece.
std::string Text(int factor, bool refused, std::size_t* count) {
  const std::string prose = kProse;
  std::string text;
  std::size_t n = 0;
  const std::size_t size = 340000u * static_cast<std::size_t>(factor);
  for (std::size_t i = 0; text.size() < size; ++i) {
    // Pieces of 120 to 330 bytes, cut where a UTF-8 character starts.
    std::size_t at = (i * 37) % 150;
    while ((static_cast<unsigned char>(prose[at]) & 0xC0) == 0x80) ++at;
    std::size_t end = at + 120 + (i * 53) % 210;
    if (end > prose.size()) end = prose.size();
    while (end < prose.size() && (static_cast<unsigned char>(prose[end]) & 0xC0) == 0x80) ++end;
    text.append(prose, at, end - at);
    if (refused) {
      text += kRefused[i % (sizeof kRefused / sizeof kRefused[0])];
      ++n;
    }
  }
  if (count) *count = n;
  return text;
}

// One conversion, apart so that an instruction count can name it.
[[gnu::noinline]] std::string ConvertOnce(const std::string& utf8, std::size_t* lost) {
  return platform::Utf8ToSjis(utf8, lost);
}

enum class Kind { Whole, Refused, Foreign };

// A page in a script CP932 has not (Hangul) with ASCII and digits between
// its words: nearly every character is lost.
std::string ForeignText(int factor) {
  const std::string line = "\uC624\uB298\uC758 \uB274\uC2A4: \uC11C\uC6B8\uC740 \uB9D1\uACE0 "
                           "\uCD5C\uACE0 25\uB3C4. \uD55C\uAD6D\uC5B4 \uBB38\uC7A5\uC758 \uC608.\r\n";
  std::string text;
  while (text.size() < 340000u * static_cast<std::size_t>(factor)) text += line;
  return text;
}

void Run(benchmark::State& state, Kind kind) {
  const int factor = static_cast<int>(state.range(0));
  std::size_t placed = 0;
  const std::string in = kind == Kind::Foreign ? ForeignText(factor) : Text(factor, kind == Kind::Refused, &placed);
  std::size_t lost = 0, outBytes = 0;
  for (auto _ : state) {
    std::string out = ConvertOnce(in, &lost);
    outBytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(in.size()));
  state.counters["input_MB"] = static_cast<double>(in.size()) / 1e6;
  state.counters["output_MB"] = static_cast<double>(outBytes) / 1e6;
  if (kind == Kind::Refused) state.counters["placed"] = static_cast<double>(placed);
  state.counters["lost"] = static_cast<double>(lost);
}

void BM_Utf8ToSjisWhole(benchmark::State& state) { Run(state, Kind::Whole); }
void BM_Utf8ToSjisRefused(benchmark::State& state) { Run(state, Kind::Refused); }
void BM_Utf8ToSjisForeign(benchmark::State& state) { Run(state, Kind::Foreign); }

// The other way, as the editor reads a document: the prose in CP932 to the
// widgets' Unicode with LF line ends, by the table and by the library.
[[gnu::noinline]] QString ReadOnce(const std::string& sjis, bool byTable) {
  if (byTable) return platform::SjisToQ(sjis, platform::LineEnds::Lf);
  const std::string u = platform::ConvertEncoding(sjis, "CP932", "UTF-8", nullptr, platform::LineEnds::Lf);
  return QString::fromUtf8(u.data(), static_cast<qsizetype>(u.size()));
}

void Read(benchmark::State& state, bool byTable) {
  const std::string sjis = platform::Utf8ToSjis(Text(static_cast<int>(state.range(0)), false, nullptr));
  qsizetype units = 0;
  for (auto _ : state) {
    QString q = ReadOnce(sjis, byTable);
    units = q.size();
    benchmark::DoNotOptimize(q);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(sjis.size()));
  state.counters["input_MB"] = static_cast<double>(sjis.size()) / 1e6;
  state.counters["units"] = static_cast<double>(units);
}

void BM_SjisToQByTable(benchmark::State& state) { Read(state, true); }
void BM_SjisToQByLibrary(benchmark::State& state) { Read(state, false); }

// And back, as an edited document is taken from the editor: the widgets'
// text with LF line ends to CP932 with CR LF ones.
[[gnu::noinline]] std::string WriteOnce(const QString& text, bool byTable) {
  if (byTable) return platform::QToSjis(text, nullptr, platform::LineEnds::CrLf);
  const QByteArray u = text.toUtf8();
  return platform::ConvertEncoding(std::string_view(u.constData(), static_cast<std::size_t>(u.size())), "UTF-8",
                                   "CP932", nullptr, platform::LineEnds::CrLf);
}

void Write(benchmark::State& state, bool byTable) {
  const std::string sjis = platform::Utf8ToSjis(Text(static_cast<int>(state.range(0)), false, nullptr));
  const QString text = platform::SjisToQ(sjis, platform::LineEnds::Lf);
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out = WriteOnce(text, byTable);
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["output_MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_QToSjisByTable(benchmark::State& state) { Write(state, true); }
void BM_QToSjisByLibrary(benchmark::State& state) { Write(state, false); }

}  // namespace

BENCHMARK(BM_SjisToQByTable)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SjisToQByLibrary)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QToSjisByTable)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QToSjisByLibrary)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Utf8ToSjisWhole)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Utf8ToSjisRefused)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Utf8ToSjisForeign)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
