#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/Helpers.h"
#include "docbuild/TextFormatter.h"
#include "platform/StringList.h"
#include "tests/docbuild/DocTestUtil.h"

using namespace doctest_util;

class SeikeiTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetState(); }
};

TEST_F(SeikeiTest, CutOutRange) {
  struct Case {
    const char* name;
    Lines in;
    std::string start, end;
    bool incStart, incEnd;
    Lines out;
  } cases[] = {
      {"start included, end not", {"前書き", "本文です", "以上"}, "本文", "以上", true, false, {"本文です", ""}},
      {"end included", {"前書き", "本文です", "以上"}, "本文", "以上", true, true, {"本文です", "以上"}},
      {"start excluded", {"前書き", "本文です", "以上"}, "本文", "以上", false, false, {"です", ""}},
      {"end before start", {"以上", "本文です"}, "本文", "以上", true, false, {""}},
      {"equal texts, both included", {"abc", "xx START yy", "zz"}, "START", "START", true, true, {"START yy", ""}},
      {"equal texts on the last line", {"abc", "START"}, "START", "START", true, true, {"START", ""}},
      {"start not found", {"a", "b END c"}, "XYZ", "END", true, false, {"a", "b "}},
      {"end not found", {"a", "START b"}, "START", "XYZ", false, false, {" b", ""}},
      {"only an end text", {"a", "b END c"}, "", "END", false, true, {"a", "b END"}},
      {"start text at the very end, excluded", {"abc END"}, "END", "", false, false, {"", ""}},
      // The piece ends in the CR of a line end; the LF goes with the end text.
      {"piece ending in a CR", {"START a", "B"}, "START", "\nB", true, false, {"START a", ""}},
      {"piece ending in a CR, end included", {"START a", "B"}, "START", "a\r", true, true, {"START a", ""}},
      // A backslash inside ソ is no match; the real one further on is.
      {"double-byte aware", {"ソ\\x"}, "\\", "", true, false, {"\\x", ""}},
  };
  for (const Case& c : cases) {
    SetEdit(c.in);
    ::Run().cutStart = S(c.start);
    ::Run().cutEnd = S(c.end);
    ::Run().cutIncludeStart = c.incStart;
    ::Run().cutIncludeEnd = c.incEnd;
    CutOutRange();
    EXPECT_EQ(Edit(), c.out) << c.name;
  }
  SetEdit({"a", "b"});
  ::Run().cutStart.clear();
  ::Run().cutEnd.clear();
  CutOutRange();
  EXPECT_EQ(Edit(), (Lines{"a", "b"}));
}

TEST_F(SeikeiTest, DeleteRanges) {
  struct Case {
    Lines in;
    std::string start, end;
    Lines out;
  } cases[] = {
      {{"a<!--x-->b<!--y"}, "<!--", "-->", {"aby"}},
      {{"one<!--", "two", "-->three", "four"}, "<!--", "-->", {"onethree", "four"}},
      {{"広告開始 x 広告終了本文"}, "広告開始", "広告終了", {"本文"}},
      {{"ソ\\ keep \\ cut / end"}, "\\", "/", {"ソ end"}},
      {{"abc"}, "", "x", {"abc"}},
      {{"abc"}, "a", "", {"abc"}},
  };
  for (const Case& c : cases) {
    SetEdit(c.in);
    DeleteRanges(S(c.start), S(c.end));
    EXPECT_EQ(Edit(), c.out) << c.in[0];
  }
}

TEST_F(SeikeiTest, TrimLineEnds) {
  struct Case {
    std::string in;
    bool markToBlank, addBlank;
    std::string out;
  } cases[] = {
      {"   ", false, false, ""},
      {"abc  \t", false, false, "abc"},
      {"abc　 　", false, false, "abc"},
      {"ab", false, true, "ab "},
      {"a", false, true, "a"},
      {"abc  ", false, true, "abc "},
      {"abc┃ ", true, false, "abc"},
      {"abc┃ ", false, false, "abc┃"},
      {"┃│ ", true, false, ""},
      // 堰 ends in the byte 0x81: with a following "@" it is no full-width blank.
      {"堰@", false, false, "堰@"},
      {"堰 ", false, false, "堰"},
  };
  for (const Case& c : cases) {
    SetEdit({c.in});
    ::Run().swMarkToBlank = c.markToBlank;
    TrimLineEnds(c.addBlank);
    EXPECT_EQ(Edit(), Lines{c.out}) << "[" << c.in << "]";
  }
}

