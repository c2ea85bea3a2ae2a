// Showing a long document (150,000 lines, about 6.5 MB of CP932) in the main
// window's kind of editor (a QPlainTextEdit without line wrap, shown), each
// beside setPlainText of the whole text converted at once on an emptied
// editor, in the same run:
// - EditorView as the program uses it: the CPU time of the event turn that
//   shows the document once control returns (alone and in place of a shown
//   document) and of taking in the rest part by part until it shows all;
// - ways of taking a long text in part by part: insertText per part with the
//   undo stack off (parts of 256 K to 8 M), in an edit block, and into a
//   document apart that the editor then takes over;
// - the conversion alone: the whole text at once with its line ends changed
//   after it, beside part by part with the line ends changed in its pass.
// Prints both sides and the ratio.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "bench/support/Clocks.h"
#include "core/EditorView.h"
#include "core/ViewHooks.h"
#include "platform/Codec.h"
#include "platform/Sjis.h"

namespace {

constexpr int kLines = 150000;

// Two lines of ASCII for one of Japanese, about 6.5 MB.
const std::string& Document() {
  static const std::string text = [] {
    const std::string jp = J("吾輩は猫である。名前はまだ無い。");
    std::string t;
    for (int i = 0; i < kLines; ++i) {
      if (i % 3 == 2) t += jp + std::to_string(i);
      else t += "a line of a link page, with some markup " + std::to_string(i);
      t += "\r\n";
    }
    return t;
  }();
  return text;
}

std::unique_ptr<QPlainTextEdit> NewEditor() {
  auto editor = std::make_unique<QPlainTextEdit>();
  editor->setLineWrapMode(QPlainTextEdit::NoWrap);
  editor->resize(800, 600);
  editor->show();
  QApplication::processEvents();
  return editor;
}

// The whole text converted and set at once, on an emptied editor.
double WholeSetPlainText() {
  auto editor = NewEditor();
  const double t0 = bench_support::ProcessCpuSeconds();
  editor->clear();
  editor->setPlainText(EditorTextToView(Document()));
  QApplication::processEvents();
  return bench_support::ProcessCpuSeconds() - t0;
}

void Report(benchmark::State& state, const std::string& what, double way, double whole,
            const char* wholeWhat = "setPlainText of the whole") {
  const double n = static_cast<double>(state.iterations());
  state.counters["way_ms"] = way / n * 1000;
  state.counters["whole_ms"] = whole / n * 1000;
  state.counters["ratio"] = way / whole;
  std::printf("%zu bytes, %s: %.0f ms of CPU; %s %.0f ms; ratio %.2f\n", Document().size(), what.c_str(),
              way / n * 1000, wholeWhat, whole / n * 1000, way / whole);
}

void BM_EditorViewShowsALongDocument(benchmark::State& state) {
  WholeSetPlainText();  // the heap grown as the others find it
  double turn = 0, again = 0, rest = 0, whole = 0;
  for (auto _ : state) {
    auto editor = NewEditor();
    EditorView view(editor.get());
    QApplication::processEvents();
    // The turn in which control returns shows the start.
    SetEditorText(Document());
    const double t0 = bench_support::ProcessCpuSeconds();
    QApplication::processEvents();
    const double t1 = bench_support::ProcessCpuSeconds();
    while (!view.ShowsDocument()) QApplication::processEvents();
    const double t2 = bench_support::ProcessCpuSeconds();
    if (editor->document()->blockCount() != kLines + 1) state.SkipWithError("not all lines shown");
    // A next document in place of the shown one: the old text goes in that turn.
    SetEditorText(Document());
    const double t3 = bench_support::ProcessCpuSeconds();
    QApplication::processEvents();
    again += bench_support::ProcessCpuSeconds() - t3;
    while (!view.ShowsDocument()) QApplication::processEvents();
    turn += t1 - t0;
    rest += t2 - t1;
    whole += WholeSetPlainText();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["turn_ms"] = turn / n * 1000;
  state.counters["again_ms"] = again / n * 1000;
  std::printf("%zu bytes: the turn that shows it %.1f ms of CPU (%.1f ms in place of a shown one), all of it "
              "shown %.0f ms later\n",
              Document().size(), turn / n * 1000, again / n * 1000, rest / n * 1000);
  Report(state, "EditorView, the turn that shows it and the rest", turn + rest, whole);
}
BENCHMARK(BM_EditorViewShowsALongDocument)->Unit(benchmark::kMillisecond)->Iterations(3);

// Takes the text in part by part, turning the event loop between the parts.
using PartWay = std::function<void(QPlainTextEdit&, const QString& part)>;

double ByParts(qsizetype partSize, const PartWay& put) {
  auto editor = NewEditor();
  const double t0 = bench_support::ProcessCpuSeconds();
  const QString text = EditorTextToView(Document());
  editor->clear();
  for (qsizetype at = 0; at < text.size();) {
    qsizetype end = at + partSize >= text.size() ? text.size() : text.indexOf(u'\n', at + partSize);
    if (end < 0) end = text.size();
    put(*editor, text.sliced(at, end - at));
    at = end;
    QApplication::processEvents();
  }
  return bench_support::ProcessCpuSeconds() - t0;
}

void InsertText(QPlainTextEdit& editor, const QString& part) {
  QTextDocument* doc = editor.document();
  doc->setUndoRedoEnabled(false);
  QTextCursor cursor(doc);
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(part);
  doc->setUndoRedoEnabled(true);
}

void BM_PartsByInsertText(benchmark::State& state) {
  WholeSetPlainText();
  const qsizetype size = state.range(0) * 1024;
  double way = 0, whole = 0;
  for (auto _ : state) {
    way += ByParts(size, InsertText);
    whole += WholeSetPlainText();
  }
  Report(state, "insertText per part of " + std::to_string(state.range(0)) + " K", way, whole);
}
BENCHMARK(BM_PartsByInsertText)->Arg(256)->Arg(512)->Arg(1024)->Arg(8192)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PartsByInsertTextInEditBlocks(benchmark::State& state) {
  WholeSetPlainText();
  double way = 0, whole = 0;
  for (auto _ : state) {
    way += ByParts(512 * 1024, [](QPlainTextEdit& editor, const QString& part) {
      QTextDocument* doc = editor.document();
      doc->setUndoRedoEnabled(false);
      QTextCursor cursor(doc);
      cursor.beginEditBlock();
      cursor.movePosition(QTextCursor::End);
      cursor.insertText(part);
      cursor.endEditBlock();
      doc->setUndoRedoEnabled(true);
    });
    whole += WholeSetPlainText();
  }
  Report(state, "insertText per part of 512 K in an edit block", way, whole);
}
BENCHMARK(BM_PartsByInsertTextInEditBlocks)->Unit(benchmark::kMillisecond)->Iterations(3);

// The parts go into a document of their own; the editor takes it over at the end.
void BM_PartsIntoADocumentApart(benchmark::State& state) {
  WholeSetPlainText();
  double way = 0, whole = 0;
  for (auto _ : state) {
    auto editor = NewEditor();
    const double t0 = bench_support::ProcessCpuSeconds();
    const QString text = EditorTextToView(Document());
    auto* doc = new QTextDocument(editor.get());
    doc->setDocumentLayout(new QPlainTextDocumentLayout(doc));
    doc->setDefaultFont(editor->document()->defaultFont());
    doc->setUndoRedoEnabled(false);
    QTextCursor cursor(doc);
    for (qsizetype at = 0; at < text.size();) {
      qsizetype end = at + 512 * 1024 >= text.size() ? text.size() : text.indexOf(u'\n', at + 512 * 1024);
      if (end < 0) end = text.size();
      cursor.movePosition(QTextCursor::End);
      cursor.insertText(text.sliced(at, end - at));
      at = end;
      QApplication::processEvents();
    }
    doc->setUndoRedoEnabled(true);
    editor->setDocument(doc);
    QApplication::processEvents();
    way += bench_support::ProcessCpuSeconds() - t0;
    whole += WholeSetPlainText();
  }
  Report(state, "parts of 512 K into a document apart, then setDocument", way, whole);
}
BENCHMARK(BM_PartsIntoADocumentApart)->Unit(benchmark::kMillisecond)->Iterations(3);

// The conversion alone.
void BM_ConversionWholeAndByParts(benchmark::State& state) {
  double whole = 0, parts = 0;
  const std::string& text = Document();
  for (auto _ : state) {
    const double t0 = bench_support::ProcessCpuSeconds();
    QString all = platform::SjisToQ(text);
    all.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    all.replace(u'\r', u'\n');
    const double t1 = bench_support::ProcessCpuSeconds();
    qsizetype n = 0;
    for (std::size_t at = 0; at < text.size();) {
      // Cut after a line end, stepping over double-byte characters.
      std::size_t end = platform::SjisFind(std::string_view(text).substr(at), "\r\n", 512 * 1024);
      end = end == std::string_view::npos ? text.size() : at + end + 2;
      n += EditorTextToView(std::string_view(text).substr(at, end - at)).size();
      at = end;
    }
    parts += bench_support::ProcessCpuSeconds() - t1;
    whole += t1 - t0;
    if (n != all.size()) state.SkipWithError("the parts differ from the whole");
  }
  Report(state, "converted part by part, line ends in the same pass", parts, whole,
         "the whole, then its line ends");
}
BENCHMARK(BM_ConversionWholeAndByParts)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
