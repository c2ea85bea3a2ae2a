/*
 * Checks the title kind helpers: sorting kind codes into web, file and other classes, telling
 * login kind names apart, deciding login fields from the URL box, finding a code's row in the
 * built kind list, and strict integer parsing. The row lookup needs ResetApp and
 * BuildTitleKindList before App().titleKindList is read.
 */
#include <gtest/gtest.h>

#include "core/AppState.h"
#include "core/TitleKinds.h"
#include "platform/Codec.h"
#include "titles/TitleKindRules.h"

TEST(TitleKindRules, ClassesOfKindCodes) {
  for (const char* web : {"1", "B", "W", "TV", "RSS", "folomy", "mixi", "ns:", "close1:", "BusinessSpace"})
    EXPECT_EQ(ClassOfKind(web), KindClass::Web) << web;
  for (const char* file : {"F", "FC", "FN", "FNC"}) EXPECT_EQ(ClassOfKind(file), KindClass::File) << file;
  // Case matters, and "FX" is not taken as a file kind although "F" is.
  for (const char* other : {"", "0", "b", "f", "FX"}) EXPECT_EQ(ClassOfKind(other), KindClass::Other) << other;
}

TEST(TitleKindRules, LoginKindsAndTheUrlRule) {
  EXPECT_TRUE(IsLoginKindName(J("Web-@niftyﾌｫｰﾗﾑ(Close)")));
  EXPECT_TRUE(IsLoginKindName(J("Web-mixi")));
  EXPECT_FALSE(IsLoginKindName(J("Web-一般")));
  // The URL box rule counts only the @nifty and folomy kinds.
  EXPECT_FALSE(LoginFieldsByUrlRule("http://x/", J("Web-mixi")));
  EXPECT_TRUE(LoginFieldsByUrlRule("https://x/", J("通常文書")));
  EXPECT_TRUE(LoginFieldsByUrlRule("", J("Web-folomy")));
}

TEST(TitleKindRules, KindRowOfACode) {
  ResetApp();
  BuildTitleKindList();
  const auto& kinds = App().titleKindList;
  // Empty and "0" both give row 0; "TV", though classed as Web, has no row and gives -1.
  EXPECT_EQ(KindRowForCode(kinds, ""), 0);
  EXPECT_EQ(KindRowForCode(kinds, "0"), 0);
  EXPECT_EQ(KindRowForCode(kinds, "F"), 1);
  EXPECT_EQ(KindRowForCode(kinds, "1"), 3);
  EXPECT_EQ(KindRowForCode(kinds, "close1:"), 22);
  EXPECT_EQ(KindRowForCode(kinds, "TV"), -1);
}

TEST(TitleKindRules, IntegerTexts) {
  int v = 0;
  EXPECT_TRUE(ParseIntText("15", v));
  EXPECT_EQ(v, 15);
  EXPECT_TRUE(ParseIntText("-3", v));
  EXPECT_EQ(v, -3);
  EXPECT_TRUE(ParseIntText("+7", v));
  EXPECT_EQ(v, 7);
  // A leading space, a lone or doubled sign and a value past the int range all fail.
  for (const char* bad : {"", "1x", " 1", "+", "++1", "99999999999"}) EXPECT_FALSE(ParseIntText(bad, v)) << bad;
}
