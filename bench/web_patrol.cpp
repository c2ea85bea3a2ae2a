// The web fetch stage on one title with 300 link pages of 30 KB from a
// loopback server, beside a bare loop of GETs (one reused libcurl handle)
// writing the same pages to files, in one run. Prints pages/s of both and
// their ratio (goal: the stage within 1.5 times the bare loop).
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/AppState.h"
#include "patrol/PatrolState.h"
#include "patrol/WebPatrol.h"
#include "patrol/WorkFiles.h"
#include "platform/FileIo.h"
#include "platform/StringList.h"
#include "tests/support/TestSupport.h"
#include "tests/support/net/TestServers.h"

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
  server.KeepConnections(5);
  const std::string list = ListPage();
  server.server().Get("/", [&](const httplib::Request&, httplib::Response& res) { res.set_content(list, "text/html"); });
  server.server().Get(R"(/l(\d+)\.htm)", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(LinkPage(std::stoi(req.matches[1])), "text/html");
  });
  server.Start();
  testing_support::TempDir dir;
  testing_support::WorkDirScope scope(dir.path());
  ResetApp();
  std::filesystem::create_directories(dir.file("01"));
  std::filesystem::create_directories(dir.file("plain"));
  const auto url = [&](int i) { return server.Url("/l" + std::to_string(i) + ".htm"); };

  CURL* curl = curl_easy_init();
  const auto bareLoop = [&] {
    for (int i = 0; i < kLinks; ++i) {
      std::string body;
      curl_easy_setopt(curl, CURLOPT_URL, url(i).c_str());
      curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
      curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
      if (curl_easy_perform(curl) != CURLE_OK) state.SkipWithError("plain request failed");
      platform::WriteFileReplacing(dir.file("plain/l" + std::to_string(i) + ".htm"), body);
    }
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
  double plain = 0, stage = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    bareLoop();
    auto t1 = std::chrono::steady_clock::now();
    stageRun();
    auto t2 = std::chrono::steady_clock::now();
    plain += Seconds(t1 - t0);
    stage += Seconds(t2 - t1);
  }
  curl_easy_cleanup(curl);
  if (saved != kLinks + 1) state.SkipWithError("the stage did not save every link page");
  const double n = static_cast<double>(state.iterations());
  const double plainRate = kLinks * n / plain, stageRate = kLinks * n / stage;
  state.counters["plain_pages_per_s"] = plainRate;
  state.counters["stage_pages_per_s"] = stageRate;
  state.counters["ratio"] = stage / plain;
  std::printf("%d link pages of 30 KB: bare GETs %.0f pages/s, fetch stage %.0f pages/s, ratio %.2f (goal <= 1.50)\n",
              kLinks, plainRate, stageRate, stage / plain);
}
BENCHMARK(BM_WebFetchStageBesideBareGets)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
