// Cut-out and delete ranges on editStrList, markers from the title record.
#include <gtest/gtest.h>

#include <map>

#include "core/Status.h"
#include "patrol/WebRanges.h"
#include "platform/Codec.h"
#include "tests/patrol/PatrolTestUtil.h"

using patrol_test::PatrolTest;
using Lines = std::vector<std::string>;

namespace {

std::string Record(const std::map<int, std::string>& fields) {
  std::string r;
  for (int n = 1; n <= 101; ++n) {
    const auto it = fields.find(n);
    r += (it == fields.end() ? std::string() : it->second) + '\t';
  }
  return r;
}

class WebRanges : public PatrolTest {
 protected:
  // Title 0 holds the main-page markers, title 1 the link-page markers.
  Lines Cut(const Lines& page, const std::string& start, const std::string& end, bool inS, bool inE,
            int which = 1) {
    App().SeikeiList.Clear();
    App().SeikeiList.Add(Record({{1, "t0"}, {9, start}, {10, end}, {11, inS ? "1" : "0"}, {12, inE ? "1" : "0"}}));
    App().SeikeiList.Add(Record({{1, "t1"}, {34, start}, {36, end}, {33, inS ? "1" : "0"}, {35, inE ? "1" : "0"}}));
    App().editStrList = platform::StringList(page);
    CutOutWebText(which, which - 1);
    return App().editStrList.Lines();
  }
  Lines Delete(const Lines& page, const std::string& start, const std::string& end, int which = 1) {
    App().SeikeiList.Clear();
    App().SeikeiList.Add(Record({{15, start}, {16, end}}));
    App().SeikeiList.Add(Record({{37, start}, {38, end}}));
    App().editStrList = platform::StringList(page);
    DeleteWebRanges(which, which - 1);
    return App().editStrList.Lines();
  }
};

const Lines kPage = {"aaa START bbb END ccc", "line2"};

TEST_F(WebRanges, CutOutKeepsTheFramedPiece) {
  EXPECT_EQ(Cut(kPage, "START", "END", false, false), Lines({" bbb "}));
  EXPECT_EQ(Cut(kPage, "START", "END", true, true), Lines({"START bbb END"}));
  EXPECT_EQ(Cut(kPage, "START", "END", false, false, 2), Lines({" bbb "}));  // link-page fields
  EXPECT_EQ(StatusText(), J("WEB切り出し中・・・・"));
}

TEST_F(WebRanges, CutOutWithOneMarker) {
  EXPECT_EQ(Cut(kPage, "", "END", false, true), Lines({"aaa START bbb END"}));
  EXPECT_EQ(Cut(kPage, "", "END", false, false), Lines({"aaa START bbb "}));
  // A piece that ends with a line break gives one empty line after it.
  EXPECT_EQ(Cut(kPage, "START", "", true, false), Lines({"START bbb END ccc", "line2", ""}));
  EXPECT_EQ(Cut(kPage, "START", "", false, false), Lines({" bbb END ccc", "line2", ""}));
  // A start marker that is missing starts at the beginning.
  EXPECT_EQ(Cut(kPage, "NONE", "END", false, false), Lines({"aaa START bbb "}));
  // An end marker that is missing runs to the end of the block.
  EXPECT_EQ(Cut(kPage, "bbb", "NONE", true, false), Lines({"bbb END ccc", "line2", ""}));
}

TEST_F(WebRanges, EndBeforeStartGivesAnEmptyPiece) {
  EXPECT_EQ(Cut({"END x START y"}, "START", "END", false, false), Lines({""}));
}

TEST_F(WebRanges, EqualMarkersKeepTheRestOfTheLine) {
  EXPECT_EQ(Cut({"a", "xx MARK yy", "b"}, "MARK", "MARK", true, true), Lines({"MARK yy", ""}));
  // Marker absent: the block's first line.
  EXPECT_EQ(Cut({"a", "b"}, "NONE", "NONE", true, true), Lines({"a", ""}));
}

TEST_F(WebRanges, BlocksAtEndMarks) {
  EXPECT_EQ(Cut({"x<h>one$$END$$y<h>two$$END$$z<h>three"}, "<h>", "", true, false), Lines({"<h>one", "<h>two"}));
  // Without cut markers the marks stay.
  EXPECT_EQ(Cut({"a$$END$$b"}, "", "", false, false), Lines({"a$$END$$b"}));
}

TEST_F(WebRanges, MarkersMatchWholeCharactersOnly) {
  const std::string so = J("ソフト");  // ソ is 0x83 0x5C
  EXPECT_EQ(Cut({so + "\\tail"}, "\\", "", false, false), Lines({"tail", ""}));
  EXPECT_EQ(Cut({so}, "\\", "", false, false), Lines({so, ""}));
  EXPECT_EQ(Delete({so + "]x"}, "\\", "]"), Lines({so + "]x"}));
  EXPECT_EQ(Delete({so + "\\a]x"}, "\\", "]"), Lines({so + "x"}));
}

TEST_F(WebRanges, DeleteRemovesEveryRange) {
  EXPECT_EQ(Delete({"a[x]b[y]c"}, "[", "]"), Lines({"abc"}));
  EXPECT_EQ(Delete({"a[x]b[y"}, "[", "]"), Lines({"aby"}));  // a lone start goes alone
  EXPECT_EQ(Delete({"a[x", "y]b"}, "[", "]"), Lines({"ab"}));
  EXPECT_EQ(Delete({"a[[x]]b"}, "[", "]"), Lines({"a]b"}));  // ranges do not nest
  EXPECT_EQ(Delete({"a[x]b"}, "[", ""), Lines({"a[x]b"}));
  EXPECT_EQ(Delete({"a[x]b"}, "", "]"), Lines({"a[x]b"}));
  EXPECT_EQ(Delete({"a[x]b"}, "[", "]", 2), Lines({"ab"}));
}

TEST_F(WebRanges, BadInputLeavesTheText) {
  const std::string huge(1000, 'M');
  EXPECT_EQ(Cut({"ab"}, huge, huge, true, true), Lines({"ab", ""}));
  EXPECT_EQ(Delete({"ab"}, huge, huge), Lines({"ab"}));
  App().editStrList = platform::StringList(Lines{"keep"});
  CutOutWebText(1, 7);   // no such title
  CutOutWebText(3, 0);   // no such marker set
  DeleteWebRanges(1, -1);
  EXPECT_EQ(App().editStrList.Lines(), Lines({"keep"}));
  // A lone lead byte at the end.
  EXPECT_EQ(Cut({std::string("ab\x83", 3)}, "b", "\x83", true, false), Lines({"b"}));
  EXPECT_EQ(CutOutText("", WebRangeMarkers{"a", "b", true, true, "", ""}), "\r\n");
}

}  // namespace
