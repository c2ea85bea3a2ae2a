#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/LogDates.h"
#include "docbuild/IndexSteps.h"
#include "docbuild/TextFormatter.h"
#include "platform/StringList.h"
#include "tests/docbuild/DocTestUtil.h"

using namespace doctest_util;

namespace {

// A NIFTY-Serve message header (five-digit numbers) and its date line.
std::string Header(int number, const std::string& subject) {
  // The sender field is padded to 39 characters so the subject starts at column 39. For example,
  // Header(1, "a") gives "00001/99999 ABC12345 Name" followed by blanks up to 39 characters, then
  // "a".
  char buf[64];
  std::snprintf(buf, sizeof buf, "%05d/%05d ABC12345", number, 99999);
  std::string line = buf;
  line += " Name";
  line.resize(39, ' ');
  return line + subject;
}
// The line is seven blanks, the date, two blanks and the five-digit number of the message replied
// to, where 0 means no reply. For example, ("04/05/06 10:00", 1) gives "       04/05/06 10:00
// 00001".
std::string DateLine(const std::string& date, int ref) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "       %s  %05d", date.c_str(), ref);
  return buf;
}

// Every fixture test starts from reset state with column 1, length 20 and base 0. Later settings
// within a test carry over to its next case.
class IndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetState();
    ::Run().indexColumn = 1;
    ::Run().indexLength = 20;
    ::Run().indexColumnBase = 0;
  }
};

}  // namespace

TEST_F(IndexTest, KeywordIndexLineNumbers) {
  ::Run().indexKeyword = "KW";
  SetEdit({"KW first", "body"});
  BuildKeywordIndex(S("題名"));
  EXPECT_EQ(Edit(), (Lines{"#!Quarn index 1", "3:KW first", "KW first", "body"}));

  SetEdit({"t0", "t1", "t2", "t3", "t4", "KW five", "t6"});
  BuildKeywordIndex(S("題名"));
  EXPECT_EQ(Edit(), (Lines{"#!Quarn index 2", "4:題名", "9:KW five", "t0", "t1", "t2", "t3", "t4", "KW five", "t6"}));

  // With no keyword line the count is 0 and the text is unchanged.
  SetEdit({"nothing", "here"});
  BuildKeywordIndex("T");
  EXPECT_EQ(Edit(), (Lines{"#!Quarn index 0", "nothing", "here"}));

  // An empty buffer gets no header line, and both index lists stay empty.
  App().editStrList.Clear();
  BuildKeywordIndex("T");
  EXPECT_TRUE(App().editStrList.Empty());
  EXPECT_TRUE(App().indexHeadingList.Empty());
  EXPECT_TRUE(App().indexLineList.Empty());
}