TEST_F(SeikeiTest, TrimLeadingBlanksAndLineUnitLength) {
  EXPECT_EQ(TrimLeadingBlanks(S("　 \tX")), "X");
  EXPECT_EQ(TrimLeadingBlanks(S("  \t\t　")), "");
  EXPECT_EQ(TrimLeadingBlanks(S("X  ")), "X  ");

  ::Run().lineStrLength = 15;
  ::Run().lineStrLengthS = 0;
  EXPECT_EQ(LineUnitLength("=="), 15);
  EXPECT_EQ(LineUnitLength(S("━")), 15);
  ::Run().lineStrLengthS = 1;
  EXPECT_EQ(LineUnitLength("=="), 11);
  EXPECT_EQ(LineUnitLength("@@"), 7);
  EXPECT_EQ(LineUnitLength("\\\\"), 8);
  EXPECT_EQ(LineUnitLength(S("━")), 15);
}

TEST_F(SeikeiTest, ShortenLineRows) {
  std::string rule30, rule11;
  for (int i = 0; i < 30; ++i) rule30 += "━";
  for (int i = 0; i < 11; ++i) rule11 += "━";
  struct Case {
    const char* name;
    std::string in, out;
  } cases[] = {
      {"30 bytes stay", std::string(30, '='), std::string(30, '=')},
      {"rule and title shortened to one rule line", rule30 + "見出しだ", rule11 + "見出しだ"},
      {"leading blanks go with a shortened line", "  " + rule30 + "見出しだ", rule11 + "見出しだ"},
      {"long text keeps one pair of its rule", "━━━━━━━━" + std::string(40, 'x'), "━" + std::string(40, 'x')},
      {"no run", std::string(40, 'x'), std::string(40, 'x')},
  };
  for (const Case& c : cases) {
    SetEdit({c.in});
    ShortenLineRows();
    EXPECT_EQ(Edit(), Lines{c.out}) << c.name;
  }
  // Nine short runs: the correction never cuts more than a run holds, so no
  // text between the runs is lost.
  std::string nine, nineOut = "━x", ten, tenOut;
  for (int i = 0; i < 9; ++i) nine += i ? "x━━" : "━━";
  for (int i = 0; i < 7; ++i) nineOut += "━━x";
  nineOut += "━━";
  // Ten runs: the tenth is left as it is.
  for (int i = 0; i < 10; ++i) ten += "━━x";
  for (int i = 0; i < 9; ++i) tenOut += "━x";
  tenOut += "━━x";
  SetEdit({nine, ten});
  ShortenLineRows();
  EXPECT_EQ(Edit(), (Lines{nineOut, tenOut}));

  // Two runs share the cut by their lengths.
  SetEdit({std::string(20, '=') + "title" + std::string(20, '-')});
  ShortenLineRows();
  const std::string out = App().editStrList[0];
  EXPECT_EQ(out.size(), 31u);  // an odd length keeps its odd byte
  EXPECT_NE(out.find("=title-"), std::string::npos);
}

// A short rule run anywhere in a long line of text without one is found and
// kept to one pair, wherever it stands.
TEST_F(SeikeiTest, ShortenLineRowsFindsARunAtEveryPlace) {
  std::string text;
  for (int i = 0; i < 70; ++i) text += static_cast<char>('a' + i % 26);
  for (std::size_t at = 0; at <= text.size(); ++at) {
    const std::string head = text.substr(0, at), tail = text.substr(at);
    SetEdit({head + "====" + tail, text, head + "=" + tail});
    ShortenLineRows();
    EXPECT_EQ(Edit(), (Lines{head + "==" + tail, text, head + "=" + tail})) << at;
  }
}

