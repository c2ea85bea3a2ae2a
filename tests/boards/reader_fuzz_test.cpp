// Hostile pages and feeds through every reader: no crash, no exception. Built
// with FOLIVANT_ASAN the same loop checks every byte the readers touch.
#include <gtest/gtest.h>

#include <random>

#include "boards/FolomyPage.h"
#include "boards/MessageLog.h"
#include "boards/Messages.h"
#include "boards/MixiPage.h"
#include "boards/NiftyBoardPage.h"
#include "boards/RssFeed.h"
#include "core/AppState.h"
#include "core/SiteHosts.h"
#include "platform/Codec.h"
#include "tests/boards/BoardsTestUtil.h"
#include "tests/support/TestSupport.h"

namespace {

// Inputs returns fixed edge cases (empty text, embedded NULs, markers that never close, 1 MiB and
// 1,000,000-byte runs, a 100,000-digit pubDate) followed by 200 random mixes.
std::vector<std::string> Inputs() {
  std::vector<std::string> out = {
      "",
      std::string("\0\0<!-- NO B -->\0", 16),
      "<!-- NO B -->1<!-- CON B -->x",
      "<!-- PNO=",
      "<!-- DAT B -->",
      "\x82",
      "<title>\x82",
      "<item><title><![CDATA[never closed",
      "<DIV class=padding_s><SPAN class=b_b>\x82",
      "<DIV class=padding_s><SPAN class=\"c_08 b_b\">:<A href=",
      "<DT class=\"commentTitle clearfix\">",
      "<DT><A href=\"show_friend.pl",
      "[folo:////\x82",
      std::string(1 << 20, 'a'),
      std::string(1000000, '<'),
      "<pubDate>" + std::string(100000, '9') + "</pubDate></item>",
  };
  // The fixed seed gives the same 200 strings on every run, so a failing input can be reproduced.
  std::mt19937 rng(5);
  // Each piece may be followed by "\x81" (see below), so a marker can be cut off in the middle of
  // a double-byte character.
  const char* pieces[] = {"<!-- NO B -->", "<!-- CON E -->", "<title>", "</item>", "<item>", "<![CDATA[", "]]>",
                          "<DIV class=\"padding_s lh_120\">", "<SPAN class=date>", "</SPAN>", "\r\n", "\x82", "\x81\x5c",
                          "<", ">", "/", "[folo:", "]", "\0",
                          // as the browser writes tags out
                          "<span class=\"", "<p style=\"a-b: c;", "\"", "=", "</dt", " "};
  for (int n = 0; n < 200; ++n) {
    std::string s;
    // Each random string has 0 to 59 parts; zero parts gives another empty input.
    const int parts = static_cast<int>(rng() % 60);
    for (int i = 0; i < parts; ++i) {
      // About one part in three is a random byte from 0 to 255; the rest are pieces.
      if (rng() % 3 == 0)
        s += static_cast<char>(rng() % 256);
      else
        s += std::string(pieces[rng() % std::size(pieces)]) + (rng() % 2 ? "\x81" : "");
    }
    out.push_back(s);
  }
  return out;
}

}  // namespace

TEST(BoardReaders, HostileInputs) {
  boards_test::ClockScope clock(boards_test::At(2024, 3, 12));
  PointSitesAt("127.0.0.1:1");
  testing_support::TempDir dir;
  const std::string path = dir.file("page.htm");
  AppState& a = App();
  a.rssOption = "0\t0\t240\t";
  // Every input is written to the same file, so the file readers and the string readers see the
  // same bytes. Return values are ignored: the only check is that nothing throws.
  for (const std::string& input : Inputs()) {
    testing_support::WriteFile(path, input);
    EXPECT_NO_THROW({
      ParseNiftyBoardPage(path);
      int counter = 0;
      CollectNewMessages(LogOption("0\t0\t0\t1\t"), NewestMesDate(""));
      MakeBbsLog(LogOption("0\t0\t0\t1\t"), counter, "f");
      ParseFolomyPage(path, "t", input.substr(0, 40));
      ParseMixiPages(path, "t", mixiRootUrl() + "view_bbs");
      ParseMixiPages(path, "t", mixiRootUrl() + "view_diary.pl");
      ParseBusinessSpacePages(path, "t", businessSpaceRootUrl() + "view_event");
      GetFoloParentNo(input);
      CollectBoardLinks("", "", input);
      a.editStrList.SetText(input);
      MakeRssText();
      UnwrapCdata(input);
      NormalizeFeedDate(input.substr(0, 64));
    }) << input.substr(0, 80);
  }
  // Points the site hosts back at their defaults, undoing the PointSitesAt call at the start of
  // the test.
  ResetSites();
}
