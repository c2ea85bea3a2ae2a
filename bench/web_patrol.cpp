// One title with 300 link pages of 30 KB from a loopback server, beside a
// bare loop of GETs (one reused libcurl handle) writing the same pages to
// files, in one run:
// - the web fetch stage alone: prints pages/s of both and their ratio (goal:
//   the stage within 1.3 times the bare loop), and the processor time of the
//   thread that runs both, which a loaded machine disturbs less;
// - the whole run: a web patrol started by hand in the program's main window
//   (offscreen) beside a Palm Desktop, which fetches the pages, formats them
//   and installs the patrol document. Prints the times of the bare loop, the
//   whole run and its fetch stage, and both ratios (goals: the whole run
//   within 3 times the bare loop, its fetch stage within 1.3 times). The
//   editor takes in the rest of a long document after the run, in parts
//   while the window answers: the time until it shows all is printed apart.
//   The processor time of the window's thread in the run and its stages is
//   printed too.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/MainWindowRun.h"
#include "bench/support/Clocks.h"
#include "bench/support/Memory.h"
#include "core/EditorView.h"
#include "core/AppState.h"
#include "patrol/PatrolState.h"
#include "patrol/WebPatrol.h"
#include "patrol/WorkFiles.h"
#include "platform/FileIo.h"
#include "platform/StringList.h"
#include "tests/support/TestSupport.h"
#include "tests/support/net/TestServers.h"
#include "titles/TitleRecord.h"