TEST_F(SeikeiTest, LeadingMarksAndBlanks) {
  SetEdit({"  ┃abc", "│", "abc", "a┃"});
  ReplaceLeadingMarkChar();
  EXPECT_EQ(Edit(), (Lines{"　abc", "　", "abc", "a┃"}));

  SetEdit({"　　abc", "\tdef", "ghi"});
  RemoveLeadingBlanks(true);
  EXPECT_EQ(Edit(), (Lines{"  abc", "  def", "ghi"}));
  SetEdit({"　　abc", "\tdef", "ghi"});
  RemoveLeadingBlanks(false);
  EXPECT_EQ(Edit(), (Lines{"abc", "def", "ghi"}));

  // Blanks, tabs and full-width blanks in any mix go; a double-byte
  // character whose first byte is that of the full-width blank, or that
  // byte alone at the end, stays.
  const std::string zen = S("　"), lead = zen.substr(0, 1), bar = S("ー");
  App().editStrList.SetText(" \t" + zen + " x\r\n\t \t\t  y\r\n" + zen + zen + "\r\n " + zen + " \r\n " + bar + zen +
                            "\r\n  " + lead + "\r\n" + zen + "\t" + lead + "Az\r\n");
  RemoveLeadingBlanks(false);
  EXPECT_EQ(App().editStrList.Text(),
            "x\r\ny\r\n\r\n\r\n" + bar + zen + "\r\n" + lead + "\r\n" + lead + "Az\r\n");
}

// A document held as its text and the same document as a list of lines
// lose the same leading blanks, wherever the lines begin.
TEST_F(SeikeiTest, LeadingBlanksGoAlikeFromTextAndFromLines) {
  const std::vector<std::string> pieces = {"", " ", "\t", S("　"), S("ー"), "abc", "  x", S("漢字"), S("　").substr(0, 1) + "A"};
  std::mt19937 rng(5);
  for (int n = 0; n < 200; ++n) {
    std::vector<std::string> lines(1 + rng() % 40);
    for (std::string& line : lines)
      for (int k = static_cast<int>(rng() % 5); k > 0; --k) line += pieces[rng() % pieces.size()];
    for (const bool keepIndent : {false, true}) {
      App().editStrList = platform::StringList(lines);
      RemoveLeadingBlanks(keepIndent);
      const std::string fromLines = App().editStrList.Text();
      App().editStrList.SetText(platform::StringList(lines).Text());
      ASSERT_NE(App().editStrList.HeldText(), nullptr);
      RemoveLeadingBlanks(keepIndent);
      EXPECT_EQ(App().editStrList.Text(), fromLines) << n;
    }
  }
}

TEST_F(SeikeiTest, JoinBrokenLines) {
  struct Case {
    const char* name;
    Lines in;
    bool breakAtBlank;
    Lines out;
  } cases[] = {
      {"plain lines join", {"これは", "続きです"}, false, {"これは続きです"}},
      {"From keeps its break", {"abc", "From: x"}, false, {"abc", "From: x"}},
      {"http keeps its break", {"abc", "http://x/"}, false, {"abc", "http://x/"}},
      {"To: keeps its break", {"abc", "To: x"}, false, {"abc", "To: x"}},
      {"paragraph start character", {"abc", "[x]", "1. y"}, false, {"abc", "[x]", "1. y"}},
      {"rule at the next line start", {"abc", "━━"}, false, {"abc", "━━"}},
      {"rule at the line end", {"abc━", "def"}, false, {"abc━", "def"}},
      {"mark pair at the line end", {"abc~*", "def"}, false, {"abc~*", "def"}},
      // The last byte of ミ and ダ with the '*' or '/' after it look like the
      // pairs "~*" and "_/", but the line ends in one '*' or '/'.
      {"mark pair across a character", {"ゴミ*", "def", "カレンダ/", "ghi"}, false, {"ゴミ*defカレンダ/ghi"}},
      {"empty line kept", {"abc", "", "def"}, false, {"abc", "", "def"}},
      {"three breaks become two", {"abc", "", "", "def"}, false, {"abc", "", "def"}},
      {"blank at the start without the switch", {"abc", " def"}, false, {"abc def"}},
      {"blank at the start with the switch", {"abc", " def", "　ghi"}, true, {"abc", " def", "　ghi"}},
  };
  for (const Case& c : cases) {
    SetEdit(c.in);
    JoinBrokenLines(c.breakAtBlank);
    EXPECT_EQ(Edit(), c.out) << c.name;
  }
  // A double-byte paragraph start keeps the break before itself only, not
  // before every character that shares its first byte (「 and 、 both begin 0x81).
  ::Run().returnString1 = S("「");
  SetEdit({"abc", "「def」", "、ghi"});
  JoinBrokenLines(false);
  EXPECT_EQ(Edit(), (Lines{"abc", "「def」、ghi"}));
}

