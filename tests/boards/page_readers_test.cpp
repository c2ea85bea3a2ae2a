#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

#include "boards/FolomyPage.h"
#include "boards/MessageLog.h"
#include "boards/Messages.h"
#include "boards/MixiPage.h"
#include "boards/NiftyBoardPage.h"
#include "boards/PageText.h"
#include "core/AppState.h"
#include "core/SiteHosts.h"
#include "platform/Codec.h"
#include "platform/DiskName.h"
#include "tests/boards/BoardsTestUtil.h"
#include "tests/support/TestSupport.h"

using boards_test::At;
using boards_test::ClockScope;

namespace {
using Lines = std::vector<std::string>;

// A saved page: the lines (UTF-8 in the source, CP932 on disk) joined by CR LF.
std::string WritePage(const testing_support::TempDir& dir, const std::string& name, const Lines& lines) {
  std::string text;
  for (const std::string& l : lines) text += platform::Utf8ToSjis(l) + "\r\n";
  const std::string path = dir.file(name);
  testing_support::WriteFile(path, text);
  return path;
}

Lines J(const Lines& utf8) {
  Lines out;
  for (const std::string& l : utf8) out.push_back(platform::Utf8ToSjis(l));
  return out;
}

// The list built through the filter (all messages) and the builder (posting order).
Lines DocumentText() {
  int counter = 0;
  const std::string option = "0\t0\t0\t2\t";
  EXPECT_TRUE(CollectNewMessages(LogOption(option), NewestMesDate("")));
  EXPECT_TRUE(MakeBbsLog(LogOption(option), counter, "t"));
  return App().bbsLogTextList.Lines();
}

const std::string kNiftyDate = "2024年03月10日(日)    12時34分";  // 30 bytes in CP932
}  // namespace

class PageReaders : public ::testing::Test {
 protected:
  ClockScope clock{At(2024, 3, 12)};
  testing_support::TempDir dir;
  void SetUp() override { PointSitesAt("127.0.0.1:1"); }
  void TearDown() override { ResetSites(); }
};

TEST_F(PageReaders, NiftyBoardPage) {
  const std::string d2 = "2024年03月11日(月)    08時05分";
  const std::string name = platform::DiskFileName(platform::Utf8ToSjis("会議室1"), ".htm");
  const std::string path = WritePage(
      dir, name,
      {"<html><body>",
       "<!-- NO B --> 1 <!-- NO E --><!-- PNO=  --><!-- TI B -->Hello &amp; you<!-- TI E -->"
       "<!-- REF B -->r1<!-- REF E --><!-- NN B -->太郎<!-- NN E --><!-- DAT B -->" + kNiftyDate +
           "<!-- DAT E --><!-- CON B -->line1<br>.<br>line3<!-- CON E -->",
       // no NN, no REF: the values of the message before stay; a padded PNO
       "<!-- NO B -->2<!-- NO E --><!-- PNO= 1 --><!-- TI B -->Re<br>x<!-- TI E --><!-- DAT B -->" + d2 +
           "<!-- DAT E --><!-- CON B -->reply<!-- CON E -->",
       // a marker without its end runs to the end of the page
       "<!-- NO B -->3<!-- NO E --><!-- CON B -->open end", "</body></html>"});
  App().BBSLogList = platform::StringList({"old"});
  ASSERT_TRUE(ParseNiftyBoardPage(path));
  const Lines want = J({"#Title=会議室1",
                        "No=1", "PNo=", "Title=Hello & you", "Ref=r1", "Name=太郎", "Date=" + kNiftyDate, "",
                        "line1", "..", "line3", ".",
                        "No=2", "PNo=1", "Title=Rex", "Ref=r1", "Name=太郎", "Date=" + d2, "", "reply", ".",
                        "No=3", "PNo=1", "Title=Rex", "Ref=r1", "Name=太郎", "Date=" + d2, "", "open end", "."});
  EXPECT_EQ(App().BBSLogList.Lines(), want);

  const Lines text = DocumentText();
  ASSERT_GE(text.size(), 8u);
  EXPECT_EQ(text[1], platform::Utf8ToSjis("1. Hello & you"));
  EXPECT_EQ(Lines(text.begin() + 5, text.begin() + 8), (Lines{"line1", ".", "line3"}));

  // A missing file: false, the list left alone.
  App().BBSLogList = platform::StringList({"kept"});
  EXPECT_FALSE(ParseNiftyBoardPage(dir.file("missing.htm")));
  EXPECT_EQ(App().BBSLogList.Lines(), Lines{"kept"});
}

