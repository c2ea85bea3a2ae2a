// Throughput of the link collector on a generated Shift_JIS list page: 5 MB
// with 20,000 anchors, half of them repeating an earlier address, and a page
// ten times as large (ten times the bytes and anchors), which should take
// about ten times as long. Prints MB/s (10^6 bytes per second) as the counter
// "MB=<n>/s", and "cold_MB/s" for the first run on memory the process had
// not touched yet.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>

#include "core/AppState.h"
#include "patrol/LinkExtraction.h"
#include "platform/Codec.h"

namespace {

// A page of `anchors` links padded with Japanese text to `bytes`; every
// second link repeats an earlier address.
std::string MakePage(std::size_t bytes, int anchors) {
  std::mt19937 r(2008);
  const std::string words[] = {J("今日のニュース"), J("ソフトウェア表示"), J("掲示板の書き込み"), J("天気予報"),
                               J("株価・円相場"), J("新製品の発表")};
  std::string page = "<HTML><HEAD><TITLE>" + J("一覧") + "</TITLE></HEAD><BODY>\r\n";
  const std::size_t fillPerAnchor = bytes / static_cast<std::size_t>(anchors);
  for (int i = 0; i < anchors; ++i) {
    const int id = (i % 2 == 1) ? static_cast<int>(r() % static_cast<std::uint32_t>(i)) : i;
    const std::size_t start = page.size();
    page += "<TR><TD class=\"t\"><A HREF=\"/bbs/read.cgi?no=" + std::to_string(id) + "&amp;page=1\">" +
            words[r() % 6] + " " + std::to_string(id) + "</A></TD><TD>";
    while (page.size() - start + 12 < fillPerAnchor) page += words[r() % 6];
    page += "</TD></TR>\r\n";
  }
  page += "</BODY></HTML>\r\n";
  return page;
}

// Freed memory stays in the heap (the program's heap setting), so the timed
// runs measure the collector, not the first touch of fresh pages; the untimed
// first run is reported as cold_MB/s.
void BM_ExtractSubLinks(benchmark::State& state) {
  const int times = static_cast<int>(state.range(0));
  const std::string page = MakePage(5'000'000 * static_cast<std::size_t>(times), 20'000 * times);
  App().editStrList.SetText(page);
  SubLinkRequest r;
  r.pageUrl = "http://bbs.example/bbs/list.cgi?id=5";
  r.linkScope = "1";
  r.titleName = J("掲示板");
  r.charset = "shift_jis";
  const auto start = std::chrono::steady_clock::now();
  {
    LinkLists first;
    ExtractSubLinks(first, r);
  }
  const double coldSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::size_t links = 0;
  for (auto _ : state) {
    LinkLists lists;
    benchmark::DoNotOptimize(ExtractSubLinks(lists, r));
    links = lists.subURLList().Count();
  }
  const double bytes = static_cast<double>(page.size()) * static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  state.counters["MB"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsRate);
  state.counters["page_MB"] = static_cast<double>(page.size()) / 1e6;
  state.counters["links"] = static_cast<double>(links);
  state.counters["cold_MB/s"] = static_cast<double>(page.size()) / 1e6 / coldSeconds;
}
BENCHMARK(BM_ExtractSubLinks)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
