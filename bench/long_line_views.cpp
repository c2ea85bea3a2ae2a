// Showing a page of one line of about 3 MB (a minified page: markup and
// Japanese text, in CP932) in the program's text views without line wrap,
// each as the user opens it, beside a bare QPlainTextEdit without line wrap
// filled with the same text by setPlainText and shown, in the same run, all in
// the program's font:
// - 整形前文書 on a title whose page is the line, from the command that shows
//   it to the end of the event turn that paints it;
// - the document viewer of the main window on a stored document that is the
//   line, opened as selecting its list row does (links coloured), until the
//   editor shows all of it.
// Then the view is scrolled to the middle of the line, as a user drags the
// scroll bar, and the window is made 100 pixels wider, as a user drags its
// edge, each beside the same on the bare editor. Prints both sides and the
// ratios.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Wiring.h"
#include "bench/support/Clocks.h"
#include "bench/support/NoDialogs.h"
#include "core/AppState.h"
#include "core/EditorView.h"
#include "core/Globals.h"
#include "core/MainForm.h"
#include "docbuild/DocCommands.h"
#include "docbuild/DocumentViewer.h"
#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "platform/FileIo.h"
#include "platform/Registry.h"
#include "platform/UiConventions.h"
#include "titles/PreFormatText.h"
#include "titles/PreFormatViewer.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kBytes = 3'000'000;
constexpr int kWider = 100;

// About 3 MB of a minified page, one line with no line break.
const std::string& LongLine() {
  static const std::string text = [] {
    const std::string unit = "<div class=\"item\"><a href=\"http://example.jp/news/12345.html\">" +
                             J("吾輩は猫である。名前はまだ無い。") + "</a><span>2026/12/16</span></div>";
    std::string t;
    while (t.size() < kBytes) t += unit;
    return t;
  }();
  return text;
}

// Makes the window kWider pixels wider and waits for the turn that paints it.
double Widen(QWidget& window) {
  const double t0 = bench_support::WallSeconds();
  window.resize(window.width() + kWider, window.height());
  QApplication::processEvents();
  return bench_support::WallSeconds() - t0;
}

// Scrolls the view to the middle of its line and waits for the turn that
// paints it.
double ScrollToMiddle(QPlainTextEdit& view) {
  const double t0 = bench_support::WallSeconds();
  view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum() / 2);
  QApplication::processEvents();
  return bench_support::WallSeconds() - t0;
}

struct Times {
  double show = 0, scroll = 0, resize = 0;
};

// The bare editor: the same text converted at once, set and shown.
Times Bare(const QSize& size) {
  QPlainTextEdit editor;
  editor.setReadOnly(true);
  editor.setLineWrapMode(QPlainTextEdit::NoWrap);
  editor.resize(size);
  editor.show();
  QApplication::processEvents();
  Times t;
  const double t0 = bench_support::WallSeconds();
  editor.setPlainText(platform::SjisToQ(LongLine()));
  QApplication::processEvents();
  t.show = bench_support::WallSeconds() - t0;
  if (editor.document()->characterCount() < 1000) std::fprintf(stderr, "bare editor empty\n");
  t.scroll = ScrollToMiddle(editor);
  t.resize = Widen(editor);
  return t;
}

using bench_support::NoDialogs;

// A data folder for the program, its font and its conventions.
struct Program {
  std::string dir;
  NoDialogs dialogs;

  Program() {
    char tmpl[] = "/tmp/fv-long-line-bench-XXXXXX";
    dir = mkdtemp(tmpl);
    fs::create_directories(dir + "/registry");
    fs::create_directories(dir + "/02");
    platform::SetRegistryRoot(dir + "/registry");
    fs::current_path(dir);
    platform::InstallDialogs(&dialogs);
    static bool once = [] {
      platform::InstallUiConventions(*qApp);
      InstallFontSubstitutes();
      InstallSubsystemHooks();
      // The editors' font of a fresh settings file.
      QFont font(QStringLiteral("ＭＳ ゴシック"));
      font.setPointSize(10);
      QApplication::setFont(font);
      return true;
    }();
    (void)once;
    workDir = dir;
    ResetApp();
  }
  ~Program() {
    platform::InstallDialogs(nullptr);
    fs::current_path("/");
    fs::remove_all(dir);
  }
};