TEST_F(PageReaders, NiftyTopPageDatesAndAddress) {
  const std::string link = platform::Utf8ToSjis("<!-- ↓リンクタグ↓ --><a href=\"");
  const std::string page1 = "<!-- DAT B -->d0<!-- DAT E -->" + link + "/mes/a\">A</a><!-- DAT B -->d1<!-- DAT E -->" +
                            link + "/mes/b\">B</a><!-- DAT B --> d2 <!-- DAT E -->";
  AppState& a = App();
  CollectBoardLinks("F1", "u", page1);
  EXPECT_EQ(a.niftyDateList.Lines(), (Lines{"\td0", "/mes/a\td1", "/mes/b\t d2 "}));
  // A fresh top page replaces the entries of the same links.
  CollectBoardLinks("F1", "u", link + "/mes/a\">A</a><!-- DAT B -->d9<!-- DAT E -->" + link + "/mes/c\">C</a>" +
                                   "<!-- DAT B -->dc");
  EXPECT_EQ(a.niftyDateList.Lines(), (Lines{"\td0", "/mes/a\td9", "/mes/b\t d2 ", "/mes/c\tdc"}));

  EXPECT_EQ(NiftyForumTopUrl("FABC_board1"), "http://127.0.0.1:1/forum/FABC/top.go");
  EXPECT_EQ(NiftyForumTopUrl("FABC"), "http://127.0.0.1:1/forum/FABC/top.go");
  // "_" is looked for on character boundaries: "ダ" is 0x83 0x5F.
  const std::string kanji = platform::Utf8ToSjis("ダ");
  EXPECT_EQ(NiftyForumTopUrl(kanji + "_x"), "http://127.0.0.1:1/forum/" + kanji + "/top.go");
  EXPECT_EQ(NiftyForumKey(kanji + "_x"), kanji);
}