TEST_F(IndexTest, KeywordIndexColumnsPrefixRegexAndOffsets) {
  // Heading counted from the end of the match, padded blanks removed, prefix added.
  ::Run().indexKeyword = S("■");
  ::Run().indexColumnBase = 1;
  ::Run().indexPrefix = S("◆");
  // With base 1, column 1 is the blank after the marker. The blank padding is removed from the
  // heading, and the prefix goes in front of the heading line in the text.
  SetEdit({"■ 見出し ", "body"});
  BuildKeywordIndex("T");
  EXPECT_EQ(Edit(), (Lines{"#!Quarn index 1", "3:見出し", "◆■ 見出し ", "body"}));

  // Regular expression on Shift_JIS lines.
  ::Run().indexPrefix.clear();
  ::Run().indexRegex = true;
  ::Run().indexKeyword = S("^第[0-9]+章");
  ::Run().indexColumn = 2;
  // Column 2 from the end of the match skips the blank after the chapter number. "前書き" stands
  // before the first match, so it gets the title entry "5:T".
  SetEdit({"前書き", "第1章 始まり", "本文", "第12章 終わり"});
  BuildKeywordIndex("T");
  EXPECT_EQ(Edit(), (Lines{"#!Quarn index 3", "5:T", "6:始まり", "8:終わり", "前書き", "第1章 始まり", "本文",
                           "第12章 終わり"}));

  // An empty keyword makes no heading with the pattern switch either (the
  // empty pattern matched every line, and each line got the prefix).
  ::Run().indexKeyword.clear();
  ::Run().indexPrefix = S("◆");
  // Even with a prefix set, no line changes.
  SetEdit({"a", "b"});
  BuildKeywordIndex("T");
  EXPECT_EQ(Edit(), (Lines{"#!Quarn index 0", "a", "b"}));
  ::Run().indexPrefix.clear();

  // Headings cut to whole characters.
  ::Run().indexRegex = false;
  ::Run().indexKeyword = "KW";
  ::Run().indexColumnBase = 0;
  ::Run().indexColumn = 1;
  ::Run().indexLength = 9;
  // Length 9 bytes holds "KW" plus three two-byte characters (8 bytes). A fourth character would
  // end at byte 10, so it is dropped whole rather than split.
  SetEdit({"KWあいうえお"});
  BuildKeywordIndex("T");
  EXPECT_EQ(Edit()[1], "3:KWあいう");

  // The heading taken from a line below; a source line past the end gives an
  // empty heading and no failure.
  ::Run().indexLength = 20;
  ::Run().indexLineOffset = 1;
  // With offset 1 the heading comes from the next line. The last "KW" has no next line, so its
  // entry is "6:" with an empty heading.
  SetEdit({"KW", "the title", "KW"});
  BuildKeywordIndex("T");
  EXPECT_EQ(Edit(), (Lines{"#!Quarn index 2", "4:the title", "6:", "KW", "the title", "KW"}));
  ::Run().indexLineOffset = -5;
  // Offset -5 points above the first line.
  SetEdit({"KW"});
  BuildKeywordIndex("T");
  EXPECT_EQ(Edit(), (Lines{"#!Quarn index 1", "3:", "KW"}));
}

// Mode "1" keeps the first N sections and mode "2" keeps the last N. In both, "head" keeps its
// title entry and the text is cut to the kept sections.
TEST_F(IndexTest, KeywordIndexSectionLimit) {
  const Lines doc = {"head", "S1 KW", "b1", "S2 KW", "b2", "S3 KW", "b3", "S4 KW", "b4", "S5 KW", "b5"};
  ::Run().indexKeyword = "KW";
  struct Case {
    const char* name;
    std::string mode;
    int count;
    Lines out;
  } cases[] = {
      {"first two", "1", 2, {"#!Quarn index 3", "5:T", "6:S1 KW", "8:S2 KW", "head", "S1 KW", "b1", "S2 KW", "b2"}},
      {"last two", "2", 2, {"#!Quarn index 3", "5:T", "6:S4 KW", "8:S5 KW", "head", "S4 KW", "b4", "S5 KW", "b5"}},
      {"count 0 means all", "1", 0,
       {"#!Quarn index 6", "8:T", "9:S1 KW", "11:S2 KW", "13:S3 KW", "15:S4 KW", "17:S5 KW", "head", "S1 KW", "b1",
        "S2 KW", "b2", "S3 KW", "b3", "S4 KW", "b4", "S5 KW", "b5"}},
      {"negative count means all", "2", -3, {}},
      {"more than there are", "2", 9, {}},
  };
  for (const Case& c : cases) {
    SetEdit(doc);
    ::Run().indexCountMode = c.mode;
    ::Run().indexCount = c.count;
    BuildKeywordIndex("T");
    if (c.out.empty()) {
      // 18 lines are 1 header, 6 entries (title plus five) and all 11 text lines.
      EXPECT_EQ(Edit().size(), 18u) << c.name;
      EXPECT_EQ(Edit()[0], "#!Quarn index 6") << c.name;
    } else {
      EXPECT_EQ(Edit(), c.out) << c.name;
    }
  }
  // A text that begins with a heading keeps its first N + 1 sections.
  SetEdit({"S1 KW", "b1", "S2 KW", "b2", "S3 KW", "b3"});
  ::Run().indexCountMode = "1";
  ::Run().indexCount = 1;
  BuildKeywordIndex("T");
  EXPECT_EQ(Edit(), (Lines{"#!Quarn index 2", "4:S1 KW", "6:S2 KW", "S1 KW", "b1", "S2 KW", "b2"}));
}

