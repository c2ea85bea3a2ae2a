// The format stage on one title with 300 followed link pages of 30 KB each,
// against the HTML-to-text converter alone on the same pages (the goal: the
// stage within twice the converter's time). Prints pages per second as the
// counter "pages=<n>/s". The stage runs once without a window and once with
// the main window (offscreen) showing the document and the status texts, as
// in a patrol run: the editor shows the document once, when the run ends.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <QApplication>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/AppState.h"
#include "core/EditorView.h"
#include "core/Globals.h"
#include "core/MainForm.h"
#include "core/ViewHooks.h"
#include "docbuild/DocCommands.h"
#include "docbuild/RunSettings.h"
#include "html/HtmlToText.h"
#include "patrol/FormatStage.h"
#include "patrol/PatrolState.h"
#include "patrol/WebConversion.h"
#include "patrol/WorkFiles.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"

namespace {

constexpr int kLinks = 300;
constexpr std::size_t kPageBytes = 30000;

std::string MakePage(int n) {
  std::string p = "<HTML><HEAD><META http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">"
                  "<TITLE>" + J("記事") + std::to_string(n) + "</TITLE></HEAD><BODY>\r\n";
  for (int i = 0; p.size() < kPageBytes; ++i) {
    p += "<P>" + J("本日の東京は晴れ、午後から会議の予定です。掲示板への書き込みを募集しています。") +
         "<A HREF=\"/news/" + std::to_string(n * 100 + i) + ".html\">" + J("続きを読む") + "</A><BR>\r\n";
    if (i % 8 == 0)
      p += "<TABLE><TR><TD>" + J("株価") + "</TD><TD>" + std::to_string(1000 + i) + "</TD></TR></TABLE>\r\n";
  }
  return p + "</BODY></HTML>\r\n";
}

struct Setup {
  std::string dir;
  std::vector<std::string> pages;
  PatrolState state;

  Setup() {
    char tmpl[] = "/tmp/fv-format-bench-XXXXXX";
    dir = mkdtemp(tmpl);
    for (const char* d : {"01", "02", "02F", "USER"}) std::filesystem::create_directories(dir + "/" + d);
    ApplySettings();
    std::string urls = "Bench\t", texts = "Bench\t";
    for (int k = 0; k < kLinks; ++k) {
      const std::string url = "http://127.0.0.1/page" + std::to_string(k) + ".html";
      pages.push_back(MakePage(k));
      platform::WriteFileAtomic(LinkPagePath(url), pages.back());
      state.fetchedPageFiles.Add(LinkPagePath(url));
      urls += url + "\t";
      texts += "page " + std::to_string(k) + "\t";
    }
    platform::WriteFileAtomic(TitlePagePath("Bench"), MakePage(-1));
    state.fetchedPageFiles.Add(TitlePagePath("Bench"));
    state.links.subAllURLList.Add(urls);
    state.links.subAllURLtitleList.Add(texts);
    state.webTitleList.Add("Bench");
    state.webUrlList.Add("http://127.0.0.1/");
    state.webFollowLinksList.Add("1");
    state.webLinkSelectList.Add("0");
    state.webLinkNumbersList.Add("");
    state.webLinkOrderList.Add("0");
    state.webTitleIndexList.Add("0");
    state.webChecked.push_back(true);
  }
  // The work folder and the one title (kind "1", link save mode "1").
  void ApplySettings() {
    workDir = dir;
    AppState& a = App();
    a.NotForPalm = "1";
    a.currentUserDir = "USER";
    a.fileCopyDir = "0\t0\t\t\t";
    std::string record(101, '\t');
    record = "Bench\t" + record.substr(1);
    a.SeikeiList.Clear();
    a.SeikeiList.Add(SetField(SetField(SetField(record, 30, "1"), 32, "1"), 53, "1"));
  }
  // FOLIVANT_BENCH_KEEP set: the work folder stays, for comparing the
  // files of two builds.
  ~Setup() {
    if (getenv("FOLIVANT_BENCH_KEEP")) fprintf(stderr, "kept %s\n", dir.c_str());
    else std::filesystem::remove_all(dir);
  }