TEST_F(SeikeiTest, EmptyLineSteps) {
  struct CollapseCase {
    Lines in, out;
  } collapse[] = {
      {{"a", "", "", "", "b", "", "c"}, {"a", "", "b", "", "c"}},
      {{"", "", "", "a", "", ""}, {"", "", "a", ""}},
      {{"", "", ""}, {"", ""}},
      {{"", "a", "", "", "b"}, {"", "a", "", "b"}},
      // A line holding a line end of its own counts it as one.
      {{"a\r\n", "", "b"}, {"a", "", "b"}},
  };
  for (const CollapseCase& c : collapse) {
    SetEdit(c.in);
    CollapseEmptyLines();
    EXPECT_EQ(Edit(), c.out);
  }

  struct Case {
    Lines in, out;
  } cases[] = {
      {{"a", "", "", "", "", "b"}, {"a", "b"}},
      {{"a", "　　", "b"}, {"a", "　　", "b"}},
      {{"a", "　", "　", "b", "　"}, {"a", "b"}},
      {{"", "", "a", ""}, {"", "a"}},
      {{"　", "a"}, {"　", "a"}},
  };
  for (const Case& c : cases) {
    SetEdit(c.in);
    RemoveEmptyLines();
    EXPECT_EQ(Edit(), c.out);
  }
}

namespace {

// A random CR LF text of the given pieces: lines of up to 24 pieces (empty
// lines among them), long enough for line ends to fall at every place of
// the blocks a held text is scanned in.
std::string RandomLines(std::mt19937& rng, const std::vector<std::string>& pieces, int maxLines) {
  std::string text;
  const int lines = static_cast<int>(rng() % static_cast<unsigned>(maxLines));
  for (int i = 0; i < lines; ++i) {
    const int n = rng() % 3 == 0 ? 0 : static_cast<int>(rng() % 24);
    for (int k = 0; k < n; ++k) text += pieces[rng() % pieces.size()];
    text += "\r\n";
  }
  return text;
}

// The step on the list held as its text, and on the same list split into
// its lines: both give the same text.
template <class Step>
void ExpectHeldTextAsLines(const std::string& text, Step step, int round) {
  platform::StringList& list = App().editStrList;
  list.SetText(text);
  ASSERT_NE(list.HeldText(), nullptr);
  step();
  const std::string held = list.Text();
  list.SetText(text);
  list.Lines();
  step();
  EXPECT_EQ(held, list.Text()) << round;
}

}  // namespace

// Trailing blanks and empty-line runs on a text held whole (looked at in
// blocks, from the first line that can change) against the line-by-line
// walk, on texts of blanks, tabs, full-width blanks, pairs whose second byte
// is 0x40 or a blank-like byte, lone lead bytes and marks.
TEST_F(SeikeiTest, TrimAndCollapseOnAHeldTextGiveWhatTheLinesGive) {
  const std::vector<std::string> pieces = {
      " ", "\t", S("　"), S("堰"), "@", "\x88\x40", "\x81", "\x81 ", S("┃"), S("│"), S("本日"), S("ｱ"),
      "abcdefghijklmnopq", "x"};
  std::mt19937 rng(2718);
  for (int round = 0; round < 3000; ++round) {
    const std::string text = RandomLines(rng, pieces, 40);
    ::Run().swMarkToBlank = rng() % 3 == 0;
    const bool addBlank = rng() % 4 == 0;
    ExpectHeldTextAsLines(text, [&] { TrimLineEnds(addBlank); }, round);
    ExpectHeldTextAsLines(text, [] { CollapseEmptyLines(); }, round);
  }
  // Runs of empty lines at the start, in blocks of their own and across block ends.
  for (std::size_t lead = 0; lead < 70; ++lead)
    for (int empties = 1; empties <= 4; ++empties) {
      std::string text = std::string(lead, 'a') + "\r\n";
      for (int e = 0; e < empties; ++e) text.insert(0, "\r\n");
      for (int e = 0; e < empties; ++e) text += "\r\n";
      text += "b\r\n";
      ExpectHeldTextAsLines(text, [] { CollapseEmptyLines(); }, static_cast<int>(lead));
    }
}

