// JPEG page images: pages per second at the default options over Japanese
// text of 256 KB and 1 MB (the rate should not fall with the size), written
// to files by MakeJpgPages, and drawing plus encoding in memory beside Qt's
// JPEG writer at quality 90 on the same pictures. Goal: at least 100 pages/s
// on one core.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <filesystem>

#include "core/AppState.h"
#include "core/Globals.h"
#include "output/JpegPages.h"
#include "platform/Codec.h"
#include "tests/output/JpegTestUtil.h"

namespace {


// Japanese prose with ASCII, in lines of varying length (CP932, CR LF).
std::string Text(std::size_t bytes) {
  const std::string sentences[] = {J("吾輩は猫である。名前はまだ無い。"), J("どこで生れたかとんと見当がつかぬ。"),
                                   "ASCII words 12345, ", J("何でも薄暗いじめじめした所でニャーニャー泣いていた。")};
  std::string text;
  for (std::size_t i = 0; text.size() < bytes; ++i) {
    text += sentences[i % 4];
    if (i % 3 == 2) text += "\r\n";
  }
  return text + "\r\n";
}

platform::StringList Lines(std::size_t bytes) {
  platform::StringList lines;
  lines.SetText(Text(bytes));
  lines.Add(J("＜＜＜文書終了＞＞＞"));
  return lines;
}

void BM_MakeJpgPages(benchmark::State& state) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "folivant-bench-jpg";
  std::filesystem::create_directories(dir);
  const std::string txt = (dir / "Doc.txt").string();
  {
    FILE* f = std::fopen(txt.c_str(), "wb");
    const std::string text = Text(static_cast<std::size_t>(state.range(0)));
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  const std::size_t pages = PlanJpgPages(Lines(static_cast<std::size_t>(state.range(0))), ReadJpgLayout(JpgOptionsWith())).size();
  for (auto _ : state) MakeJpgPages(txt, dir.string(), JpgOptionsWith());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * pages));
  state.counters["pages"] = static_cast<double>(pages);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_MakeJpgPages)->Arg(256 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->Iterations(1);

// Drawing and encoding only; the encoder chosen by the second argument:
// 0 libjpeg as the pages are written, 1 Qt's JPEG writer at quality 90.
void BM_DrawAndEncode(benchmark::State& state) {
  const JpgLayout layout = ReadJpgLayout(JpgOptionsWith());
  const std::vector<JpgPage> pages = PlanJpgPages(Lines(static_cast<std::size_t>(state.range(0))), layout);
  JpgPageRenderer renderer(layout);
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (const JpgPage& page : pages) {
      const QImage& image = renderer.Render(page);
      if (state.range(1) == 0) {
        bytes += EncodeJpeg(image, 90)->size();
      } else {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpg");
        writer.setQuality(90);
        writer.write(image);
        bytes += static_cast<std::size_t>(buffer.size());
      }
    }
  }
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * pages.size()));
  state.SetLabel(state.range(1) == 0 ? "libjpeg" : "Qt QImageWriter");
}
BENCHMARK(BM_DrawAndEncode)
    ->Args({256 << 10, 0})
    ->Args({1 << 20, 0})
    ->Args({1 << 20, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