// Marker lines "■Qu■" give headings from the text after the marker; a bare marker gives "NoTitle".
// In the text, each marker is replaced by the prefix.
TEST_F(IndexTest, MarkerIndexOfCombinedMail) {
  ::Run().indexPrefix = S("◇");
  ::Run().indexColumn = 1;
  SetEdit({"intro", "====", "", "■Qu■件名A", "body A", "====", "", "■Qu■件名B", "body B", "====", "", "■Qu■"});
  BuildMarkerIndex(S("まとめ"));
  EXPECT_EQ(Edit(), (Lines{"#!Quarn index 4", "6:まとめ", "9:件名A", "13:件名B", "17:NoTitle", "intro", "====", "",
                           "◇件名A", "body A", "====", "", "◇件名B", "body B", "====", "", "◇"}));
  // The marker index also leaves its own settings in Run(): the marker as keyword, base 1 and
  // length 100.
  EXPECT_EQ(::Run().indexKeyword, S("■Qu■"));
  EXPECT_EQ(::Run().indexColumnBase, 1);
  EXPECT_EQ(::Run().indexLength, 100);

  // A source line past the end is no failure.
  ::Run().indexLineOffset = 3;
  // Offset 3 from a single line reaches past the end, so the heading is "NoTitle".
  SetEdit({"■Qu■x"});
  BuildMarkerIndex("T");
  EXPECT_EQ(Edit(), (Lines{"#!Quarn index 1", "3:NoTitle", "■Qu■x"}));
}

TEST_F(IndexTest, ForumLogIndex) {
  std::string longGo = "GO ";
  for (int i = 0; i < 30; ++i) longGo += "あ";
  SetEdit({"login", "GO FCMPT", "- 会議室 MES(1):テスト", Header(123, "件名テスト"), DateLine("04/05/06 10:00", 0),
           "body", longGo, "DO MES", "＞GO FOO", "＞DO x"});
  BuildForumLogIndex();
  // The long GO line is cut to "GO " plus 18 of its 30 characters.
  std::string cut = "GO ";
  for (int i = 0; i < 18; ++i) cut += "あ";
  const Lines out = Edit();
  // 19 lines are 1 header, 8 entries and 10 text lines.
  ASSERT_EQ(out.size(), 19u);
  EXPECT_EQ(out[0], "#!Quarn index 8");
  EXPECT_EQ(Lines(out.begin() + 1, out.begin() + 9),
            (Lines{"10:Header", "11:GO FCMPT", "12:会議室 MES(1):テスト", "13:件名テスト", "16:" + cut, "17:DO MES",
                   "18:GO FOO", "19:DO x"}));
  EXPECT_EQ(out[9], "login");

  // An empty buffer stays empty.
  App().editStrList.Clear();
  BuildForumLogIndex();
  EXPECT_TRUE(App().editStrList.Empty());
}

// Messages 3 and 5 reply to 1, and 4 replies to 2. Each reply is moved under the message it
// answers, within its board.
TEST_F(IndexTest, CommentTreeRegroupsRepliesPerBoard) {
  SetEdit({"intro",
           "- 会議室 MES(1):テスト",
           Header(1, "a"), DateLine("04/05/06 10:00", 0), "body1",
           Header(2, "b"), DateLine("04/05/06 10:05", 0), "body2",
           Header(3, "c"), DateLine("04/05/06 10:10", 1), "body3",
           Header(4, "d"), DateLine("04/05/06 10:15", 2), "body4",
           Header(5, "e"), DateLine("04/05/06 10:20", 1), "body5",
           "＞", "after the prompt"});
  NiftyCommentTree(0);
  Lines out = Edit();
  Lines bodies;
  for (const auto& l : out)
    if (l.rfind("body", 0) == 0) bodies.push_back(l);
  EXPECT_EQ(bodies, (Lines{"body1", "body3", "body5", "body2", "body4"}));
  EXPECT_EQ(out.front(), "intro");
  EXPECT_EQ(out.back(), "body4");
  // 17 lines are "intro", the board line, and five messages of three lines each.
  EXPECT_EQ(out.size(), 17u);  // the prompt and what follows it are gone
}

