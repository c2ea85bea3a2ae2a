// Opening a 2,000,000-character stored document in the viewer: reading it,
// putting it into the document, and the editor showing it with its links
// coloured and its index tree built, as selecting its list row does. Also the
// link scan alone.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <filesystem>

#include "core/AppState.h"
#include "core/EditorView.h"
#include "core/Globals.h"
#include "docbuild/DocumentViewer.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"

namespace {

// About 2,000,000 characters: Japanese and ASCII lines, a web link every 10
// lines and a mail address every 25, under a QuarnIndex of 200 headings.
std::string MakeDocument(std::size_t chars) {
  const std::string jp = J("吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。");
  std::string body;
  std::size_t count = 0;
  int line = 0;
  std::vector<int> headings;
  while (count < chars) {
    ++line;
    std::string l;
    if (line % 10 == 0) l = "see http://example.com/page/" + std::to_string(line) + " for more";
    else if (line % 25 == 0) l = "mail to user" + std::to_string(line) + "@example.jp now";
    else if (line % 2 == 0) l = jp;
    else l = "The quick brown fox jumps over the lazy dog again and again.";
    if (line % 500 == 0 && headings.size() < 200) headings.push_back(line);
    body += l + "\r\n";
    count += line % 2 == 0 && line % 10 != 0 && line % 25 != 0 ? 32 : l.size();
    count += 1;
  }
  std::string head = "#!Quarn index " + std::to_string(headings.size()) + "\r\n";
  const int shift = static_cast<int>(headings.size()) + 1;
  for (int h : headings) head += std::to_string(h + shift) + ":heading " + std::to_string(h) + "\r\n";
  return head + body;
}

struct Scene {
  std::filesystem::path dir;
  QPlainTextEdit editor;
  EditorView view{&editor};
  QTreeWidget tree, list;
  QToolButton b10, b11, b12, b13;
  std::unique_ptr<DocumentViewer> viewer;
  std::string text;

  Scene() {
    dir = std::filesystem::temp_directory_path() / "fv_bench_doc_open";
    std::filesystem::create_directories(dir / "USER");
    workDir = dir.string();
    ResetApp();
    App().NotForPalm = "1";
    text = MakeDocument(2'000'000);
    platform::WriteFileAtomic((dir / "USER" / "big.txt").string(), text);
    list.setColumnCount(3);
    TreeDocList(&list).AddRow("big", "");
    ViewerWidgets w;
    w.view = &view;
    w.tree = &tree;
    w.list = &list;
    w.last = &b10;
    w.next = &b11;
    w.previous = &b12;
    w.first = &b13;
    viewer = std::make_unique<DocumentViewer>(w);
    editor.setLineWrapMode(QPlainTextEdit::NoWrap);
    editor.resize(800, 600);
    editor.show();
  }
  ~Scene() { std::filesystem::remove_all(dir); }
};

void BM_OpenAndColour2MChars(benchmark::State& state) {
  Scene s;
  std::size_t chars = 0;
  for (auto _ : state) {
    s.viewer->OpenSelectedDoc(0);
    QApplication::processEvents();  // the showing, the layout and the first paint
    chars = static_cast<std::size_t>(s.editor.document()->characterCount());
    benchmark::DoNotOptimize(chars);
  }
  state.counters["chars"] = static_cast<double>(chars);
  state.counters["links"] = static_cast<double>(FindLinkRanges(s.text).size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s.text.size()));
}
BENCHMARK(BM_OpenAndColour2MChars)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FindLinkRanges2MChars(benchmark::State& state) {
  const std::string text = MakeDocument(2'000'000);
  for (auto _ : state) benchmark::DoNotOptimize(FindLinkRanges(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_FindLinkRanges2MChars)->Unit(benchmark::kMillisecond);

}  // namespace
