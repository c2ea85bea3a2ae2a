// Writing the HTML page of a 5 MB document with 1,000 index entries, beside a
// plain read and write of the same text: the page should cost no more than
// five times the plain copy.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>

#include "output/HtmlPages.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "platform/StringList.h"

namespace {

// About 5 MB: Japanese and ASCII lines, a web link every 10 lines and a mail
// address every 25, "&" and "<" here and there, under an index of 1,000.
std::string MakeDocument(std::size_t bytes) {
  const std::string jp = J("吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。");
  std::vector<std::string> lines;
  std::size_t size = 0;
  while (size < bytes) {
    const int n = static_cast<int>(lines.size()) + 1;
    std::string l;
    if (n % 10 == 0) l = "see http://example.com/page/" + std::to_string(n) + "?a=1&b=2 for more";
    else if (n % 25 == 0) l = "mail to user" + std::to_string(n) + "@example.jp now";
    else if (n % 2 == 0) l = jp;
    else l = "The quick <brown> fox & the lazy dog, again and again.";
    size += l.size() + 2;
    lines.push_back(std::move(l));
  }
  const int entries = 1000;
  std::string text = "#!Quarn index " + std::to_string(entries) + "\r\n";
  const std::size_t step = lines.size() / entries;
  for (int i = 0; i < entries; ++i)
    text += std::to_string(entries + 2 + i * step) + ":" + J("見出し") + std::to_string(i + 1) + "\r\n";
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

struct Files {
  std::filesystem::path dir;
  std::string txt, html, copy;
  Files() {
    dir = std::filesystem::temp_directory_path() / ("fvbench-html-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    txt = (dir / "doc.txt").string();
    html = (dir / "doc.html").string();
    copy = (dir / "copy.txt").string();
    platform::WriteFileAtomic(txt, MakeDocument(5 * 1000 * 1000));
  }
  ~Files() { std::filesystem::remove_all(dir); }
};

Files& Shared() {
  static Files f;
  return f;
}

void BM_WriteHtmlDocument(benchmark::State& state) {
  Files& f = Shared();
  for (auto _ : state) WriteHtmlDocument(f.txt, f.html, "doc");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * std::filesystem::file_size(f.txt));
}
BENCHMARK(BM_WriteHtmlDocument)->Unit(benchmark::kMillisecond);

// The yardstick: the same text read as lines and written again.
void BM_PlainReadAndWrite(benchmark::State& state) {
  Files& f = Shared();
  for (auto _ : state) {
    platform::StringList lines;
    lines.LoadFromFile(f.txt);
    platform::WriteFileAtomic(f.copy, lines.Text());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * std::filesystem::file_size(f.txt));
}
BENCHMARK(BM_PlainReadAndWrite)->Unit(benchmark::kMillisecond);

}  // namespace