// A forum document made from a log holds no message headers of the log: a
// quote ("＞" at the head of a line) is no prompt, and what follows it stays.
TEST_F(IndexTest, CommentTreeKeepsATextWithoutMessagesWhole) {
  const Lines doc = {"====", "10. new", " 26/12/05 10:00", "", "＞quoted line", "reply", "====", "11. next", "b"};
  // A message that quotes a board heading (a repost notice) has a line the
  // log would take for a board: still no prompt follows it.
  const Lines repost = {"====", "10. repost", "", "- FOTHER MES(3) 転載 -", "text", "====",
                        "11. reply",  "",   "＞text",                      "answer", "====", "12. later", "b"};
  // Each document is run both with no date limit and with a date limit, and must come back
  // unchanged.
  for (const Lines* d : {&doc, &repost})
    for (TDateTime since : {0.0, 1.0}) {
      SetEdit(*d);
      NiftyCommentTree(since);
      EXPECT_EQ(Edit(), *d) << since << " " << (*d)[1];
    }
}

TEST_F(IndexTest, CommentTreeDateFilter) {
  SetEdit({Header(1, "a"), DateLine("04/05/06 10:00", 0), "body1",
           Header(2, "b"), DateLine("04/05/06 10:05", 0), "body2",
           Header(3, "c"), DateLine("04/05/06 10:10", 2), "body3"});
  App().tNewestForumDateTime = 0;
  // Only messages dated after "since" are kept. Message 2, dated exactly 10:05, is dropped.
  // Message 3 stays even though the message it answers is gone.
  const TDateTime since = *ParseNiftyMessageDate(DateLine("04/05/06 10:05", 0));
  NiftyCommentTree(since);
  EXPECT_EQ(Edit(), (Lines{Header(3, "c"), DateLine("04/05/06 10:10", 2), "body3"}));
  // The newest date seen (10:10) is stored for the next run.
  EXPECT_DOUBLE_EQ(App().tNewestForumDateTime, *ParseNiftyMessageDate(DateLine("04/05/06 10:10", 0)));
}

TEST_F(IndexTest, CommentTreeNeverFailsOnMalformedLogs) {
  struct Case {
    const char* name;
    Lines in;
  } cases[] = {
      {"header on the last line", {"x", Header(1, "a")}},
      {"unreadable date", {Header(1, "a"), "       xx/05/06 10:00  00000", "b"}},
      {"impossible date", {Header(1, "a"), DateLine("04/13/32 25:00", 0), "b"}},
      {"lone sign as reference", {Header(1, "a"), "       04/05/06 10:00  +", "b"}},
  };
  // A since-date of 1.0 would drop every readable message. An unchanged result therefore shows
  // that each bad input stopped the step, rather than being read as a message.
  for (const Case& c : cases) {
    SetEdit(c.in);
    NiftyCommentTree(1.0);
    EXPECT_EQ(Edit(), c.in) << c.name;  // kept as it was
  }
  App().editStrList.Clear();
  NiftyCommentTree(0);
  EXPECT_TRUE(App().editStrList.Empty());
}

TEST_F(IndexTest, ConvertSpecialChars) {
  // Each tab becomes tabWidth blanks, not blanks up to the next tab stop. "a\tb" gets four blanks,
  // not three.
  SetEdit({"a\tb", "\t"});
  ::Run().swTabToSpaces = true;
  ::Run().tabWidth = 4;
  ConvertSpecialChars();
  EXPECT_EQ(Edit(), (Lines{"a    b", "    "}));

  // Full-width letters and digits become half-width. With the tab switch off, the tab is left
  // alone.
  SetEdit({"ＡＢＣ１２３\t"});
  ::Run().swTabToSpaces = false;
  ::Run().swZenToHan = true;
  ConvertSpecialChars();
  EXPECT_EQ(Edit(), (Lines{"ABC123\t"}));

  ::Run().swZenToHan = false;
  // With both switches off, nothing changes.
  SetEdit({"ＡＢ\t"});
  ConvertSpecialChars();
  EXPECT_EQ(Edit(), (Lines{"ＡＢ\t"}));
}