namespace {

constexpr int kLinks = 300;

std::string LinkPage(int i) {
  std::string body = "<html><head><title>link " + std::to_string(i) + "</title></head><body>\n";
  while (body.size() < 30 * 1024) body += "<p>a line of a link page, with <b>some</b> markup in it</p>\n";
  return body + "</body></html>\n";
}

std::string ListPage() {
  std::string body = "<html><body>\n";
  for (int i = 0; i < kLinks; ++i)
    body += "<a href=\"l" + std::to_string(i) + ".htm\">link " + std::to_string(i) + "</a><br>\n";
  return body + "</body></html>\n";
}

std::size_t Collect(char* data, std::size_t size, std::size_t n, void* out) {
  static_cast<std::string*>(out)->append(data, size * n);
  return size * n;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The list page at "/" and the link pages "/l<i>.htm".
void ServePages(testing_support::TestHttpServer& server) {
  server.KeepConnections(5);
  server.server().Get("/", [list = ListPage()](const httplib::Request&, httplib::Response& res) {
    res.set_content(list, "text/html");
  });
  server.server().Get(R"(/l(\d+)\.htm)", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(LinkPage(std::stoi(req.matches[1])), "text/html");
  });
  server.Start();
}

// The bare peer: each link page through one reused handle, written to a file
// of folder. False when a request failed.
template <class Url>
bool BareGets(CURL* curl, const Url& url, const std::string& folder) {
  bool ok = true;
  for (int i = 0; i < kLinks; ++i) {
    std::string body;
    curl_easy_setopt(curl, CURLOPT_URL, url(i).c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    if (curl_easy_perform(curl) != CURLE_OK) ok = false;
    platform::WriteFileReplacing(folder + "/l" + std::to_string(i) + ".htm", body);
  }
  return ok;
}

void AddTitle(PatrolState& s, const std::string& url) {
  s.webTitleList.Add("bench");
  s.webKindList.Add("1");
  s.webUrlList.Add(url);
  s.webFollowLinksList.Add("1");
  for (platform::StringList* l :
       {&s.webLinkScopeList, &s.webLinkSelectList, &s.webLinkNumbersList, &s.webLinkUrlFilterList,
        &s.webLinkTextFilterList, &s.webLinkTextRegexList, &s.webLinkOrderList, &s.webEncodingList,
        &s.webLinkRangeStartList, &s.webLinkRangeEndList, &s.webLinkSpecialStartList, &s.webLinkSpecialEndList,
        &s.webSubLinkTextList, &s.webSubLinkRegexList, &s.webSubLinkOverwriteList, &s.webTitleIndexList,
        &s.webLoginIdList, &s.webLoginPasswordList, &s.webOptionList})
    l->Add("");
  s.webWeekdayList.Add("");
  s.webChecked.push_back(true);
}

void BM_WebFetchStageBesideBareGets(benchmark::State& state) {
  testing_support::TestHttpServer server;
  ServePages(server);
  testing_support::TempDir dir;
  testing_support::WorkDirScope scope(dir.path());
  ResetApp();
  std::filesystem::create_directories(dir.file("01"));
  std::filesystem::create_directories(dir.file("plain"));
  const auto url = [&](int i) { return server.Url("/l" + std::to_string(i) + ".htm"); };

  CURL* curl = curl_easy_init();
  const auto bareLoop = [&] {
    if (!BareGets(curl, url, dir.file("plain"))) state.SkipWithError("plain request failed");
  };
  std::size_t saved = 0;
  const auto stageRun = [&] {
    PatrolState s;
    AddTitle(s, server.Url("/"));
    if (!PatrolWeb(s, false)) state.SkipWithError("the stage did not run");
    saved = s.fetchedPageFiles.Count();
  };
  // Once untimed, so that both find the files and the server warm.
  bareLoop();
  stageRun();
  double plain = 0, stage = 0, plainCpu = 0, stageCpu = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    const double c0 = bench_support::ThreadCpuSeconds();
    bareLoop();
    auto t1 = std::chrono::steady_clock::now();
    const double c1 = bench_support::ThreadCpuSeconds();
    stageRun();
    auto t2 = std::chrono::steady_clock::now();
    const double c2 = bench_support::ThreadCpuSeconds();
    plain += Seconds(t1 - t0);
    stage += Seconds(t2 - t1);
    plainCpu += c1 - c0;
    stageCpu += c2 - c1;
  }
  curl_easy_cleanup(curl);
  if (saved != kLinks + 1) state.SkipWithError("the stage did not save every link page");
  const double n = static_cast<double>(state.iterations());
  const double plainRate = kLinks * n / plain, stageRate = kLinks * n / stage;
  state.counters["plain_pages_per_s"] = plainRate;
  state.counters["stage_pages_per_s"] = stageRate;
  state.counters["ratio"] = stage / plain;
  state.counters["cpu_ratio"] = stageCpu / plainCpu;
  std::printf("%d link pages of 30 KB: bare GETs %.0f pages/s, fetch stage %.0f pages/s, ratio %.2f (goal <= 1.30)\n",
              kLinks, plainRate, stageRate, stage / plain);
  std::printf("processor time a page: bare GETs %.1f us, fetch stage %.1f us, ratio %.2f\n",
              plainCpu / kLinks / n * 1e6, stageCpu / kLinks / n * 1e6, stageCpu / plainCpu);
}
BENCHMARK(BM_WebFetchStageBesideBareGets)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The one web title of the window's runs, following the links of the list
// page at url, checked for the patrol.
void CheckBenchTitle(const std::string& url) {
  AppState& a = App();
  TitleRecord title = NewTitleRecord("bench", platform::Now());
  title.WebKubun = "1";
  title.urlOrPath = url;
  title.followLinks = "1";
  a.SeikeiList.Add(title.Compose());
  a.CheckedWeb = "1\tbench";
}

void BM_WebPatrolWholeRunBesideBareGets(benchmark::State& state) {
  testing_support::TestHttpServer server;
  ServePages(server);
  bench_window::MainWindowRun window;
  if (!window.started()) return state.SkipWithError("the main window did not start");
  CheckBenchTitle(server.Url("/"));
  const std::string plainDir = window.work() + "/plain";
  std::filesystem::create_directories(plainDir);
  const auto url = [&](int i) { return server.Url("/l" + std::to_string(i) + ".htm"); };
  CURL* curl = curl_easy_init();
  // Once untimed, so that both find the files and the server warm.
  BareGets(curl, url, plainDir);
  double plain = 0, run = 0, fetch = 0, show = 0, plainCpu = 0, runCpu = 0, fetchCpu = 0;
  std::size_t pdbs = 0, pdbBytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(window.installDir());
    std::filesystem::create_directories(window.installDir());
    // The run writes its pages into a work folder emptied at the start of the
    // program: the bare loop writes new files too.
    std::filesystem::remove_all(plainDir);
    std::filesystem::create_directories(plainDir);
    state.ResumeTiming();
    auto t0 = std::chrono::steady_clock::now();
    const double b0 = bench_support::ThreadCpuSeconds();
    if (!BareGets(curl, url, plainDir)) state.SkipWithError("plain request failed");
    plainCpu += bench_support::ThreadCpuSeconds() - b0;
    auto t1 = std::chrono::steady_clock::now();
    double fetched = 0, fetchedCpu = 0;
    const auto patrolWeb = Stages().PatrolWeb;
    Stages().PatrolWeb = [&](PatrolState& s, bool offline) {
      const auto f0 = std::chrono::steady_clock::now();
      const double c0 = bench_support::ThreadCpuSeconds();
      const bool done = patrolWeb(s, offline);
      fetchedCpu = bench_support::ThreadCpuSeconds() - c0;
      fetched = Seconds(std::chrono::steady_clock::now() - f0);
      return done;
    };
    const double c1 = bench_support::ThreadCpuSeconds();
    window.PatrolByHand("WebW1");
    const double c2 = bench_support::ThreadCpuSeconds();
    Stages().PatrolWeb = patrolWeb;
    auto t2 = std::chrono::steady_clock::now();
    // The editor takes in the rest of a long document after the run, while
    // the window answers the user: timed apart.
    while (!window.form().RichEdit1View()->ShowsDocument()) QApplication::processEvents();
    show += Seconds(std::chrono::steady_clock::now() - t2);
    pdbs = pdbBytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(window.installDir()))
      if (entry.path().extension() == ".pdb") ++pdbs, pdbBytes += entry.file_size();
    plain += Seconds(t1 - t0);
    run += Seconds(t2 - t1);
    fetch += fetched;
    runCpu += c2 - c1;
    fetchCpu += fetchedCpu;
  }
  curl_easy_cleanup(curl);
  if (pdbs != 1) state.SkipWithError(("documents written: " + std::to_string(pdbs)).c_str());
  if (window.dialogs.boxes != 0) state.SkipWithError("the run showed a message box");
  const double n = static_cast<double>(state.iterations());
  state.counters["plain_ms"] = plain / n * 1000;
  state.counters["run_ms"] = run / n * 1000;
  state.counters["ratio"] = run / plain;
  state.counters["fetch_ratio"] = fetch / plain;
  state.counters["show_ms"] = show / n * 1000;
  state.counters["run_cpu_ms"] = runCpu / n * 1000;
  state.counters["format_cpu_ms"] = (runCpu - fetchCpu) / n * 1000;
  std::printf("%d link pages of 30 KB: bare GETs %.0f ms, whole web patrol %.0f ms (fetch stage %.0f ms, "
              "format and install %.0f ms, .pdb of %zu bytes), ratio %.2f (goal <= 3.00), fetch stage ratio %.2f "
              "(goal <= 1.30); the editor then shows all of it in %.0f ms\n",
              kLinks, plain / n * 1000, run / n * 1000, fetch / n * 1000, (run - fetch) / n * 1000, pdbBytes,
              run / plain, fetch / plain, show / n * 1000);
  state.counters["fetch_cpu_ratio"] = fetchCpu / plainCpu;
  std::printf("processor time of the window's thread: whole run %.0f ms, fetch stage %.0f ms, format and install %.0f ms; "
              "bare GETs %.0f ms, fetch stage ratio %.2f\n",
              runCpu / n * 1000, fetchCpu / n * 1000, (runCpu - fetchCpu) / n * 1000, plainCpu / n * 1000,
              fetchCpu / plainCpu);
}
BENCHMARK(BM_WebPatrolWholeRunBesideBareGets)->Unit(benchmark::kMillisecond)->Iterations(1);

