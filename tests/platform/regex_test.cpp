// Regular expressions on Shift_JIS text.
#include <gtest/gtest.h>

#include <string>

#include "platform/Codec.h"
#include "platform/Regex.h"

using platform::FindRegex;
using platform::Regex;

TEST(Regex, MatchesAnywhereWithOneBasedStartAndLength) {
  const auto m = FindRegex("b+", "aabbbc");
  EXPECT_EQ(m.start, 3);
  EXPECT_EQ(m.length, 3);
  EXPECT_FALSE(FindRegex("x", "abc"));
  EXPECT_TRUE(FindRegex("^a", "abc"));
  EXPECT_EQ(FindRegex("", "abc").start, 1);
}

TEST(Regex, JapanesePatternsWorkOnCharacters) {
  const std::string text = J("今日のニュース：株価");
  const auto m = FindRegex(J("ニュース"), text);
  EXPECT_EQ(m.start, 7);
  EXPECT_EQ(m.length, 8);
  EXPECT_TRUE(Regex(J("株.$")).Matches(text));
  // "\\" (an escaped backslash) never matches the trail byte 0x5C of "ソ".
  EXPECT_FALSE(FindRegex("\\\\", J("ソフト")));
  EXPECT_TRUE(FindRegex("\\\\", J("ソ") + "\\"));
  EXPECT_EQ(FindRegex("\\\\", J("ソ") + "\\").start, 3);
  // "|" is the trail byte of 怖 (0x95 0x7C): "\\|" finds nothing inside it.
  EXPECT_FALSE(FindRegex("\\|", J("怖い")));
  // A one-character class sees the whole character.
  EXPECT_EQ(FindRegex(J("[ソ]"), J("あソ")).start, 3);
}

TEST(Regex, BadPatternsAndRunawaySearchesMatchNothing) {
  Regex bad("(");
  EXPECT_FALSE(bad.Valid());
  EXPECT_FALSE(bad.Matches("("));
  EXPECT_FALSE(FindRegex("[", "["));
  // Nested repetition on a long non-matching text reaches the retry limit.
  const std::string text(5000, 'a');
  EXPECT_FALSE(FindRegex("(a|aa)+(b|c)+$", text + "!"));
  EXPECT_FALSE(FindRegex("(?:a*)*b\\1?", text));
}

// Each runaway search costs the whole retry limit: a pattern matched line by
// line (index headings, link texts) that runs away on line after line held
// the program for minutes on a long document. After ten such searches the
// pattern is held to a small limit: a text it matches at once still
// matches, one that takes many tries no longer does.
TEST(Regex, APatternThatKeepsRunningAwayIsHeldToASmallLimit) {
  // (aa|a)+ tries every way of splitting the run of a's before ^a+b is tried.
  const char* pattern = "^(?:aa|a)+c|^a+b";
  const std::string runaway = std::string(40, 'a') + "b", slow = std::string(20, 'a') + "b";
  Regex re(pattern);
  EXPECT_TRUE(re.Matches(slow));
  for (int i = 0; i < 9; ++i) EXPECT_FALSE(re.Matches(runaway));
  EXPECT_TRUE(re.Matches(slow));  // nine runaways, still at the full limit
  EXPECT_FALSE(re.Matches(runaway));
  EXPECT_FALSE(re.Matches(slow));
  EXPECT_EQ(re.Find("xaab").start, 0);
  EXPECT_EQ(re.Find("aab").length, 3);
  // Another compiled copy starts afresh.
  EXPECT_TRUE(Regex(pattern).Matches(slow));
}

TEST(Regex, OneCompiledPatternMatchesManyTexts) {
  Regex re("[0-9]+");
  EXPECT_EQ(re.Find("ab12").start, 3);
  EXPECT_EQ(re.Find("7").length, 1);
  EXPECT_FALSE(re.Find("none"));
  // A lone lead byte at the end does not read past the text.
  EXPECT_FALSE(re.Find(std::string("x\x82", 2)));
}
