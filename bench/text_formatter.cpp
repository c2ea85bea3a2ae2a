// The formatter and the index steps on 1 MB and 10 MB texts: the time should
// grow with the text (10 MB in about ten times the time of 1 MB).
#include <benchmark/benchmark.h>

#include <random>

#include "core/AppState.h"
#include "docbuild/IndexSteps.h"
#include "docbuild/RunSettings.h"
#include "docbuild/TextFormatter.h"
#include "platform/Codec.h"

namespace {

std::string Sjis(const char* s) { return platform::Utf8ToSjis(s); }

void Settings() {
  ResetRun();
  RunSettings& rs = Run();
  rs.lineString2 = Sjis("●○◎・…△▽▲▼◇◆■□☆★※。＊＋／＝〓━┃│┓┛┏┗－─～―￣＿┐┘┌└＜＞【__~~**//==--++_/EE+-=-");
  rs.deletedTopString = Sjis("┃│");
  rs.returnString1 = Sjis("[|<(0123456789-.");
  rs.lineStrLength = 15;
  rs.cutStart = "BEGIN";
  rs.cutEnd = "THE END";
  rs.cutIncludeStart = true;
  rs.swMarkToBlank = true;
  rs.swTabToSpaces = true;
  rs.tabWidth = 4;
  rs.indexKeyword = Sjis("■");
  rs.indexColumnBase = 1;
  rs.indexLength = 40;
  rs.indexCountMode = "2";
  rs.indexCount = 50;
}

// A document of about `bytes` bytes: paragraphs of broken lines, rules,
// headings, blanks, comments to delete and empty-line runs.
std::vector<std::string> Document(std::size_t bytes) {
  static const char* kLines[] = {"　これは本文の行です。日本語の文章が続き、", "改行で折り返されています。",
                                 "━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━ 見出し",
                                 "■ 第%d節 見出し", "", "", "  \tindented English text with a tab ",
                                 "From: someone", "http://www.example.com/page", "┃引用された行です┃ ",
                                 "<!-- comment -->kept text", "　", "============================================"};
  std::mt19937 rng(5);
  std::vector<std::string> lines{"BEGIN"};
  std::size_t size = 0;
  int section = 0;
  while (size < bytes) {
    const char* l = kLines[rng() % (sizeof kLines / sizeof *kLines)];
    std::string line = Sjis(l);
    if (line.find('%') != std::string::npos) line = Sjis("■ 第") + std::to_string(++section) + Sjis("節 見出し");
    size += line.size() + 2;
    lines.push_back(std::move(line));
  }
  lines.push_back("THE END");
  return lines;
}

// A forum log of about `bytes` bytes with boards, headers, date lines and replies.
std::vector<std::string> ForumLog(std::size_t bytes) {
  std::mt19937 rng(6);
  std::vector<std::string> lines{"login"};
  std::size_t size = 0;
  int number = 0;
  while (size < bytes) {
    if (number % 500 == 0) lines.push_back(Sjis("- 会議室 MES(") + std::to_string(number / 500 + 1) + "):board");
    ++number;
    char head[64], date[64];
    std::snprintf(head, sizeof head, "%05d/%05d ABC12345 Name", number % 100000, 99999);
    std::string h = head;
    h.resize(39, ' ');
    h += Sjis("件名です");
    const int ref = number > 1 && rng() % 2 ? static_cast<int>(number - 1 - rng() % std::min(number - 1, 20)) : 0;
    std::snprintf(date, sizeof date, "       04/05/%02d 10:%02d  %05d", 1 + number % 28, number % 60, ref);
    lines.push_back(h);
    lines.push_back(date);
    for (int i = 0; i < 3; ++i) lines.push_back(Sjis("本文の行です。メッセージの中身。"));
    size += h.size() + 30 + 3 * 34;
  }
  return lines;
}

void FormatterSteps() {
  CutOutRange();
  DeleteRanges("<!--", "-->");
  TrimLineEnds(false);
  ShortenLineRows();
  ReplaceLeadingMarkChar();
  RemoveLeadingBlanks(true);
  JoinBrokenLines(true);
  CollapseEmptyLines();
  RemoveEmptyLines();
  ConvertSpecialChars();
  BuildKeywordIndex("bench");
}

void BM_Formatter(benchmark::State& state) {
  Settings();
  const auto doc = Document(static_cast<std::size_t>(state.range(0)));
  App().editStrList.Lines() = doc;
  FormatterSteps();  // untimed, as the large case runs once
  for (auto _ : state) {
    state.PauseTiming();
    App().editStrList = platform::StringList(doc);  // a freshly loaded text, as each install has
    state.ResumeTiming();
    FormatterSteps();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Formatter)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_ForumLogSteps(benchmark::State& state) {
  Settings();
  const auto log = ForumLog(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    App().editStrList = platform::StringList(log);  // a freshly loaded text, as each install has
    App().tNewestForumDateTime = 0;
    state.ResumeTiming();
    NiftyCommentTree(1.0);
    BuildForumLogIndex();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ForumLogSteps)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