// The text copied for formatting with its line ends trimmed and its empty
// lines collapsed in the same walk against the copy worked on line by line:
// texts that end in a line end or not, empty ones, runs of empty lines and
// of lines of blanks alone, at the start and after text.
TEST_F(SeikeiTest, TrimmedCopyGivesWhatTheStepsGiveOnTheLines) {
  const std::vector<std::string> pieces = {
      " ", "\t", S("　"), S("堰"), "@", "\x88\x40", "\x81", "\x81 ", S("表") + "\\", S("ｱ"), std::string(1, '\0'),
      "<|>", std::string(300, 'z'), "x"};
  std::mt19937 rng(1414);
  for (int round = 0; round < 3000; ++round) {
    std::string text = RandomLines(rng, pieces, 40);
    if (rng() % 2 && text.size() >= 2) text.resize(text.size() - 2);  // the last line unended
    for (const bool collapse : {false, true}) {
      SetTrimmedLines(text, collapse);
      const std::string fused = App().editStrList.Text();
      // The lines as SetText reads the text, and an empty last line after
      // a text that ends in a line end (or is empty).
      platform::StringList& list = App().editStrList;
      list.SetText(text);
      if (text.empty() || text.back() == '\n') list.Add("");
      list.Lines();
      TrimLineEnds(false);
      if (collapse) CollapseEmptyLines();
      ASSERT_EQ(fused, list.Text()) << round << " " << collapse;
    }
  }
}

// The line steps that change lines one by one (long rule runs shortened,
// leading marks and blanks taken) on a text held whole against the same
// steps on its lines, on texts of blanks, full-width blanks, rule pairs in
// runs, marks and pairs whose second byte looks like a blank or a mark.
TEST_F(SeikeiTest, LineStepsOnAHeldTextGiveWhatTheLinesGive) {
  const std::vector<std::string> pieces = {
      " ", "  ", "\t", S("　"), "==", "====", "--", S("━━"), S("─"), S("■"), S("□"), "\x81\x40", "\x88\x40",
      "\x81", S("本日の天気"), "abcdefghij", "x", "@"};
  std::mt19937 rng(1414);
  RunSettings& run = ::Run();
  run.lineString2 = "==--" + S("━─");
  run.deletedTopString = S("■□");
  for (int round = 0; round < 2000; ++round) {
    const std::string text = RandomLines(rng, pieces, 30);
    run.lineStrLength = static_cast<int>(2 + rng() % 12);
    run.lineStrLengthS = static_cast<int>(rng() % 2);
    const bool keepIndent = rng() % 2 == 0;
    ExpectHeldTextAsLines(text, [] { ShortenLineRows(); }, round);
    ExpectHeldTextAsLines(text, [] { ReplaceLeadingMarkChar(); }, round);
    ExpectHeldTextAsLines(text, [&] { RemoveLeadingBlanks(keepIndent); }, round);
  }
}

