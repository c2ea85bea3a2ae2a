// 200 small pages from a loopback server: through FetchHttpUrl (the patrol's
// fetch with its event pump, status lines and page file) beside a plain loop
// of one reused libcurl handle writing the same files, in one run. Prints
// both times and their ratio (goal: at most 1.3). Both loops write their
// files as work files (no flush to disk); TMPDIR=/dev/shm leaves the HTTP path
// alone in the figures.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "core/AppState.h"
#include "core/Globals.h"
#include "patrol/WebFetch.h"
#include "platform/FileIo.h"
#include "platform/StringList.h"
#include "tests/support/TestSupport.h"
#include "tests/support/net/TestServers.h"

namespace {

constexpr int kPages = 200;

std::string PageBody(int i) {
  std::string body = "<html><head><title>page " + std::to_string(i) + "</title></head><body>\n";
  for (int l = 0; l < 40; ++l) body += "<p>line " + std::to_string(l) + " of a small page</p>\n";
  return body + "</body></html>\n";
}

std::size_t Collect(char* data, std::size_t size, std::size_t n, void* out) {
  static_cast<std::string*>(out)->append(data, size * n);
  return size * n;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_FetchHttpUrlBesidePlainCurl(benchmark::State& state) {
  testing_support::TestHttpServer server;
  server.KeepConnections(5);
  server.server().Get(R"(/p(\d+)\.htm)", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(PageBody(std::stoi(req.matches[1])), "text/html");
  });
  server.Start();
  testing_support::TempDir dir;
  testing_support::WorkDirScope scope(dir.path());
  ResetApp();
  const auto url = [&](int i) { return server.Url("/p" + std::to_string(i) + ".htm"); };
  const auto file = [&](const char* kind, int i) { return dir.file(kind + std::to_string(i) + ".htm"); };

  WebFetcher fetcher;
  fetcher.fetchStatusText = "(1/1)bench";
  CURL* curl = curl_easy_init();
  double plain = 0, fetch = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kPages; ++i) {
      std::string body;
      curl_easy_setopt(curl, CURLOPT_URL, url(i).c_str());
      curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
      curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
      if (curl_easy_perform(curl) != CURLE_OK) state.SkipWithError("plain request failed");
      platform::StringList lines;
      lines.SetText(body);
      platform::WriteFileReplacing(file("plain", i), lines.Text());
    }
    auto t1 = std::chrono::steady_clock::now();
    for (int i = 0; i < kPages; ++i) {
      fetcher.fetchErrorCode = -9999;
      if (fetcher.FetchHttpUrl("1", url(i), "", "", file("fetch", i), "") != 0)
        state.SkipWithError("fetch failed");
    }
    auto t2 = std::chrono::steady_clock::now();
    plain += Seconds(t1 - t0);
    fetch += Seconds(t2 - t1);
  }
  curl_easy_cleanup(curl);
  const double n = static_cast<double>(state.iterations());
  state.counters["plain_ms"] = plain / n * 1000;
  state.counters["fetch_ms"] = fetch / n * 1000;
  state.counters["ratio"] = plain > 0 ? fetch / plain : 0;
  std::printf("200 pages: plain libcurl %.1f ms, FetchHttpUrl %.1f ms, ratio %.2f (goal <= 1.30)\n",
              plain / n * 1000, fetch / n * 1000, plain > 0 ? fetch / plain : 0);
  if (testing_support::ReadFile(file("plain", 7)) != testing_support::ReadFile(file("fetch", 7)))
    state.SkipWithError("the two loops wrote different files");
}
BENCHMARK(BM_FetchHttpUrlBesidePlainCurl)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
