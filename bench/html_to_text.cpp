// Throughput of the HTML-to-text converter on generated Japanese pages
// (tables, lists, links, scripts, styles, comments, references), and its
// growth with the page size. Prints MB/s (10^6 bytes per second) as the
// counter "MB=<n>/s".
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "html/HtmlToText.h"
#include "platform/Codec.h"
#include "tests/support/SmallRng.h"

namespace {

using Rng = testing_support::SmallRng;

// Builds the word pool once, on first call, as a function-local static; every page generator below
// draws from it, so the pool and its order stay the same across runs.
const std::vector<std::string>& Words() {
  static const std::vector<std::string> words = [] {
    std::vector<std::string> w;
    for (const char* u :
         {"東京", "大阪", "天気予報", "ニュース", "経済", "株価", "円相場", "政府", "発表",
          "新製品", "ソフトウェア", "表示", "予定", "会議", "参加者", "募集", "掲示板",
          "書き込み", "投稿", "返信", "本日", "午後", "ｶﾀｶﾅ", "ﾃﾞｰﾀ", "は", "が", "を",
          "に", "の", "と", "、", "。", "「", "」", "（", "）", "２００８年", "１２月",
          "Palm", "PDA", "HTML", "CGI", "Web", "2008", "10:30", "version 1.2"})
      w.push_back(J(u));
    return w;
  }();
  return words;
}

// Joins `words` draws with no separator; each draw is, with odds of 1 in 12, one of the ten
// character references, otherwise a word picked uniformly from the pool, so a sentence of 12 draws
// carries one reference on average.
std::string Sentence(Rng& r, int words) {
  static const char* refs[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&nbsp;", "&copy;",
                               "&#233;", "&#12354;", "&hellip;", "&reg;"};
  std::string s;
  for (int i = 0; i < words; ++i) {
    if (r.Below(12) == 0)
      s += refs[r.Below(10)];
    else
      s += Words()[r.Below(Words().size())];
  }
  return s;
}

// One page of roughly `target` bytes.
std::string MakePage(Rng& r, std::size_t target) {
  // The head holds a style and a script inside comment markers, with "<", ">" and "&&" in the
  // script text.
  std::string p =
      "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n<HTML lang=\"ja\">\r\n"
      "<HEAD>\r\n<META http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">\r\n"
      "<TITLE>" + Sentence(r, 4) + "</TITLE>\r\n"
      "<STYLE type=\"text/css\">\r\n<!--\r\n  body { font-size: 90%; }\r\n  td.n { color: #333; }\r\n-->\r\n</STYLE>\r\n"
      "<SCRIPT type=\"text/javascript\">\r\n<!--\r\n  function go(u) { if (a < b && c > d) location.href = u; }\r\n//-->\r\n</SCRIPT>\r\n"
      "</HEAD>\r\n<BODY bgcolor=\"#FFFFFF\">\r\n<CENTER><H1>" + Sentence(r, 3) + "</H1></CENTER>\r\n";
  // Blocks are appended until the page reaches `target`, so a page overshoots by up to one block
  // plus the footer; a target of 20,000 gives a page a little over 20,000 bytes.
  while (p.size() < target) {
    switch (r.Below(6)) {
      case 0: {  // a table of rows and cells
        p += "<TABLE border=\"1\" cellpadding=\"2\" width=\"100%\">\r\n";
        // Three to ten rows of four cells, odd cells with a right-aligned class and two words,
        // even cells with three.
        int rows = 3 + static_cast<int>(r.Below(8));
        for (int i = 0; i < rows; ++i) {
          p += "  <TR>\r\n";
          for (int c = 0; c < 4; ++c)
            p += c % 2 ? "    <TD class=\"n\" align=\"right\">" + Sentence(r, 2) + "</TD>\r\n"
                       : "    <TD>" + Sentence(r, 3) + "</TD>\r\n";
          p += "  </TR>\r\n";
        }
        p += "</TABLE>\r\n";
        break;
      }
      case 1: {  // a list of links
        p += "<UL>\r\n";
        int items = 3 + static_cast<int>(r.Below(10));
        // The link targets carry an "&amp;" inside the attribute as well as references in the link
        // text.
        for (int i = 0; i < items; ++i)
          p += "  <LI><A HREF=\"/news/" + std::to_string(r.Next() % 100000) +
               ".html?cat=1&amp;id=" + std::to_string(i) + "\">" + Sentence(r, 4) + "</A>" +
               Sentence(r, 2) + "\r\n";
        p += "</UL>\r\n";
        break;
      }
      case 2:  // paragraphs with inline tags
        p += "<P>" + Sentence(r, 12) + "<BR>\r\n<FONT color=\"red\"><B>" + Sentence(r, 3) +
             "</B></FONT>" + Sentence(r, 10) + "</P>\r\n";
        break;
      case 3:  // rules, comments, an inline script
        // The inline script writes a tag inside a string, so tag-like text appears within the
        // script.
        p += "<!-- ad " + std::to_string(r.Next()) + " -->\r\n<HR size=\"1\">\r\n"
             "<SCRIPT language=\"JavaScript\">document.write('<img src=\"x.gif\">');</SCRIPT>\r\n";
        break;
      case 4:  // a quoted board message
        p += "<BLOCKQUOTE>\r\n" + Sentence(r, 8) + "<BR>\r\n&gt; " + Sentence(r, 6) +
             "<BR>\r\n</BLOCKQUOTE>\r\n<DIV class=\"sig\">" + Sentence(r, 3) + "</DIV>\r\n";
        break;
      default:  // a definition list and a preformatted block
        p += "<DL><DT>" + Sentence(r, 2) + "<DD>" + Sentence(r, 6) + "</DL>\r\n<PRE>\r\n  " +
             Sentence(r, 5) + "\r\n  " + Sentence(r, 5) + "\r\n</PRE>\r\n";
        break;
    }
  }
  p += "<HR>\r\n<ADDRESS>" + Sentence(r, 3) + "</ADDRESS>\r\n</BODY>\r\n</HTML>\r\n";
  return p;
}

// 48 pages of 20-200 KB: about 5.3 MB in all.
const std::vector<std::string>& PageSet() {
  static const std::vector<std::string> pages = [] {
    // A fixed seed gives the same 48 pages on every run, so results compare between builds.
    Rng r{2008};
    std::vector<std::string> v;
    // Each target is 20,000 plus a draw below 180,000, so targets range from 20,000 to 199,999
    // bytes before overshoot.
    for (int i = 0; i < 48; ++i) v.push_back(MakePage(r, 20000 + r.Below(180000)));
    return v;
  }();
  return pages;
}

void SetRate(benchmark::State& state, std::size_t bytesPerIteration) {
  // Bytes are counted per iteration times the iteration count; the "MB" counter is a rate, so the
  // library divides it by elapsed time to give 10^6 bytes per second.
  const double bytes = static_cast<double>(bytesPerIteration) * state.iterations();
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  // Shown as "MB=<n>/s": megabytes converted per second.
  state.counters["MB"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsRate);
  // The size of one iteration's input, not a rate, so runs of different N can be told apart.
  state.counters["input_MB"] = static_cast<double>(bytesPerIteration) / 1e6;
}

void BM_PageSet(benchmark::State& state, const char* charset) {
  const auto& pages = PageSet();
  std::size_t total = 0;
  // The total is summed before the timed loop, so only conversion is measured.
  for (const auto& p : pages) total += p.size();
  for (auto _ : state) {
    for (const auto& p : pages) benchmark::DoNotOptimize(HtmlToPlainText(p, 1, 15, charset));
  }
  SetRate(state, total);
}

// One page made of N copies of a 500 KB page: ten times the size should take
// about ten times as long, so MB/s stays flat across N.
void BM_PageSize(benchmark::State& state) {
  // Made once with its own seed and shared by every N.
  static const std::string base = [] {
    Rng r{77};
    return MakePage(r, 500000);
  }();
  std::string page;
  // N copies side by side: N = 10 gives about 5 MB in one page.
  for (int i = 0; i < state.range(0); ++i) page += base;
  for (auto _ : state) benchmark::DoNotOptimize(HtmlToPlainText(page, 1, 15, ""));
  SetRate(state, page.size());
  // The page size is the N the library fits against oN, so a flat MB/s shows linear growth.
  state.SetComplexityN(static_cast<std::int64_t>(page.size()));
}

void BM_DecodeCharRefs(benchmark::State& state) {
  const auto& pages = PageSet();
  std::size_t total = 0;
  for (const auto& p : pages) total += p.size();
  // Same pages as the page set, through reference decoding alone, for comparing with the full
  // converter.
  for (auto _ : state)
    for (const auto& p : pages) benchmark::DoNotOptimize(DecodeCharRefs(p));
  SetRate(state, total);
}

}  // namespace

// Both captures convert the same page set and differ only in the charset string passed, so their
// MB/s figures compare directly.
BENCHMARK_CAPTURE(BM_PageSet, no_kana_pass, "")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PageSet, shift_jis, "shift_jis")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageSize)->Arg(1)->Arg(2)->Arg(5)->Arg(10)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeCharRefs)->Unit(benchmark::kMillisecond);