TEST_F(PageReaders, FolomyPage) {
  const std::string h1 = "<DIV class=padding_s><SPAN class=b_b>";
  const std::string h2 = "<DIV class=padding_s><SPAN class=\"c_08 b_b\">";
  const std::string member = "<DIV class=padding_s>&nbsp;<A href=\"./?m=pc&amp;a=page_f_home&amp;target_c_member_id=";
  const std::string url = "http://127.0.0.1:1/heart/?m=pc&a=page_c_topic&target_c_commu_topic_id=5&all=1";
  const std::string path = WritePage(
      dir, "f.htm",
      {h1 + "話題の題名</SPAN></P>",
       "<DIV class=padding_s>2007年04月07日(土)12:34</DIV>",
       member + "11\">花子</A></DIV>",
       "<DIV class=\"padding_s lh_120\">本文<BR>[folo:1/2/3]</DIV>",
       h1 + "12</SPAN>X<A href=\"x\">コメント題</A></DIV>",
       "<DIV class=padding_s>2007年04月08日(日)09:00</DIV>",
       member + "12\">次郎</A></DIV>",
       "<P style=\"PADDING-RIGHT: 5px\">前書き</P>",
       "<DIV class=\"padding_s lh_150\">返事 [folo:12/34/56/78/9] です</DIV>",
       h2 + "13: </SPAN>&nbsp;<A href=\"y\">題3</A></DIV>",
       "<DIV class=padding_s>2007年4月08日(日)09:00</DIV>",  // 年 not at byte 26: no date
       "<DIV class=\"padding_s lh_120\">[folo:1/2/3/4/5]始め</DIV>"});
  ASSERT_TRUE(ParseFolomyPage(path, platform::Utf8ToSjis("リンク題"), url));
  const std::string topicUrl = url.substr(0, url.size() - 6);
  const Lines want = J({"#Title=リンク題",
                        "No=0", "PNo=0", "Title=話題の題名", "Ref=", "Name=花子", "Date=2007年04月07日12:34",
                        "Url=" + topicUrl, "", "本文", "[folo:1/2/3]", ".",
                        "No=12", "PNo=9", "Title=コメント題", "Ref=", "Name=次郎", "Date=2007年04月08日09:00", "Url=", "",
                        "前書き", "返事 [folo:12/34/56/78/9] です", ".",
                        "No=13", "PNo=", "Title=題3", "Ref=", "Name=", "Date=", "Url=", "", "[folo:1/2/3/4/5]始め", "."});
  EXPECT_EQ(App().BBSLogList.Lines(), want);

  // No heading line: the first body after a date is the opening post, titled
  // with the link title, with the whole address.
  const std::string path2 = WritePage(dir, "g.htm",
                                      {"<DIV class=padding_s>2007年04月07日(土)12:34</DIV>",
                                       "<DIV class=\"padding_s lh_120\">最初</DIV>",
                                       // no number and no date: nothing written
                                       "<DIV class=\"padding_s lh_120\">迷子</DIV>",
                                       // a heading cut of 11 bytes that would halve a character
                                       h1 + "AB題</SPAN>xyz"});
  ASSERT_TRUE(ParseFolomyPage(path2, "T", url));
  EXPECT_EQ(App().BBSLogList.Lines(), J({"#Title=T", "No=0", "PNo=", "Title=T", "Ref=", "Name=",
                                         "Date=2007年04月07日12:34", "Url=" + url, "", "最初", "."}));
  EXPECT_EQ(DocumentText()[1], "0. T");

  struct Ref {
    const char* text;
    const char* want;
  } refs[] = {{"[folo:12/34/56/78/9]", "9"}, {"[folo:1/2/3]", "0"}, {"x[folo:a/b/c/d/e/f]y", "e/f"},
              {"[folo:1/2/3/4/", ""},       {"no reference", "0"}};
  for (const Ref& r : refs) EXPECT_EQ(GetFoloParentNo(r.text), r.want) << r.text;
  // "[folo:" and "]" are not found inside double-byte characters.
  EXPECT_EQ(GetFoloParentNo(platform::Utf8ToSjis("[folo:1/2/3/4/") + "\x81]" + "x]"), "\x81]x");
}

TEST_F(PageReaders, MixiAndBusinessSpaceTopics) {
  const Lines page = {
      "<DT class=\"bbsTitle clearfix\"><SPAN class=date>2007年04月07日 12:34</SPAN><SPAN class=title>話題</SPAN></DT>",
      "<DT><A href=\"show_friend.pl?id=5\">太郎</A></DT>",
      "",
      "<DD>",
      "<DD>最初の<WBR>本文</DD>",
      "<DT class=\"commentDate clearfix\"><SPAN class=senderId> 1 </SPAN><SPAN class=date>2007年04月07日 13:00</SPAN></DT>",
      "<DT><A href=\"show_friend.pl?id=6\">次郎</A></DT>",
      "<DD>コメント</DD>"};
  const std::string path = WritePage(dir, "m.htm", page);
  const std::string url = mixiRootUrl() + "view_bbs.pl?id=1";
  ASSERT_TRUE(ParseMixiPages(path, "T", url));
  EXPECT_EQ(App().BBSLogList.Lines(),
            J({"#Title=T", "No=0", "PNo=", "Title=【TOP】話題", "Ref=", "Name=太郎", "Date=2007年04月07日 12:34",
               "Url=" + url, "", "", "最初の本文", ".",
               "No=1", "PNo=", "Title=次郎", "Ref=", "Name=", "Date=2007年04月07日 13:00", "Url=", "", "", "コメント", "."}));
  const Lines text = DocumentText();
  EXPECT_EQ(text[1], platform::Utf8ToSjis("0. 【TOP】話題"));

  // BusinessSpace takes the line right after the writer: the empty line gives
  // no record, the fields stay for the comment.
  const std::string bs = businessSpaceSecureRootUrl() + "view_event.pl?id=2";
  ASSERT_TRUE(ParseBusinessSpacePages(path, "T", bs));
  EXPECT_EQ(App().BBSLogList.Lines(),
            J({"#Title=T", "No=1", "PNo=", "Title=【TOP】話題", "Ref=", "Name=次郎", "Date=2007年04月07日 13:00",
               "Url=", "", "", "コメント", "."}));
  EXPECT_EQ(DocumentText()[1], platform::Utf8ToSjis("1. 【TOP】話題"));
  // "<DD>" right after the writer is BusinessSpace's body, an empty one: no
  // record; mixi passes over it to the next longer line.
  const std::string path2 = WritePage(dir, "b.htm", {page[0], page[1], "<DD>", "<DD>x</DD>"});
  ASSERT_TRUE(ParseBusinessSpacePages(path2, "T", businessSpaceRootUrl() + "view_bbs.pl"));
  EXPECT_EQ(App().BBSLogList.Count(), 1u);
  ASSERT_TRUE(ParseMixiPages(path2, "T", url));
  EXPECT_EQ(App().BBSLogList.Lines().at(10), "x");

  // A heading taken for a body is still read: the writer's next long line is
  // the next comment's heading, the body of the first and then a heading.
  const std::string path3 = WritePage(dir, "c.htm", {page[5], page[6], "", page[5], page[6], page[7]});
  ASSERT_TRUE(ParseMixiPages(path3, "T", url));
  EXPECT_EQ(boards_test::Numbers(), (Lines{"1", "1"}));

  // Unknown address: the title alone, true. Missing file: false, list alone.
  ASSERT_TRUE(ParseMixiPages(path, "T", "http://elsewhere/view_bbs.pl"));
  EXPECT_EQ(App().BBSLogList.Lines(), Lines{"#Title=T"});
  EXPECT_FALSE(ParseBusinessSpacePages(dir.file("none.htm"), "X", bs));
  EXPECT_EQ(App().BBSLogList.Lines(), Lines{"#Title=T"});
}