TEST(IndexEntry, RenumberAndRead) {
  // Only the number before the first colon is replaced.
  EXPECT_EQ(RenumberIndexEntry("12:a:b", 7), "7:a:b");
  EXPECT_EQ(IndexEntryLine("12:a:b"), 12);
  // The heading is cut to 999 characters, so "3:" plus 999 gives 1001.
  EXPECT_EQ(RenumberIndexEntry("12:" + std::string(1200, 'x'), 3).size(), 2u + 999u);
  // A line without a leading number reads as 0.
  EXPECT_EQ(IndexEntryLine("junk"), 0);
}

TEST(LogDates, StoredDates) {
  struct Case {
    const char* text;
    int y, mo, d, h, mi, s;
  } cases[] = {
      {"2004/05/06 07:08:09", 2004, 5, 6, 7, 8, 9},
      {"2000/01/01/00:00:00", 2000, 1, 1, 0, 0, 0},  // the default since-date
      {"2004/05/06 xx:08:09", 2004, 5, 6, 0, 8, 9},
      {"2004/05/06 25:00:00", 2004, 5, 6, 0, 0, 0},  // an impossible time counts as midnight
  };
  // An unreadable or impossible time counts as midnight (an unreadable hour as 0), but the date
  // itself must be valid.
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(StoredDateToDateTime(c.text),
                     platform::EncodeDate(c.y, c.mo, c.d) + platform::EncodeTime(c.h, c.mi, c.s))
        << c.text;
  // An empty text, or a date that does not exist, gives 0.
  EXPECT_EQ(StoredDateToDateTime(""), 0);
  EXPECT_EQ(StoredDateToDateTime("2004/02/30 10:00:00"), 0);
}

TEST(LogDates, NiftyMessageDates) {
  auto date = [](const char* d) { return ParseNiftyMessageDate(DateLine(d, 0)); };
  // Two-digit years pivot between 50 and 51: "50" is 2050 and "51" is 1951.
  EXPECT_DOUBLE_EQ(*date("50/12/31 23:59"), platform::EncodeDate(2050, 12, 31) + platform::EncodeTime(23, 59, 0));
  EXPECT_DOUBLE_EQ(*date("51/01/02 03:04"), platform::EncodeDate(1951, 1, 2) + platform::EncodeTime(3, 4, 0));
  // Month 13, hour 24, a non-digit and a line too short all give no value.
  EXPECT_FALSE(date("04/13/01 00:00").has_value());
  EXPECT_FALSE(date("04/01/01 24:00").has_value());
  EXPECT_FALSE(date("0a/01/01 00:00").has_value());
  EXPECT_FALSE(ParseNiftyMessageDate("short").has_value());
}

// Expected kinds are 1 for a five-digit header, 2 for a three-digit header, 3 for GO, 4 for
// prompted GO, 5 for a board line, 6 for DO, 7 for prompted DO, and 0 for anything else. Lowercase
// IDs and commands are not recognised.
TEST(LogDates, ClassifyNiftyLogLine) {
  struct Case {
    std::string line;
    int kind;
  } cases[] = {
      {"00123/00130 ABC12345 Name", 1},
      {"00123/00130 abc12345 Name", 0},
      {"0012x/00130 ABC12345", 0},
      {"123/130   ABC12345 Name", 2},
      {"123/13x   ABC12345", 0},
      {"GO FCMPT", 3},
      {S("＞GO FCMPT"), 4},
      {S("- 会議室 MES(1)"), 5},
      {"- MES(1)", 0},  // MES( must stand after byte 4
      {"DO MES", 6},
      {S("＞DO x"), 7},
      {"go fcmpt", 0},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ClassifyNiftyLogLine(c.line), c.kind) << c.line;
}

