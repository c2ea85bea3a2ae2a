// Typing into a long document in the real main window (offscreen): a
// 150,000-line document of about 6.5 MB (links on every tenth line) is shown
// in the editor, and characters and Enter are typed as key events at its
// start, middle and end; also a paste into its middle, deleting a large
// selection, undo and redo, and reading the document back after the edit (as
// 保存 and the install do). Prints the processor time of each keystroke and
// command, and beside it the time of showing the document once. FV_LINES
// sets another number of lines: a keystroke costs the same in 3,000 lines.
//
// A jump to the next heading and a short paste, each after a key typed,
// read the whole edited text back into the document before they acted:
// 115 ms and 84 ms for this document (the read-back alone 66-230 ms under
// load), against 2.2 ms and 1.7 ms once they read the editor itself.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/MainWindowRun.h"
#include "bench/support/Clocks.h"
#include "core/AppState.h"
#include "core/EditorView.h"
#include "core/MainForm.h"
#include "core/ViewHooks.h"
#include "platform/Codec.h"
#include "platform/Sjis.h"

namespace {

const int kLines = std::getenv("FV_LINES") ? std::atoi(std::getenv("FV_LINES")) : 150000;

// Under an index of 200 headings, as a patrol result has.
std::string Document() {
  const std::string jp = J("吾輩は猫である。名前はまだ無い。");
  constexpr int kHeadings = 200;
  std::string t = "#!Quarn index " + std::to_string(kHeadings) + "\r\n";
  for (int h = 0; h < kHeadings; ++h)
    t += std::to_string(kHeadings + 2 + h * (kLines / kHeadings)) + ":heading " + std::to_string(h) + "\r\n";
  for (int i = 0; i < kLines; ++i) {
    if (i % 10 == 5) t += "see http://example.com/page/" + std::to_string(i) + " for more";
    else if (i % 3 == 2) t += jp + std::to_string(i);
    else t += "a line of a link page, with some markup " + std::to_string(i);
    t += "\r\n";
  }
  return t;
}

void Settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

void Key(QWidget* w, int key, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(w, &release);
  Settle();
}

template <class F>
double CpuMs(F&& f) {
  const double t0 = bench_support::ProcessCpuSeconds();
  f();
  return (bench_support::ProcessCpuSeconds() - t0) * 1000;
}

void BM_TypingIntoALongDocument(benchmark::State& state) {
  bench_window::MainWindowRun run;
  TMainForm& form = run.form();
  QPlainTextEdit* ed = form.RichEdit1();
  const std::string doc = Document();
  for (auto _ : state) {
    const double show = CpuMs([&] {
      SetEditorText(doc);
      form.RichEdit1View()->ShowDocument();
      Settle();
    });
    std::printf("%zu bytes shown: %.1f ms\n", doc.size(), show);
    form.ShowIndexPanel(true);
    Settle();
    const int places[] = {0, ed->document()->characterCount() / 2, ed->document()->characterCount() - 1};
    const char* names[] = {"start", "middle", "end"};
    for (int p = 0; p < 3; ++p) {
      QTextCursor c(ed->document());
      c.setPosition(places[p]);
      ed->setTextCursor(c);
      Settle();
      constexpr int kKeys = 20;
      const double chars = CpuMs([&] {
        for (int k = 0; k < kKeys; ++k) Key(ed, Qt::Key_A, "a");
      });
      const double enters = CpuMs([&] {
        for (int k = 0; k < kKeys; ++k) Key(ed, Qt::Key_Return, "\r");
      });
      const double backs = CpuMs([&] {
        for (int k = 0; k < kKeys; ++k) Key(ed, Qt::Key_Backspace, "");
      });
      std::printf("at the %s: a character %.2f ms, Enter %.2f ms, Backspace %.2f ms a key\n", names[p],
                  chars / kKeys, enters / kKeys, backs / kKeys);
    }
    auto* next = form.findChild<QToolButton*>("SpeedButton11");
    double jumps = 0, pastes = 0;
    QGuiApplication::clipboard()->setText("pasted");
    Settle();
    constexpr int kRounds = 5;
    for (int k = 0; k < kRounds; ++k) {
      Key(ed, Qt::Key_A, "a");
      jumps += CpuMs([&] {
        next->click();
        Settle();
      });
      Key(ed, Qt::Key_A, "a");
      pastes += CpuMs([&] {
        form.Item("P1")->trigger();
        Settle();
      });
    }
    std::printf("after a key: the next heading %.1f ms, a short paste %.1f ms\n", jumps / kRounds, pastes / kRounds);
    auto* last = form.findChild<QToolButton*>("SpeedButton10");
    auto* first = form.findChild<QToolButton*>("SpeedButton13");
    double lasts = 0;
    for (int k = 0; k < kRounds; ++k) {
      Key(ed, Qt::Key_A, "a");
      lasts += CpuMs([&] {
        last->click();
        Settle();
      });
      first->click();
      Settle();
    }
    std::printf("after a key: the last heading %.1f ms\n", lasts / kRounds);
    const double read = CpuMs([&] { benchmark::DoNotOptimize(EditorText().size()); });
    std::printf("reading the edited document back: %.1f ms\n", read);
    QGuiApplication::clipboard()->setText(QString(20000, QChar(u'x')) + "\n" + QString::fromUtf16(u"日本語"));
    QTextCursor mid(ed->document());
    mid.setPosition(ed->document()->characterCount() / 2);
    ed->setTextCursor(mid);
    Settle();
    const double paste = CpuMs([&] {
      form.Item("P1")->trigger();
      Settle();
    });
    std::printf("paste of 20 KB into the middle: %.1f ms\n", paste);
    const double selectDelete = CpuMs([&] {
      QTextCursor c(ed->document());
      c.setPosition(1000);
      c.setPosition(ed->document()->characterCount() - 1000, QTextCursor::KeepAnchor);
      ed->setTextCursor(c);
      Settle();
      Key(ed, Qt::Key_Delete, "");
    });
    std::printf("deleting nearly all: %.1f ms\n", selectDelete);
    const double undo = CpuMs([&] {
      form.Item("Undo1")->trigger();
      Settle();
    });
    std::printf("undo of it: %.1f ms\n", undo);
    const double selectAll = CpuMs([&] {
      form.Item("SelectAll1")->trigger();
      Settle();
    });
    std::printf("select all: %.1f ms\n", selectAll);
    const double end = CpuMs([&] {
      ed->moveCursor(QTextCursor::End);
      Settle();
    });
    std::printf("to the end: %.1f ms\n", end);
    // 10 MB pasted with Ctrl+V, the editor's own key, into the emptied
    // editor and then into the middle of the text.
    QString big;
    for (int i = 0; big.size() < 10'000'000; ++i)
      big += QString::fromUtf16(u"吾輩は猫である。名前はまだ無い。") + QString::number(i) + "\r\n";
    QGuiApplication::clipboard()->setText(big);
    form.Item("S1")->trigger();
    Settle();
    auto ctrlV = [&] {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, "\x16");
      QApplication::sendEvent(ed, &press);
      Settle();
    };
    const double pasteEmpty = CpuMs(ctrlV);
    QTextCursor half(ed->document());
    half.setPosition(ed->document()->characterCount() / 2);
    ed->setTextCursor(half);
    const double pasteMiddle = CpuMs(ctrlV);
    std::printf("Ctrl+V of %lld characters: into the emptied editor %.1f ms, into the middle %.1f ms\n",
                static_cast<long long>(big.size()), pasteEmpty, pasteMiddle);
    const double keyAfter = CpuMs([&] { Key(ed, Qt::Key_A, "a"); });
    std::printf("a key then: %.1f ms\n", keyAfter);
    const double read2 = CpuMs([&] { benchmark::DoNotOptimize(EditorText().size()); });
    std::printf("reading back: %.1f ms\n", read2);
  }
}
BENCHMARK(BM_TypingIntoALongDocument)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
