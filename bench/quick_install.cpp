// The quick install of 10 MB of pasted Japanese text on the real main window
// (offscreen): the clipboard holds the text, the "速攻ｲﾝｽﾄｰﾙ予約" command runs
// until the .pdb exists. Beside it, in the same run, the same text through the
// bare stages called directly: the converter (the clipboard's text to
// Shift_JIS), the formatter with the switches the command used, and the
// PalmDOC writer. Prints both, their ratio (goal <= 1.5) and the command's
// MB/s (goal >= 5), and the time the editor then takes to show the document.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "app/Wiring.h"
#include "bench/support/Clocks.h"
#include "bench/support/Memory.h"
#include "bench/support/NoDialogs.h"
#include "core/AppState.h"
#include "core/EditorView.h"
#include "core/Globals.h"
#include "core/Helpers.h"
#include "core/MainForm.h"
#include "core/ViewHooks.h"
#include "docbuild/FileCommands.h"
#include "docbuild/IndexSteps.h"
#include "docbuild/PalmDoc.h"
#include "docbuild/RunSettings.h"
#include "docbuild/TextFormatter.h"
#include "platform/Codec.h"
#include "platform/DateTime.h"
#include "platform/Dialogs.h"
#include "platform/FileIo.h"
#include "platform/Registry.h"
#include "platform/UiConventions.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kBytes = 10 * 1000 * 1000;

struct Times {
  double wall = 0, cpu = 0;
};

template <class F>
void Measure(Times& into, F&& f) {
  const auto w0 = std::chrono::steady_clock::now();
  const double c0 = bench_support::ThreadCpuSeconds();
  f();
  into.cpu += bench_support::ThreadCpuSeconds() - c0;
  into.wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
}

QApplication& Qt() {
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  static bool env = (setenv("QT_QPA_PLATFORM", "offscreen", 1), true);
  (void)env;
  static QApplication* app = [] {
    auto* a = new QApplication(argc, argv);
    platform::InstallUiConventions(*a);
    return a;
  }();
  return *app;
}

// About `bytes` bytes of Shift_JIS text: paragraphs of Japanese sentences
// broken into lines, half-width kana, English lines, addresses and headings,
// with empty lines between the paragraphs.
std::string MakeText(std::size_t bytes) {
  static const char* kLines[] = {
      "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。",
      "何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。",
      "　本日の東京は晴れ、午後から会議の予定です。掲示板への書き込みを募集しています。",
      "ｶﾀｶﾅの半角文字も混じります。ｺﾝﾋﾟｭｰﾀｰ",
      "The quick brown fox jumps over the lazy dog again and again.",
      "詳しくは http://www.example.co.jp/news/index.html をご覧ください。",
      "連絡先: info@example.jp （平日のみ）",
      "■第一章　はじめに",
      "",
  };
  std::mt19937 rng(3);
  std::string text;
  text.reserve(bytes + 200);
  while (text.size() < bytes) {
    const std::string line = platform::Utf8ToSjis(kLines[rng() % (sizeof kLines / sizeof *kLines)]);
    text += line;
    text += "\r\n";
  }
  return text;
}

using bench_support::NoDialogs;

struct Window {
  std::string dir, pdbDir;
  std::string text;      // CP932
  QString clipboard;     // as the clipboard holds it
  NoDialogs dialogs;
  std::unique_ptr<TMainForm> form;

  explicit Window(std::size_t bytes = kBytes) {
    Qt();
    char tmpl[] = "/tmp/fv-quick-install-bench-XXXXXX";
    dir = mkdtemp(tmpl);
    pdbDir = dir + "/pdb";
    fs::create_directories(pdbDir);
    fs::create_directories(dir + "/registry");
    platform::SetRegistryRoot(dir + "/registry");
    fs::current_path(dir);
    platform::InstallDialogs(&dialogs);
    InstallFontSubstitutes();
    InstallSubsystemHooks();
    form = std::make_unique<TMainForm>(std::vector<std::string>{"folivant"});
    ConnectMainWindow(*form);
    form->resize(800, 600);
    form->show();
    QApplication::processEvents();
    AppState& a = App();
    a.NotForPalm = "2";
    a.fileCopyDir = "1\t0\t" + pdbDir + "\t\t0\t\t";
    text = MakeText(bytes);
    clipboard = platform::SjisToQ(text);
  }
  ~Window() {
    form.reset();
    platform::InstallDialogs(nullptr);
    fs::current_path("/");
    fs::remove_all(dir);
  }

  void EmptyPdbFolder() {
    for (const auto& e : fs::directory_iterator(pdbDir)) fs::remove(e.path());
  }
  bool PdbExists() const { return !fs::is_empty(pdbDir); }

  // The command as the user gives it, until it returns (the .pdb exists).
  void QuickInstall() {
    QAction* item = form->Item("SpeedButton7");
    item->setVisible(true);
    item->setEnabled(true);
    item->trigger();
  }
  // The editor showing the document once control returns.
  void ShowDocument() {
    while (!form->RichEdit1View()->ShowsDocument()) QApplication::processEvents();
  }