void Report(benchmark::State& state, const char* what, const Times& view, const Times& bare) {
  const double n = static_cast<double>(state.iterations());
  state.counters["view_ms"] = view.show / n * 1000;
  state.counters["bare_ms"] = bare.show / n * 1000;
  state.counters["ratio"] = view.show / bare.show;
  state.counters["scroll_ms"] = view.scroll / n * 1000;
  state.counters["bare_scroll_ms"] = bare.scroll / n * 1000;
  state.counters["resize_ms"] = view.resize / n * 1000;
  state.counters["bare_resize_ms"] = bare.resize / n * 1000;
  std::printf("%zu bytes on one line, %s: shown in %.0f ms; bare QPlainTextEdit %.0f ms; ratio %.2f\n",
              LongLine().size(), what, view.show / n * 1000, bare.show / n * 1000, view.show / bare.show);
  std::printf("  scrolled to the middle: %.0f ms; bare QPlainTextEdit %.0f ms; ratio %.2f\n", view.scroll / n * 1000,
              bare.scroll / n * 1000, view.scroll / bare.scroll);
  std::printf("  %d pixels wider: %.0f ms; bare QPlainTextEdit %.0f ms; ratio %.2f\n", kWider,
              view.resize / n * 1000, bare.resize / n * 1000, view.resize / bare.resize);
}

void Add(Times& sum, const Times& t) {
  sum.show += t.show;
  sum.scroll += t.scroll;
  sum.resize += t.resize;
}

void BM_PreFormatViewerLongLine(benchmark::State& state) {
  Program program;
  platform::WriteFileAtomic(PreFormatPagePath("long"), LongLine());
  const QSize size(544, 375);
  Bare(size);  // the heap grown as the views find it
  Times view, bare;
  for (auto _ : state) {
    {
      Times t;
      const double t0 = bench_support::WallSeconds();
      // As the title dialog's button opens it.
      TForm8 viewer;
      viewer.resize(size);
      viewer.ShowTitle("long", nullptr);
      viewer.show();
      QApplication::processEvents();
      t.show = bench_support::WallSeconds() - t0;
      auto* editor = viewer.findChild<QPlainTextEdit*>("RichEdit1");
      if (editor->document()->characterCount() < 1000) state.SkipWithError("not shown");
      t.scroll = ScrollToMiddle(*editor);
      t.resize = Widen(viewer);
      Add(view, t);
    }
    Add(bare, Bare(size));
  }
  Report(state, "整形前文書", view, bare);
}
BENCHMARK(BM_PreFormatViewerLongLine)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DocumentViewerLongLine(benchmark::State& state) {
  Program program;
  App().NotForPalm = "1";
  const QSize size(800, 600);
  Bare(size);  // the heap grown as the views find it
  Times view, bare;
  for (auto _ : state) {
    {
      auto form = std::make_unique<TMainForm>(std::vector<std::string>{"folivant"});
      ConnectMainWindow(*form);
      form->resize(size);
      form->show();
      QApplication::processEvents();
      TreeDocList(form->ListView1()).AddRow("long", "");
      platform::WriteFileAtomic(StoredTextPath("long"), LongLine());
      Times t;
      const double t0 = bench_support::WallSeconds();
      MainDocCommands()->viewer().OpenSelectedDoc(0);
      while (!form->RichEdit1View()->ShowsDocument()) QApplication::processEvents();
      QApplication::processEvents();
      t.show = bench_support::WallSeconds() - t0;
      if (form->RichEdit1()->document()->characterCount() < 1000) state.SkipWithError("not shown");
      t.scroll = ScrollToMiddle(*form->RichEdit1());
      t.resize = Widen(*form);
      Add(view, t);
    }
    Add(bare, Bare(size));
  }
  Report(state, "the document viewer", view, bare);
}
BENCHMARK(BM_DocumentViewerLongLine)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
