// The feed reader on 10,000 items (also with "&apos;" in every item) and the
// @nifty board page reader on 3,000 messages, each also on ten times the
// input: the time should grow about ten times. Throughput in bytes per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

#include "boards/NiftyBoardPage.h"
#include "boards/RssFeed.h"
#include "core/AppState.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"

namespace {

std::string Feed(std::size_t items) {
  std::string feed = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><rss><channel><title>bench</title>\n";
  const std::string body = platform::Utf8ToSjis("<description><![CDATA[<p>本文の一行目</p><p>二行目</p>]]></description>\n");
  for (std::size_t i = 0; i < items; ++i) {
    char date[64];
    std::snprintf(date, sizeof date, "<pubDate>Mon, %02zu Mar 2024 %02zu:%02zu:00 GMT</pubDate>\n", 1 + i % 28,
                  i / 60 % 24, i % 60);
    feed += "<item><title>" + platform::Utf8ToSjis("記事 ") + std::to_string(i) + "</title>\n<link>http://x/" +
            std::to_string(i) + "</link>\n" + body + date + "</item>\n";
  }
  return feed + "</channel></rss>\n";
}

// Reads feed from the edit list once per timed run, from the same install
// date each time.
void TimeMakeRssText(benchmark::State& state, const std::string& feed) {
  AppState& a = App();
  for (auto _ : state) {
    state.PauseTiming();
    a.editStrList.SetText(feed);
    a.rssInstallDate = "2000/01/01 00:00:00";
    state.ResumeTiming();
    MakeRssText();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * feed.size()));
}

void BM_MakeRssText(benchmark::State& state) {
  const std::string feed = Feed(static_cast<std::size_t>(state.range(0)));
  AppState& a = App();
  a.rssOption = "0\t0\t240\t";
  // One untimed run first, as the large case runs once.
  a.editStrList.SetText(feed);
  a.rssInstallDate = "2000/01/01 00:00:00";
  MakeRssText();
  TimeMakeRssText(state, feed);
}
BENCHMARK(BM_MakeRssText)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// An English feed whose generator writes every apostrophe as "&apos;", two
// an item.
void BM_MakeRssTextApostrophes(benchmark::State& state) {
  std::string feed = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss><channel><title>bench</title>\n";
  for (std::int64_t i = 0; i < state.range(0); ++i)
    feed += "<item><title>Today&apos;s news " + std::to_string(i) +
            "</title>\n<link>http://x/</link>\n<description>It&apos;s here, with more words to read.</description>\n"
            "<pubDate>Mon, 11 Mar 2024 10:00:00 GMT</pubDate></item>\n";
  feed += "</channel></rss>\n";
  AppState& a = App();
  a.rssOption = "0\t0\t240\t";
  TimeMakeRssText(state, feed);
}
BENCHMARK(BM_MakeRssTextApostrophes)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ParseNiftyBoardPage(benchmark::State& state) {
  const std::string date = platform::Utf8ToSjis("2024年03月10日(日)    12時34分");
  std::string page = "<html><body>\n";
  for (std::int64_t i = 1; i <= state.range(0); ++i)
    page += "<!-- NO B -->" + std::to_string(i) + "<!-- NO E --><!-- PNO=" + std::to_string(i / 2) +
            " --><!-- TI B -->Re: title<!-- TI E --><!-- REF B --><!-- REF E --><!-- NN B -->name<!-- NN E -->"
            "<!-- DAT B -->" + date + "<!-- DAT E --><!-- CON B -->" +
            platform::Utf8ToSjis("本文の一行目<br>二行目 &amp; 三行目<br>") + "<!-- CON E -->\n";
  page += "</body></html>\n";
  const std::string path = (std::filesystem::temp_directory_path() / "bench_nifty_board.htm").string();
  platform::WriteFileAtomic(path, page);
  for (auto _ : state) ParseNiftyBoardPage(path);
  std::filesystem::remove(path);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_ParseNiftyBoardPage)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond);

}  // namespace