// The debug trace is Shift_JIS text: a page read from a data folder with a
// Japanese name is named there in Shift_JIS, not in the bytes of its path on
// disk.
TEST_F(PageReaders, TraceNamesThePageFileInShiftJis) {
  const std::string folder = dir.file("掲示板");
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  testing_support::WorkDirScope debug(dir.path(), true);
  const std::string path = folder + "/p.htm";
  testing_support::WriteFile(path, "<html>\r\n");
  ASSERT_TRUE(ParseFolomyPage(path, "T", "http://elsewhere/"));
  ASSERT_TRUE(ParseMixiPages(path, "T", "http://elsewhere/"));
  const std::string trace = testing_support::ReadFile(dir.file("TestLog.txt"));
  const std::string line = "ReadFileName=" + platform::Utf8ToSjis(path) + "\r\n";
  std::size_t found = 0;
  for (std::size_t at = trace.find(line); at != std::string::npos; at = trace.find(line, at + 1)) ++found;
  EXPECT_EQ(found, 2u) << trace;
}

TEST_F(PageReaders, MixiDiary) {
  const std::string path = WritePage(
      dir, "d.htm",
      {"<DL class=clearfix>", "<DT>日記題</DT>", "<DD>2007年04月07日 12:34</DD>", "</DL>",
       "<DIV id=diary_body>日記の本文</DIV>",
       "<DT class=\"commentTitle clearfix\">三郎<SPAN class=commentTitleDate>2007年04月08日 10:00</SPAN></DT>",
       "<DD>一つ目</DD>",
       "<DT class=\"commentTitle clearfix\">四郎<SPAN class=commentTitleDate>2007年04月08日 11:00</SPAN></DT>",
       "<DD></DD>",
       "<DT class=\"commentTitle clearfix\">五郎<SPAN class=commentTitleDate>2007年04月08日 12:00</SPAN></DT>",
       "<DD>三つ目</DD>"});
  const std::string url = mixiRootUrl() + "view_diary.pl?id=3";
  ASSERT_TRUE(ParseMixiPages(path, "T", url));
  EXPECT_EQ(App().BBSLogList.Lines(),
            J({"#Title=T", "No=0", "PNo=", "Title=【TOP】日記題", "Ref=", "Name=", "Date=2007年04月07日 12:34",
               "Url=" + url, "", "日記の本文", ".",
               "No=1", "PNo=", "Title=三郎", "Ref=", "Name=", "Date=2007年04月08日 10:00", "Url=", "", "", "一つ目", ".",
               "No=3", "PNo=", "Title=四郎", "Ref=", "Name=五郎", "Date=2007年04月08日 12:00", "Url=", "", "", "三つ目", "."}));
  // An empty comment body keeps its fields: 四郎's title stays, 五郎 becomes the name.
  EXPECT_EQ(DocumentText().size(), 7u + 7 + 8 + 1);

  // The comment name: the line as text less its last 20 bytes, whole characters.
  EXPECT_EQ(GetMixiCommentName("<DT>" + platform::Utf8ToSjis("名") + std::string(19, 'x') + "</DT>"), "");
  EXPECT_EQ(GetMixiCommentName("<DT>ab" + std::string(20, 'x') + "</DT>"), "ab");
  EXPECT_EQ(GetMixiDate("<SPAN class=date>d</SPAN>"), "d");
  EXPECT_EQ(GetMixiDate("<SPAN class=date>open"), "");
  EXPECT_EQ(GetMixiCommentNo("<SPAN class=senderId>7<SPAN class=deleteTextArea>x</SPAN>"), "7");
  EXPECT_EQ(GetMixiTitle("<SPAN class=title>a&amp;b</SPAN>"), "a&b");
}

