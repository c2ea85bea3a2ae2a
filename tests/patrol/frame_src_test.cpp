// The frame-source collector: which FRAME tags it reads and how it resolves
// their addresses.
#include <gtest/gtest.h>

#include <chrono>

#include "core/AppState.h"
#include "patrol/PatrolState.h"
#include "patrol/WebPatrol.h"
#include "platform/Codec.h"

namespace {

std::vector<std::string> Frames(const std::string& page, const std::string& site = "http://h/d/p.htm",
                                std::vector<std::string> listed = {}) {
  PatrolState s;
  for (auto& l : listed) s.frameSrcList.Add(l);
  s.framePageText = page;
  getFrameSrc(s, site);
  return s.frameSrcList.Lines();
}

using V = std::vector<std::string>;

TEST(FrameSrc, ResolvesAndFiltersTheSources) {
  const struct {
    const char* name;
    std::string page;
    V want;
  } cases[] = {
      {"root, absolute, ./, ../, plain",
       "<FRAME src=\"/r.htm\"><frame SRC=\"http://x/a\"><FRAME src=./b.htm><FRAME src='../c.htm'><FRAME src=e.htm>",
       {"http://h/r.htm", "http://x/a", "http://h/d/b.htm", "http://h/c.htm", "http://h/d/e.htm"}},
      {"mailto, # and a leading blank are dropped; a repeat once",
       "<FRAME src=\"mailto:a\"><FRAME src=\"#x\"><FRAME src=\" y\"><FRAME src=a><FRAME src=\"a\">", {"http://h/d/a"}},
      {"mixed case only: none", "<Frame src=\"a\"><FRAMESET><fRaMe src=b>", {}},
      {"once one form is there, any case counts", "<Frame src=a><FRAME src=b>", {"http://h/d/a", "http://h/d/b"}},
      {"FRAMESET is no frame", "<FRAMESET rows=2><FRAME src=a>", {"http://h/d/a"}},
      {"the source may stand after the tag", "<FRAME name=x>text src=late.htm", {"http://h/d/late.htm"}},
      {"no source ends the scan", "<FRAME name=x><FRAME name=y>", {}},
      {"unclosed quote runs to the end", "<FRAME src=\"open.htm", {"http://h/d/open.htm"}},
      {"unclosed tag at the end", "<FRAME src=", {"http://h/d/"}},
      {"a local file frame of a web page is not read", "<FRAME src=\"file:///etc/passwd\"><FRAME src=FILE:x>", {}},
      // These were glued to the folder and requested from the site at every patrol.
      {"other schemes name no page", "<FRAME src=\"about:blank\"><FRAME src=\"JavaScript:''\"><FRAME src=ftp://f/x>", {}},
      {"//host keeps the page's scheme", "<FRAME src=\"//o/f.htm\">", {"http://o/f.htm"}},
      // These were taken as the folder with a query ("http://h/d/?m=menu").
      {"a query alone goes to the frameset page",
       "<FRAME src=\"?m=menu\"><FRAME src=?m=main&amp;x=1>", {"http://h/d/p.htm?m=menu", "http://h/d/p.htm?m=main&amp;x=1"}},
      // Names that only begin with a scheme's letters are pages of the folder.
      {"names beginning with http or file",
       "<FRAME src=\"files/menu.htm\"><FRAME src=filelist.htm><FRAME src=\"httpdocs/top.htm\"><FRAME src=https.htm>",
       {"http://h/d/files/menu.htm", "http://h/d/filelist.htm", "http://h/d/httpdocs/top.htm", "http://h/d/https.htm"}},
      // Trail bytes of double-byte characters spell no "src=".
      {"double-byte text before the source", "<FRAME " + J("ピ") + "rc=x src=y>", {"http://h/d/y"}},  // ピ ends in "s"
  };
  for (const auto& c : cases) EXPECT_EQ(Frames(c.page), c.want) << c.name;
}

TEST(FrameSrc, AQueryReplacesThatOfThePage) {
  EXPECT_EQ(Frames("<FRAME src=\"?m=2\">", "http://h/d/index.cgi?m=1#top"), V{"http://h/d/index.cgi?m=2"});
  EXPECT_EQ(Frames("<FRAME src=\"?m=2\">", "http://h/d/"), V{"http://h/d/?m=2"});
  // A "/" in the frameset page's query is no folder.
  EXPECT_EQ(Frames("<FRAME src=menu.htm><FRAME src=/top.htm>", "http://h/d/index.cgi?p=a/b"),
            (V{"http://h/d/menu.htm", "http://h/top.htm"}));
}

TEST(FrameSrc, LocalPagesReadLocalFramesAndListedOnesAreKept) {
  EXPECT_EQ(Frames("<FRAME src=\"file:///x/b.htm\"><FRAME src=c.htm>", "file:///x/a.htm"),
            (V{"file:///x/b.htm", "file:///x/c.htm"}));
  EXPECT_EQ(Frames("<FRAME src=a><FRAME src=b>", "http://h/d/p.htm", {"http://h/d/a"}),
            (V{"http://h/d/a", "http://h/d/b"}));
}

TEST(FrameSrc, TenThousandFramesAndLongSources) {
  std::string page;
  for (int i = 0; i < 10000; ++i) page += "<FRAME src=f" + std::to_string(i) + ".htm>";
  EXPECT_EQ(Frames(page).size(), 10000u);
  // "./" sources keep at most 500 bytes.
  const V longOne = Frames("<FRAME src=./" + std::string(5000, 'a') + ">");
  ASSERT_EQ(longOne.size(), 1u);
  EXPECT_EQ(longOne[0], "http://h/d/" + std::string(500, 'a'));
}

}  // namespace