  static std::string SetField(const std::string& record, int n, const std::string& value) {
    std::size_t from = 0;
    for (int i = 1; i < n; ++i) from = record.find('\t', from) + 1;
    const std::size_t to = record.find('\t', from);
    return record.substr(0, from) + value + record.substr(to);
  }
};

Setup& Shared() {
  static Setup setup;
  return setup;
}

void SetRate(benchmark::State& state) {
  state.counters["pages"] =
      benchmark::Counter(static_cast<double>(kLinks) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

void BM_FormatStage(benchmark::State& state) {
  Setup& s = Shared();
  for (auto _ : state) FormatWebPages(s.state);
  SetRate(state);
}

// The main window of the program (offscreen), made once in the setup's work
// folder; it stays to the end of the process.
TMainForm& Window() {
  static TMainForm* form = [] {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    new QApplication(argc, argv);
    Setup& s = Shared();
    std::filesystem::current_path(s.dir);
    InstallDocumentListHooks();
    auto* f = new TMainForm({"bench"});
    f->resize(800, 600);
    f->show();
    QApplication::processEvents();
    s.ApplySettings();  // over what the start-up read
    return f;
  }();
  return *form;
}

// The window thread's page faults and kernel time so far.
struct ThreadUsage {
  double faults = 0, kernelMs = 0;
  static ThreadUsage Now() {
    rusage u {};
    getrusage(RUSAGE_THREAD, &u);
    return {static_cast<double>(u.ru_minflt + u.ru_majflt),
            static_cast<double>(u.ru_stime.tv_sec) * 1e3 + static_cast<double>(u.ru_stime.tv_usec) / 1e3};
  }
};

// As in a run: the editor held while the stage runs, then shown once (the
// showing is timed apart, as "show_ms"). The stage's page faults and kernel
// time per run are printed as "faults" and "sys_ms".
void BM_FormatStageInTheWindow(benchmark::State& state) {
  TMainForm& form = Window();
  Setup& s = Shared();
  double show = 0, faults = 0, kernelMs = 0;
  for (auto _ : state) {
    const ThreadUsage before = ThreadUsage::Now();
    {
      const EditorViewHold run;
      FormatWebPages(s.state);
    }
    const ThreadUsage after = ThreadUsage::Now();
    faults += after.faults - before.faults;
    kernelMs += after.kernelMs - before.kernelMs;
    state.PauseTiming();
    const auto t0 = std::chrono::steady_clock::now();
    while (!form.RichEdit1View()->ShowsDocument()) QApplication::processEvents();
    show += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    state.ResumeTiming();
  }
  SetRate(state);
  const auto runs = static_cast<double>(state.iterations());
  state.counters["show_ms"] = show / runs;
  state.counters["faults"] = faults / runs;
  state.counters["sys_ms"] = kernelMs / runs;
}

// The stage's own work on each link page (conversion by the title's rules,
// the "02" copy, the view) without the document build that follows.
void BM_ConvertEachPage(benchmark::State& state) {
  Setup& s = Shared();
  for (auto _ : state)
    for (const std::string& page : s.pages) {
      App().editStrList.SetText(page);
      ConvertWebPageToText(s.state, 0, "Bench", 0);
    }
  SetRate(state);
}

void BM_HtmlToPlainTextAlone(benchmark::State& state) {
  Setup& s = Shared();
  for (auto _ : state)
    for (const std::string& page : s.pages) benchmark::DoNotOptimize(HtmlToPlainText(page, 0, 15, "shift_jis"));
  SetRate(state);
}

}  // namespace

BENCHMARK(BM_FormatStage)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FormatStageInTheWindow)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ConvertEachPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlToPlainTextAlone)->Unit(benchmark::kMillisecond);