namespace {

// Line-break removal as its rule reads, one CR LF at a time over the whole
// text: the break stays before a paragraph start character (and a blank
// with breakAtBlank), an empty line, a full-width blank (with breakAtBlank)
// or a rule mark, "To:" or a piece of "httpmailDateFromSubj", and after a
// line ending in a whole rule mark; of three breaks in a row the first goes.
std::string JoinedAsTheRuleReads(const std::string& t, bool breakAtBlank) {
  const RunSettings& rs = ::Run();
  const std::string starts = breakAtBlank ? " \t" + rs.returnString1 : rs.returnString1;
  const std::string breaks = (breakAtBlank ? S("　") + "\r\n" : std::string("\r\n")) + rs.lineString2;
  const auto in = [](const std::string& piece, const std::string& set) {
    return !piece.empty() && PosOf(piece, set) > 0;
  };
  const auto piece = [&](std::size_t from, std::size_t len) { return from < t.size() ? t.substr(from, len) : ""; };
  std::string out;
  for (std::size_t i = 0; i < t.size();) {
    if (t.compare(i, 2, "\r\n") != 0) {
      out += t[i++];
      continue;
    }
    std::size_t lineStart = t.rfind('\n', i == 0 ? 0 : i - 1);
    lineStart = lineStart == std::string::npos || i == 0 ? 0 : lineStart + 1;
    std::size_t c = lineStart;  // the characters of the line up to its last two bytes
    while (i >= 2 && c < i - 2) c += platform::SjisCharLen(t, c);
    const bool markEnd = i >= 2 && c == i - 2 && in(t.substr(i - 2, 2), rs.lineString2);
    const std::string first = piece(i + 2, platform::SjisCharLen(t, i + 2));
    const bool keep = in(first, starts) || in(piece(i + 2, 2), breaks) || in(piece(i + 2, 3), "To:") ||
                      in(piece(i + 2, 4), "httpmailDateFromSubj") || markEnd;
    if (!keep || piece(i + 2, 4) == "\r\n\r\n") {
      i += 2;
    } else if (piece(i + 2, 2) == "\r\n") {
      out += "\r\n\r\n";
      i += 4;
    } else {
      out += "\r\n";
      i += 2;
    }
  }
  return out;
}

}  // namespace

// Rule shortening and line-break removal on random texts of rule pairs of
// every mark, double-byte characters whose second byte is '\\', '|', '['
// or a mark's byte, half-width kana, words that keep a break and empty and
// long lines: the shortening on a text held whole gives what it gives line
// by line, and the removal gives what its rule read plainly gives.
TEST_F(SeikeiTest, RuleAndJoinStepsOnRandomTexts) {
  const std::vector<std::string> pieces = {
      " ", "\t", S("　"), "==", "====", "--", "__", "~~", "**", "//", "++", "_/", "+-", "=-", "\\\\", "EE", "=", "*",
      S("━━"), S("─"), S("■"), "\x83\x5c", "\x95\x5c", "\x81\x7c", "\x83\x5b", "\x83\x7e", "\x81", S("本日の天気"),
      "abcdefghij", "x", "[", "|", "1", "To:", "T", "http", "mail", "From", "ilDa", S("ｱｲｳ"), "\xdf", S("「"), S("、")};
  std::mt19937 rng(1216);
  RunSettings& run = ::Run();
  const std::string marks[] = {run.lineString2, "\\\\**~~" + S("ソ"), "==", ""};
  const std::string returns[] = {run.returnString1, "", S("「") + "\\|"};
  for (int round = 0; round < 2000; ++round) {
    std::string text = RandomLines(rng, pieces, 30);
    if (rng() % 3 == 0) text += std::string(rng() % 300, '=') + "abc" + S("ソ") + "\r\n";
    run.lineString2 = marks[rng() % 4];
    run.returnString1 = returns[rng() % 3];
    run.lineStrLength = static_cast<int>(1 + rng() % 16);
    run.lineStrLengthS = static_cast<int>(rng() % 2);
    const bool breakAtBlank = rng() % 2 == 0;
    ExpectHeldTextAsLines(text, [] { ShortenLineRows(); }, round);
    ExpectHeldTextAsLines(text, [&] { JoinBrokenLines(breakAtBlank); }, round);
    App().editStrList.SetText(text);
    JoinBrokenLines(breakAtBlank);
    EXPECT_EQ(App().editStrList.Text(), platform::StringList::WithCrLfLines(JoinedAsTheRuleReads(text, breakAtBlank)))
        << round;
  }
}