// The hidden browser saves every community page as its engine writes it out:
// tag names in small letters, every attribute value quoted. Such a page gives
// the records of the page as the site wrote it; before, no marker matched and
// every topic, diary and folomy page came out as having no message.
TEST_F(PageReaders, PagesSavedByTheBrowserGiveTheRecordsOfThePageAsWritten) {
  const std::string topicUrl = mixiRootUrl() + "view_bbs.pl?id=1";
  const std::string diaryUrl = mixiRootUrl() + "view_diary.pl?id=3";
  const std::string folomyUrl = "http://127.0.0.1:1/heart/?m=pc&a=page_c_topic&target_c_commu_topic_id=5&all=1";
  struct Page {
    const char* name;
    Lines written, saved;
    std::function<bool(const std::string&)> read;
  } pages[] = {
      {"topic",
       {"<DT class=\"bbsTitle clearfix\"><SPAN class=date>2007年04月07日 12:34</SPAN><SPAN class=title>話題ソ表</SPAN></DT>",
        "<DT><A href=\"show_friend.pl?id=5\">太郎</A></DT>", "<DD>", "<DD>最初の<WBR>本文</DD>",
        "<DT class=\"commentDate clearfix\"><SPAN class=senderId> 1 </SPAN><SPAN class=date>2007年04月07日 13:00</SPAN></DT>",
        "<DT><A href=\"show_friend.pl?id=6\">次郎</A></DT>", "<DD>コメント<BR>二行目</DD>"},
       {"<dt class=\"bbsTitle clearfix\"><span class=\"date\">2007年04月07日 12:34</span><span class=\"title\">話題ソ表</span></dt>",
        "<dt><a href=\"show_friend.pl?id=5\">太郎</a></dt>", "<dd>", "</dd><dd>最初の<wbr>本文</dd>",
        "<dt class=\"commentDate clearfix\"><span class=\"senderId\"> 1 </span><span class=\"date\">2007年04月07日 13:00</span></dt>",
        "<dt><a href=\"show_friend.pl?id=6\">次郎</a></dt>", "<dd>コメント<br>二行目</dd>"},
       [&](const std::string& path) { return ParseMixiPages(path, "T", topicUrl); }},
      {"diary",
       {"<DL class=clearfix>", "<DT>日記題</DT>", "<DD>2007年04月07日 12:34</DD>", "<DIV id=diary_body>日記の本文</DIV>",
        "<DT class=\"commentTitle clearfix\">三郎<SPAN class=commentTitleDate>2007年04月08日 10:00</SPAN></DT>",
        "<DD>一つ目</DD>"},
       {"<dl class=\"clearfix\">", "<dt>日記題</dt>", "<dd>2007年04月07日 12:34</dd>",
        "<div id=\"diary_body\">日記の本文</div>",
        "<dt class=\"commentTitle clearfix\">三郎<span class=\"commentTitleDate\">2007年04月08日 10:00</span></dt>",
        "<dd>一つ目</dd>"},
       [&](const std::string& path) { return ParseMixiPages(path, "T", diaryUrl); }},
      {"folomy",
       {"<DIV class=padding_s><SPAN class=b_b>話題の題名</SPAN></P>",
        "<DIV class=padding_s>2007年04月07日(土)12:34</DIV>",
        "<DIV class=padding_s>&nbsp;<A href=\"./?m=pc&amp;a=page_f_home&amp;target_c_member_id=11\">花子</A></DIV>",
        "<DIV class=\"padding_s lh_120\">本文</DIV>",
        "<DIV class=padding_s><SPAN class=b_b>12</SPAN>X<A href=\"x.html\">コメント題</A></DIV>",
        "<DIV class=padding_s>2007年04月08日(日)09:00</DIV>",
        "<P style=\"PADDING-RIGHT: 5px; PADDING-LEFT: 5px\">前書き</P>",
        "<DIV class=\"padding_s lh_150\">返事 [folo:12/34/56/78/9] です</DIV>"},
       {"<div class=\"padding_s\"><span class=\"b_b\">話題の題名</span></p>",
        "<div class=\"padding_s\">2007年04月07日(土)12:34</div>",
        "<div class=\"padding_s\">&nbsp;<a href=\"./?m=pc&amp;a=page_f_home&amp;target_c_member_id=11\">花子</a></div>",
        "<div class=\"padding_s lh_120\">本文</div>",
        "<div class=\"padding_s\"><span class=\"b_b\">12</span>X<a href=\"x.html\">コメント題</a></div>",
        "<div class=\"padding_s\">2007年04月08日(日)09:00</div>",
        "<p style=\"padding-right: 5px; padding-left: 5px\">前書き</p>",
        "<div class=\"padding_s lh_150\">返事 [folo:12/34/56/78/9] です</div>"},
       [&](const std::string& path) { return ParseFolomyPage(path, "T", folomyUrl); }},
  };
  for (const Page& page : pages) {
    ASSERT_TRUE(page.read(WritePage(dir, std::string(page.name) + "-site.htm", page.written)));
    const Lines want = App().BBSLogList.Lines();
    ASSERT_GT(want.size(), 12u) << page.name;
    ASSERT_TRUE(page.read(WritePage(dir, std::string(page.name) + "-saved.htm", page.saved)));
    EXPECT_EQ(App().BBSLogList.Lines(), want) << page.name;
  }
  // BusinessSpace reads its topics as mixi does.
  ASSERT_TRUE(ParseBusinessSpacePages(dir.file("topic-saved.htm"), "T", businessSpaceRootUrl() + "view_bbs.pl"));
  EXPECT_EQ(boards_test::Numbers(), (Lines{"1"}));

  // Only tags in small letters are respelled: text, comments, tags already in
  // capitals, values of more than one word and double-byte text stay.
  const std::string so = platform::Utf8ToSjis("ソ表");  // trail bytes '\' and '|'
  struct Case {
    std::string in, want;
  } cases[] = {
      {"<b>x</b>", "<B>x</B>"},
      {"<SPAN class=\"date\">x</SPAN>", "<SPAN class=\"date\">x</SPAN>"},
      {"<span class=\"a-b_C9\" title=\"" + so + "\" id=\"\">" + so + "<</span >", 
       "<SPAN class=a-b_C9 title=\"" + so + "\" id=\"\">" + so + "<</SPAN >"},
      {"<!-- <span class=\"x\"> --><br/><img src=\"a.png\" alt=x>", "<!-- <span class=\"x\"> --><BR/><IMG src=\"a.png\" alt=x>"},
      {"<p style=\"color: red;font-family: " + so + "\">", "<P style=\"COLOR: red;FONT-FAMILY: " + so + "\">"},
      {"<a href=\"open", "<A href=\"open"},
      {"a < b > c <1>", "a < b > c <1>"},
  };
  for (const Case& c : cases) EXPECT_EQ(boards_page::InSiteSpelling(c.in), c.want) << c.in;
}