// Ten web patrols of the same title in a row in one window, as a day of timed
// patrols runs them: the memory of each, which must not grow from one run to
// the next (a leak, or a cache that only grows).
void BM_WebPatrolTenRunsMemory(benchmark::State& state) {
  testing_support::TestHttpServer server;
  ServePages(server);
  const double before = bench_support::PeakResidentMb();
  bench_window::MainWindowRun window;
  if (!window.started()) return state.SkipWithError("the main window did not start");
  CheckBenchTitle(server.Url("/"));
  std::printf("%d link pages of 30 KB, ten patrols in one window: peak resident size before the window %.1f MB\n",
              kLinks, before);
  double first = 0, last = 0;
  int run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(window.installDir());
    std::filesystem::create_directories(window.installDir());
    state.ResumeTiming();
    window.PatrolByHand("WebW1");
    while (!window.form().RichEdit1View()->ShowsDocument()) QApplication::processEvents();
    QApplication::processEvents();
    state.PauseTiming();
    const double heap = bench_support::HeapInUseMb();
    if (run == 0) first = heap;
    last = heap;
    std::printf("run %2d: resident %.1f MB, peak %.1f MB, heap in use %.2f MB\n", ++run, bench_support::ResidentMb(),
                bench_support::PeakResidentMb(), heap);
    state.ResumeTiming();
  }
  if (window.dialogs.boxes != 0) state.SkipWithError("the run showed a message box");
  state.counters["peak_MB"] = bench_support::PeakResidentMb();
  state.counters["heap_growth_MB"] = last - first;
}
BENCHMARK(BM_WebPatrolTenRunsMemory)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