// Random lines made of the pieces the steps look for, through every step:
// nothing may fail or read outside a line.
TEST_F(IndexTest, EveryStepToleratesRandomText) {
  // The pieces include a lone lead byte "\x81", half-finished markers and prompts, and digits
  // shaped like headers. This lets random lines hit each branch of the steps.
  const std::vector<std::string> pieces = {
      "\t", " ", S("　"), S("━"), S("┃"), S("■Qu■"), "KW", "GO ", S("＞"), S("＞GO "), "- ", "MES(", "00001/",
      "123/", "ABC12345", "04/05/06 10:00", "+", "From", "\\", S("ソ"), "\x81", "==", "<!--", "-->", "x"};
  // The fixed seed makes each run test the same 300 texts.
  std::mt19937 rng(99);
  for (int round = 0; round < 300; ++round) {
    App().editStrList.Clear();
    const int lines = static_cast<int>(rng() % 12);
    for (int i = 0; i < lines; ++i) {
      std::string line;
      const int n = static_cast<int>(rng() % 8);
      for (int k = 0; k < n; ++k) line += pieces[rng() % pieces.size()];
      App().editStrList.Add(line);
    }
    RunSettings& rs = ::Run();
    rs.cutStart = pieces[rng() % pieces.size()];
    rs.cutEnd = pieces[rng() % pieces.size()];
    rs.cutIncludeStart = rng() % 2;
    rs.cutIncludeEnd = rng() % 2;
    rs.swMarkToBlank = rng() % 2;
    rs.indexKeyword = pieces[rng() % pieces.size()];
    // Columns, lengths, offsets, counts and the tab width all reach zero or negative values.
    rs.indexColumn = static_cast<int>(rng() % 30) - 5;
    rs.indexLength = static_cast<int>(rng() % 30) - 5;
    rs.indexColumnBase = static_cast<int>(rng() % 2);
    rs.indexLineOffset = static_cast<int>(rng() % 7) - 3;
    rs.indexCountMode = std::to_string(rng() % 3);
    rs.indexCount = static_cast<int>(rng() % 5) - 1;
    rs.lineStrLength = static_cast<int>(rng() % 6);
    rs.swTabToSpaces = true;
    rs.tabWidth = static_cast<int>(rng() % 4) - 1;
    // Rounds cycle through five groups of steps, so each step runs on 60 texts.
    switch (round % 5) {
      case 0:
        CutOutRange();
        DeleteRanges(rs.cutStart, rs.cutEnd);
        TrimLineEnds(true);
        break;
      case 1:
        ShortenLineRows();
        ReplaceLeadingMarkChar();
        RemoveLeadingBlanks(true);
        break;
      case 2:
        JoinBrokenLines(rng() % 2);
        CollapseEmptyLines();
        RemoveEmptyLines();
        ConvertSpecialChars();
        break;
      case 3:
        NiftyCommentTree(rng() % 2 ? 0.0 : 1.0);
        BuildForumLogIndex();
        break;
      default:
        if (rng() % 2)
          BuildKeywordIndex("T");
        else
          BuildMarkerIndex("T");
        break;
    }
  }
  // The test passes as long as no step fails on the random input.
  SUCCEED();
}

// The marker index of a text held whole (marker lines found sixteen bytes at
// a time, lines counted on the way) against the line-by-line walk: markers
// at the start, mid-line and behind a lone lead byte, lines whose ends fall
// at every place of the blocks, a first line that is a marker line.
TEST_F(IndexTest, MarkerIndexOnAHeldTextGivesWhatTheLinesGive) {
  // The full marker is listed twice so it comes up twice as often as the other pieces.
  const std::vector<std::string> pieces = {S("■Qu■"), S("■Qu■"), S("■"), "Qu", "\x81", S("見出し"), "abcdefghij", " ",
                                           S("ソ"), "x"};
  const std::vector<std::string> prefixes = {"", S("◇"), "ab"};
  std::mt19937 rng(1414);
  platform::StringList& list = App().editStrList;
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    const int lines = static_cast<int>(rng() % 60);
    for (int i = 0; i < lines; ++i) {
      const int n = static_cast<int>(rng() % 8);
      for (int k = 0; k < n; ++k) text += pieces[rng() % pieces.size()];
      text += "\r\n";
    }
    ::Run().indexColumn = static_cast<int>(rng() % 12) - 2;
    ::Run().indexPrefix = prefixes[rng() % prefixes.size()];
    ::Run().indexLineOffset = rng() % 8 == 0 ? 1 : 0;
    // The text is loaded whole, so this build takes the path that scans the held text.
    list.SetText(text);
    BuildMarkerIndex(S("まとめ"));
    const std::string held = list.Text();
    list.SetText(text);
    // Asking for the lines splits the text into lines, so this build takes the line-by-line walk.
    // Both builds must give the same result.
    list.Lines();
    BuildMarkerIndex(S("まとめ"));
    EXPECT_EQ(held, list.Text()) << round;
  }
}
