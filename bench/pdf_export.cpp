// PDF output speed: the writer on a Japanese/ASCII text of 0.5 and 5 MB at
// the default geometry and at 640x480 with font size 10 (bytes of text per
// second; the two sizes show whether the time grows linearly), and the export
// of the same text as a combined document of 1,000 sections (export time and
// merged pages per second).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "core/Globals.h"
#include "output/PdfExport.h"
#include "output/PdfWriter.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"

namespace {

namespace fs = std::filesystem;

// Lines of mixed Japanese and ASCII text, CR LF, up to size bytes.
std::string MixedText(std::size_t size, int sections = 0) {
  const std::string lines[] = {
      J("吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。"),
      "The quick brown fox jumps over the lazy dog. 0123456789",
      J("何でも薄暗いじめじめした所でﾆｬｰﾆｬｰ泣いていた事だけは記憶している。"),
      J("①ⅰ纊 mixed 半角ｶﾅ and ASCII words, 表示確認用の行です。"),
  };
  std::string body;
  for (std::size_t i = 0; body.size() < size; ++i) body += lines[i % 4] + "\r\n";
  if (sections == 0) return body;
  // A combined document: the index, then per section a rule, the marker line
  // and an equal share of the body.
  const std::size_t share = body.size() / static_cast<std::size_t>(sections);
  std::string index = "#!Quarn index " + std::to_string(sections) + "\r\n";
  std::string text;
  int line = 1 + sections + 1;  // the index lines come first
  std::size_t at = 0;
  for (int s = 0; s < sections; ++s) {
    text += "==========\r\n";
    ++line;
    const std::string marker = J("■Qu■") + "section " + std::to_string(s + 1);
    index += std::to_string(line) + ":" + marker + "\r\n";
    text += marker + "\r\n";
    ++line;
    std::size_t end = s + 1 == sections ? body.size() : body.find("\r\n", at + share);
    if (end == std::string::npos) end = body.size();
    else if (s + 1 < sections) end += 2;
    for (std::size_t p = at; p < end; ++p)
      if (body[p] == '\n') ++line;
    text.append(body, at, end - at);
    at = end;
  }
  return index + text;
}

struct Folder {
  std::string path = (fs::temp_directory_path() / ("fvbench-pdf-" + std::to_string(::getpid()))).string();
  Folder() { fs::create_directories(path + "/TEMP"); }
  ~Folder() { fs::remove_all(path); }
};

void BM_ConvertTextFileToPdf(benchmark::State& state) {
  const std::size_t size = static_cast<std::size_t>(state.range(0));
  const bool large = state.range(1) != 0;
  Folder dir;
  const std::string txt = dir.path + "/in.txt", pdf = dir.path + "/out.pdf";
  platform::WriteFileAtomic(txt, MixedText(size));
  const PdfGeometry g = PdfGeometryFromOption(large ? "640\t480\t10\t" : "240\t320\t8\t");
  for (auto _ : state) ConvertTextFileToPdf(txt, pdf, g.pageWidth, g.pageHeight, 0, 0, g.fontSize);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
  state.SetLabel(large ? "640x480/10" : "240x320/8");
}
BENCHMARK(BM_ConvertTextFileToPdf)
    ->Args({512 << 10, 0})
    ->Args({5 << 20, 0})
    ->Args({512 << 10, 1})
    ->Args({5 << 20, 1})
    ->Unit(benchmark::kMillisecond);

void BM_ExportCombinedDocument(benchmark::State& state) {
  Folder dir;
  const std::string old = workDir;
  workDir = dir.path;
  const std::string txt = dir.path + "/doc.txt", pdf = dir.path + "/doc.pdf";
  platform::WriteFileAtomic(txt, MixedText(5 << 20, 1000));
  std::int64_t pages = 0;
  for (auto _ : state) {
    ExportPdf(txt, pdf, "240\t320\t8\t");
    state.PauseTiming();
    const std::string bytes = *platform::ReadWholeFile(pdf);
    const std::size_t count = bytes.rfind("/Count ");
    pages += std::stoll(bytes.substr(count + 7));
    state.ResumeTiming();
  }
  workDir = old;
  state.counters["merged_pages"] = benchmark::Counter(static_cast<double>(pages) / state.iterations());
  state.counters["merged_pages_per_s"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ExportCombinedDocument)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