  // The same text through the bare stages, with the switches of the last build.
  void BareStages() {
    AppState& a = App();
    const RunSettings& run = Run();
    const std::string sjis = ViewTextToEditor(clipboard);
    a.editStrList.SetText(sjis);
    a.editStrList.Add("");
    const bool formatting = !run.installOnly;
    if (run.swCutOut) CutOutRange();
    if (run.swDelete) DeleteRanges(run.deleteStart, run.deleteEnd);
    TrimLineEnds(run.swBlankAtLineEnd);
    if (formatting) {
      if (run.swShortenRows) ShortenLineRows();
      if (run.swMarkToBlank) ReplaceLeadingMarkChar();
      if (run.swLeadBlanks) RemoveLeadingBlanks(run.swBreakAtLeadBlank);
      if (run.swJoinLines) JoinBrokenLines(run.swBreakAtLeadBlank);
      else CollapseEmptyLines();
      if (run.swRemoveEmptyLines) RemoveEmptyLines();
    }
    if (!run.swNoHeader) {
      a.editStrList.Insert(0, a.ruleLineText);
      a.editStrList.Insert(0, "2026/12/14 09:00 by Folivant");
      a.editStrList.Insert(0, "bare");
    }
    if (formatting) {
      for (std::string& line : a.editStrList)
        if (HasHalfWidthKana(line)) line = ToZenkakuKana(line);
      ConvertSpecialChars();
      if (run.swIndex && run.indexKind == 0) BuildKeywordIndex("bare");
    }
    const std::string txt = dir + "/bare.txt", pdb = dir + "/bare.pdb";
    platform::WriteFileAtomic(txt, a.editStrList.Text());
    const char* argv[] = {"txt2pdb", txt.c_str(), pdb.c_str(), "bare"};
    std::string message;
    ConvertTextToPalmDoc(4, argv, message);
  }
};

void BM_QuickInstall10MBBesideBareStages(benchmark::State& state) {
  Window w;
  QGuiApplication::clipboard()->setText(w.clipboard);
  QApplication::processEvents();
  // Once untimed: the switches of the build, warm files.
  w.QuickInstall();
  w.ShowDocument();
  if (!w.PdbExists()) state.SkipWithError("the quick install made no .pdb");
  w.BareStages();
  Times bare, command, show;
  for (auto _ : state) {
    w.EmptyPdbFolder();
    Measure(bare, [&] { w.BareStages(); });
    Measure(command, [&] { w.QuickInstall(); });
    if (!w.PdbExists()) state.SkipWithError("the quick install made no .pdb");
    Measure(show, [&] { w.ShowDocument(); });
  }
  const double n = static_cast<double>(state.iterations());
  const double mb = static_cast<double>(w.text.size()) / 1e6;
  state.counters["bare_s"] = bare.wall / n;
  state.counters["command_s"] = command.wall / n;
  state.counters["show_s"] = show.wall / n;
  state.counters["ratio"] = command.wall / bare.wall;
  state.counters["MB_per_s"] = mb * n / command.wall;
  for (const auto& [what, t] : {std::pair{"wall", std::pair{bare.wall, std::pair{command.wall, show.wall}}},
                                std::pair{"cpu ", std::pair{bare.cpu, std::pair{command.cpu, show.cpu}}}}) {
    const double b = t.first / n, c = t.second.first / n, v = t.second.second / n;
    std::printf("%.1f MB pasted, %s: bare stages %.3f s, quick install %.3f s, ratio %.2f (goal <= 1.50), "
                "%.1f MB/s (goal >= 5); the editor then shows it in %.3f s\n",
                mb, what, b, c, c / b, mb / c, v);
  }
}
BENCHMARK(BM_QuickInstall10MBBesideBareStages)->Unit(benchmark::kMillisecond)->Iterations(3);

// The quick install of 30 MB, five times in one window: the peak resident size
// of the first, and the memory after each, which must not grow from one
// install to the next.
void BM_QuickInstall30MBMemory(benchmark::State& state) {
  const double before = bench_support::PeakResidentMb();
  Window w(30 * 1000 * 1000);
  QGuiApplication::clipboard()->setText(w.clipboard);
  QApplication::processEvents();
  std::printf("%.1f MB pasted: peak resident size before the installs %.1f MB (the text made and on the clipboard)\n",
              static_cast<double>(w.text.size()) / 1e6, bench_support::PeakResidentMb());
  (void)before;
  double first = 0, last = 0;
  int run = 0;
  for (auto _ : state) {
    w.EmptyPdbFolder();
    w.QuickInstall();
    if (!w.PdbExists()) state.SkipWithError("the quick install made no .pdb");
    w.ShowDocument();
    QApplication::processEvents();
    state.PauseTiming();
    const double heap = bench_support::HeapInUseMb();
    if (run == 0) first = heap;
    last = heap;
    std::printf("install %d: resident %.1f MB, peak %.1f MB, heap in use %.2f MB\n", ++run,
                bench_support::ResidentMb(), bench_support::PeakResidentMb(), heap);
    state.ResumeTiming();
  }
  state.counters["peak_MB"] = bench_support::PeakResidentMb();
  state.counters["heap_growth_MB"] = last - first;
}
BENCHMARK(BM_QuickInstall30MBMemory)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
