// The @nifty forum board discovery without a window or network: the three page
// readers, the board title record and the template file made from the records.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>

#include "boards/NiftyForumPages.h"
#include "boards/NiftyForumTemplate.h"
#include "core/Helpers.h"
#include "core/SiteHosts.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "tests/boards/BoardsTestUtil.h"
#include "tests/support/TestSupport.h"

using boards_test::At;
using boards_test::ClockScope;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// The fixture points the site hosts at port 8080 and the two nbbin hosts at 8081 and 8082, so each
// host family gives a URL that can be told apart. The clock is fixed, and field 57 of every record
// must show that time.
class NiftyForum : public ::testing::Test {
 protected:
  void SetUp() override {
    PointSitesAt("127.0.0.1:8080");
    Sites().nbbinHost1 = "127.0.0.1:8081";
    Sites().nbbinHost2 = "127.0.0.1:8082";
  }
  void TearDown() override { ResetSites(); }
  // Items are counted from 1. A record with 75 tabs that ends in a tab has 76 items, and the 76th
  // is empty.
  static std::string Field(const std::string& record, int n) { return FindAnsiStrItem(record, '\t', n); }
  static std::vector<std::string> Lines(const platform::StringList& l) { return l.Lines(); }

  ClockScope clock_{At(2024, 3, 9, 7, 5, 2)};
  const TDateTime now_ = At(2024, 3, 9, 7, 5, 2);
  const std::string h_ = "127.0.0.1:8080";
};

std::size_t Tabs(const std::string& s) { return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\t')); }

// ---------------------------------------------------------------------------
// board title record

TEST_F(NiftyForum, EveryKindGivesSeventyFiveFieldsWithItsFamilyAddressAndLogin) {
  // kindAndId is the input. kind, url and login are the expected fields 30, 31 and 60. mes marks
  // the kinds whose URLs are under "/mes" or "/mes_s".
  struct Case {
    std::string kindAndId, kind, url, login;
    bool mes;
  };
  // The kind is lower-cased, and anything after the id is dropped: "NS1:B1:more" gives "ns1:" and
  // ".../B1". The ns, semiopen and close families select their own path or scheme. ns and close
  // also put "?" in the login field. A trailing 1 or 2 after open, semiopen or close selects the
  // nbbin host at 8081 or 8082.
  const std::vector<Case> cases = {
      {"no:B1", "no:", "http://" + h_ + "/mes/cf_wrent/B1", "", true},
      {"no1:B1", "no1:", "http://" + h_ + "/mes/cf_wrent/B1", "", true},
      {"no2:B1", "no2:", "http://" + h_ + "/mes/cf_wrent/B1", "", true},
      {"nf2:B1", "nf2:", "http://" + h_ + "/mes/cf_wrent/B1", "", true},
      {"ns:B1", "ns:", "http://" + h_ + "/mes_s/cf_wrent/B1", "?", true},
      {"ns1:B1", "ns1:", "http://" + h_ + "/mes_s/cf_wrent/B1", "?", true},
      {"NS1:B1:more", "ns1:", "http://" + h_ + "/mes_s/cf_wrent/B1", "?", true},
      {"ns2:B1", "ns2:", "http://" + h_ + "/mes_s/cf_wrent/B1", "?", true},
      {"open:B1", "open:", "http://" + h_ + "/nbbin/nb_wrent/B1", "", false},
      {"open1:B1", "open1:", "http://127.0.0.1:8081/nbbin/nb_wrent/B1", "", false},
      {"open2:B1", "open2:", "http://127.0.0.1:8082/nbbin/nb_wrent/B1", "", false},
      {"semiopen:B1", "semiopen:", "https://" + h_ + "/nbbin/nb_wrent/B1", "", false},
      {"semiopen1:B1", "semiopen1:", "https://127.0.0.1:8081/nbbin/nb_wrent/B1", "", false},
      {"semiopen2:B1", "semiopen2:", "https://127.0.0.1:8082/nbbin/nb_wrent/B1", "", false},
      {"close:B1", "close:", "https://" + h_ + "/nbbin_s/nb_wrent/B1", "?", false},
      {"close1:B1", "close1:", "https://127.0.0.1:8081/nbbin_s/nb_wrent/B1", "?", false},
      {"close2:B1", "close2:", "https://127.0.0.1:8082/nbbin_s/nb_wrent/B1", "?", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kindAndId);
    BoardDescription b;
    b.title = "FTEST_a/b";
    b.kindAndId = c.kindAndId;
    // Field 1 must equal the title after deleteFileNameString. The title here contains a '/'.
    const std::string r = BuildBoardTemplateRecord(b, now_);
    EXPECT_EQ(Tabs(r), 75u);
    EXPECT_EQ(r.back(), '\t');
    EXPECT_EQ(Field(r, 1), deleteFileNameString("FTEST_a/b"));
    EXPECT_EQ(Field(r, 30), c.kind);
    EXPECT_EQ(Field(r, 31), c.url);
    EXPECT_EQ(Field(r, 60), c.login);
    // Fields 2, 4 and 5 are "1" only for the mes kinds. Fields 9, 15 and 16 also differ between
    // the two families.
    EXPECT_EQ(Field(r, 2), c.mes ? "1" : "0");
    EXPECT_EQ(Field(r, 4), c.mes ? "1" : "0");
    EXPECT_EQ(Field(r, 5), c.mes ? "1" : "0");
    EXPECT_EQ(Field(r, 9), c.mes ? J("[ 前へ | 次へ ]") : J("[  前のページ  |  次のページ  ]"));
    EXPECT_EQ(Field(r, 15), c.mes ? J("このユーザーへのアクション。") : "");
    EXPECT_EQ(Field(r, 16), c.mes ? J("拒否リストに登録する。") : "");
    // For every kind, field 21 holds the same pattern: a number of one to four digits at the start
    // of a line, followed by a period and a space.
    EXPECT_EQ(Field(r, 21), R"(^[0-9]\.\x20|^[0-9][0-9]\.\x20|^[0-9][0-9][0-9]\.\x20|^[0-9][0-9][0-9][0-9]\.\x20)");
    EXPECT_EQ(Field(r, 46), "1");
    EXPECT_EQ(Field(r, 57), "2024/03/09 07:05:02");
    EXPECT_EQ(Field(r, 59), J("自動"));
    EXPECT_EQ(Field(r, 62), "/wr_page=1/wr_type=M");
    EXPECT_EQ(Field(r, 75), J("■"));
    EXPECT_EQ(Field(r, 76), "");
  }
}

// Here the board is given by a full address instead of a kind. The segment after the family
// directory becomes "cf_wrent" or "nb_wrent", and anything after the id is dropped. For example,
// "/mes/x/B2/y" gives "/mes/cf_wrent/B2".
TEST_F(NiftyForum, AddressFormsGiveTheirKindAndOtherLocatorsTheFallback) {
  struct Case {
    std::string locator, kind, url, login;
  };
  const std::vector<Case> cases = {
      {"http://" + h_ + "/mes/x/B2/y", "no:", "http://" + h_ + "/mes/cf_wrent/B2", ""},
      {"http://" + h_ + "/mes_s/x/B3/y", "ns:", "http://" + h_ + "/mes_s/cf_wrent/B3", "?"},
      {"http://" + h_ + "/nbbin/x/B4", "open:", "http://" + h_ + "/nbbin/nb_wrent/B4", ""},
      {"https://" + h_ + "/nbbin/x/B5", "semiopen:", "https://" + h_ + "/nbbin/nb_wrent/B5", ""},
      {"https://" + h_ + "/nbbin_s/x/B6", "close:", "https://" + h_ + "/nbbin_s/nb_wrent/B6", "?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locator);
    BoardDescription b;
    b.title = "F1_x";
    b.form = BoardAddressFormOf(c.locator);
    ASSERT_NE(b.form, BoardAddressForm::None);
    b.address = c.locator;
    const std::string r = BuildBoardTemplateRecord(b, now_);
    EXPECT_EQ(Tabs(r), 75u);
    EXPECT_EQ(Field(r, 30), c.kind);
    EXPECT_EQ(Field(r, 31), c.url);
    EXPECT_EQ(Field(r, 60), c.login);
  }
  // An https board link, another host or another path: no address form, and the
  // URL read as a kind ("http:", "https:") gives the fallback record.
  for (const std::string& other : std::vector<std::string>{"https://" + h_ + "/mes/x/B", "http://elsewhere/mes/x/B", "http://" + h_ + "/m/x"})
    EXPECT_EQ(BoardAddressFormOf(other), BoardAddressForm::None) << other;
  // A kind that matches no family falls back to a fixed record. This covers "semiopenf:",
  // "closef:", a whole URL, a text with no colon, and an empty text. In that record, field 1 is
  // empty even though a title was set. Field 30 and field 40 are "0". The time and the last marker
  // are still filled in.
  for (const std::string& kind : std::vector<std::string>{"semiopenf:B", "closef:B", "https://" + h_ + "/mes/x/B", "N1abc", ""}) {
    SCOPED_TRACE(kind);
    BoardDescription b;
    b.title = "F1_x";
    b.kindAndId = kind;
    const std::string r = BuildBoardTemplateRecord(b, now_);
    EXPECT_EQ(Tabs(r), 75u);
    EXPECT_EQ(Field(r, 1), "");
    EXPECT_EQ(Field(r, 2), "0");
    EXPECT_EQ(Field(r, 9), "");
    EXPECT_EQ(Field(r, 30), "0");
    EXPECT_EQ(Field(r, 31), "");
    EXPECT_EQ(Field(r, 40), "0");
    EXPECT_EQ(Field(r, 57), "2024/03/09 07:05:02");
    EXPECT_EQ(Field(r, 60), "");
    EXPECT_EQ(Field(r, 75), J("■"));
  }
}

// Tabs, CRs and LFs in the title, the id or the login marker must not add fields or lines. The
// record still has exactly 75 tabs and no line break.
TEST_F(NiftyForum, BreaksInATitleOrIdNeverSplitTheRecord) {
  BoardDescription b;
  b.title = "F1_a\tb\r\nc";
  b.kindAndId = "ns:B\r1\t";
  b.loginMarker = "x\ty";
  const std::string r = BuildBoardTemplateRecord(b, now_);
  EXPECT_EQ(Tabs(r), 75u);
  EXPECT_EQ(r.find_first_of("\r\n"), std::string::npos);
}

// ---------------------------------------------------------------------------
// template file

class ForumTemplateFile : public NiftyForum {
 protected:
  // Returns every status text, in the order the callback received it.
  std::vector<std::string> Run() {
    std::vector<std::string> status;
    CreateForumTemplates([&status](const std::string& s) { status.push_back(s); }, now_);
    return status;
  }
  // A work folder with a Japanese name: the status texts are CP932 whole.
  static std::string JapaneseFolder(const TempDir& dir) {
    // The result of mkdir is not checked. The work-folder scope below is built on this path, which
    // has a non-ASCII name. So the path inside a status message must be converted to Shift_JIS as
    // a whole.
    const std::string path = dir.path() + "/作業";
    mkdir(path.c_str(), 0755);
    return path;
  }
  // dir_ is declared before scope_. Members are built in declaration order, so dir_ exists when
  // scope_'s initializer calls JapaneseFolder(dir_).
  TempDir dir_;
  testing_support::WorkDirScope scope_{JapaneseFolder(dir_)};
};

TEST_F(ForumTemplateFile, SevenLinesGiveTwoTemplatesAndEmptyOrMissingInputsBehave) {
  // Records take three lines each: title, locator, blank. These seven lines hold two whole records
  // plus a lone "F1_c" with no locator, which gives no template.
  WriteFile(ForumListResultPath(), "F1_a\r\nno:B1\r\n\r\n" + J("F1-ｂ") + "\r\nhttp://" + h_ +
                                       "/mes_s/x/B2/y\r\n\r\nF1_c\r\n");
  std::vector<std::string> status = Run();
  const std::string tpl = ReadFile(NiftyForumTemplatePath());
  platform::StringList lines;
  lines.SetText(tpl);
  ASSERT_EQ(lines.Count(), 2u);
  // The first template line is "Seikei=" followed by the record built straight from the title and
  // the kind "no:B1". The second record's locator is an address of the mes_s form, so it gives
  // "ns:".
  EXPECT_EQ(lines[0], "Seikei=" + BuildBoardTemplateRecord({"F1_a", BoardAddressForm::None, "", "no:B1"}, now_));
  EXPECT_EQ(Field(lines[1], 30), "ns:");
  EXPECT_EQ(Field(lines[1], 31), "http://" + h_ + "/mes_s/cf_wrent/B2");
  EXPECT_EQ(tpl.substr(tpl.size() - 2), "\r\n");
  // Each template adds one "(i/n)" progress text, where n counts the records read. A final
  // completion text follows them.
  EXPECT_EQ(status, (std::vector<std::string>{"(1/2)" + J("ﾃﾝﾌﾟﾚｰﾄ作成中･･･"), "(2/2)" + J("ﾃﾝﾌﾟﾚｰﾄ作成中･･･"),
                                              J("自動作成終了しました。")}));

  // A record with an empty title or locator is passed over.
  WriteFile(ForumListResultPath(), "\r\nno:B1\r\n\r\nF1_a\r\n\r\n\r\n");
  // The first record has an empty title and the second has an empty locator. Both are skipped, and
  // the template file is written empty.
  Run();
  EXPECT_EQ(ReadFile(NiftyForumTemplatePath()), "");

  WriteFile(ForumListResultPath(), "");
  EXPECT_EQ(Run(), std::vector<std::string>{J("自動作成終了しました。")});
  EXPECT_EQ(ReadFile(NiftyForumTemplatePath()), "");

  // When the result file is missing, the only status is the not-found message with the Shift_JIS
  // path. The existing template file is left as it was.
  WriteFile(NiftyForumTemplatePath(), "old");
  std::remove(ForumListResultPath().c_str());
  EXPECT_EQ(Run(), std::vector<std::string>{platform::Utf8ToSjis(ForumListResultPath()) + J("がありません。")});
  EXPECT_EQ(ReadFile(NiftyForumTemplatePath()), "old");
}

// A folder stands where the template file should be, and it holds a file. The last status must be
// the save-failure message, and the folder's content must survive.
TEST_F(ForumTemplateFile, AFailedWriteKeepsWhatWasThereAndSaysSo) {
  // A folder in the template file's place cannot be replaced by the new file.
  WriteFile(ForumListResultPath(), "F1_a\r\nno:B1\r\n\r\n");
  mkdir(NiftyForumTemplatePath().c_str(), 0755);
  WriteFile(NiftyForumTemplatePath() + "/keep", "old");
  const std::vector<std::string> status = Run();
  EXPECT_EQ(status.back(), platform::Utf8ToSjis(NiftyForumTemplatePath()) + J("を保存できませんでした。"));
  EXPECT_EQ(ReadFile(NiftyForumTemplatePath() + "/keep"), "old");
}

// ---------------------------------------------------------------------------
// free-board page

TEST_F(NiftyForum, FreeBoardSectionLinesBecomeRecordsWithTheirSeparators) {
  // Only the lines between the markers are read, so "caption=outside" is ignored. Here '_' joins
  // the code to the name for the no and ns kinds, and '-' joins it for open2 and semiopenf. Spaces
  // and '#' are removed from names, and "&amp;" becomes "&". A kind written as "NS1" is kept as
  // written. A bare "no:B5" gives "FABC_". The byte pair in the B6 line is dropped. "other line"
  // gives no record, and "Caption=" is matched in either case.
  const std::string page =
      "caption=outside\r\n<!--CM_FREEBOARD_START -->\r\n"
      "no:B1 " + J("雑 談#広場") + "\r\n"
      "open2:B2\t" + J("質問") + "&amp;" + J("回答") + "\r\n"
      "semiopenf:B3#x\r\n"
      "NS1:B4 upper\r\n"
      "no:B5\r\n"
      "ns1:B6 a\x84\xC8" "b" + J("表") + "\r\n"
      "other line\r\n"
      "Caption=" + J("フォーラム名") + "\r\n"
      "CM_FREEBOARD_END-->\r\n";
  platform::StringList records;
  EXPECT_EQ(ParseFreeBoardPage(page, "fabc", records), J("フォーラム名"));
  EXPECT_EQ(Lines(records), (std::vector<std::string>{
                                "FABC_" + J("雑談広場"), "no:B1", "",
                                "FABC-" + J("質問&回答"), "open2:B2", "",
                                "FABC-x", "semiopenf:B3", "",
                                "FABC_upper", "NS1:B4", "",
                                "FABC_", "no:B5", "",
                                "FABC_ab" + J("表"), "ns1:B6", ""}));
}

// A start marker with no end marker after it gives no records and no caption. The same holds when
// the end marker comes before the start marker. A page with no markers is read whole. There "<br>"
// is removed from the name, and the caption is cut to 500 bytes.
TEST_F(NiftyForum, FreeBoardSectionWithoutItsEndHasNoLinesAndAPageWithoutMarkersIsReadWhole) {
  platform::StringList records;
  EXPECT_EQ(ParseFreeBoardPage("caption=x\r\n<!--CM_FREEBOARD_START\r\nno:B1 a\r\n", "F1", records), "");
  EXPECT_EQ(ParseFreeBoardPage("CM_FREEBOARD_END-->\r\n<!--CM_FREEBOARD_START\r\nno:B1 a\r\n", "F1", records), "");
  EXPECT_TRUE(records.Empty());
  EXPECT_EQ(ParseFreeBoardPage("no:B1 a<br>b\r\ncaption=" + std::string(600, 'c'), "F1", records),
            std::string(500, 'c'));
  EXPECT_EQ(Lines(records), (std::vector<std::string>{"F1_ab", "no:B1", ""}));
  // A 500-byte cut never halves a character.
  EXPECT_EQ(ParseFreeBoardPage("caption=" + std::string(499, 'c') + J("あ"), "F1", records), std::string(499, 'c'));
}

// Board names of half-width kana are read in the code of their page. Before,
// each name alone went to the converter's guess, which takes an even run of
// half-width kana for EUC-JP: "ｶﾗｵｹ" became "琴宜" in the templates.
TEST_F(NiftyForum, FreeBoardNamesAreReadInTheCodeOfTheirPage) {
  // The half-width names come back full-width in both versions of the page. The open kind takes
  // '-', as in the section test.
  const std::string sjis = "<html><body>\r\n<!--CM_FREEBOARD_START -->\r\n"
                           "no:B1 " + J("ｶﾗｵｹ") + "\r\nno:B2 " + J("ｹﾞｰﾑ") + "\r\nopen:B3 " + J("ﾃﾞｼﾞｶﾒ") + "\r\n"
                           "no:B4 " + J("雑談") + "\r\ncaption=" + J("趣味のフォーラム") + "\r\n"
                           "CM_FREEBOARD_END-->\r\n</body></html>\r\n";
  const std::vector<std::string> expected{"FABC_" + J("カラオケ"), "no:B1", "", "FABC_" + J("ゲーム"), "no:B2", "",
                                          "FABC-" + J("デジカメ"), "open:B3", "", "FABC_" + J("雑談"), "no:B4", ""};
  platform::StringList records;
  EXPECT_EQ(ParseFreeBoardPage(sjis, "fabc", records), J("趣味のフォーラム"));
  EXPECT_EQ(Lines(records), expected);
  // The same page in EUC-JP that names no charset (it comes as it is).
  records.Clear();
  // The whole page is converted, so the decoder sees all of its text at once.
  ParseFreeBoardPage(platform::ConvertEncoding(platform::SjisToUtf8(sjis), "UTF-8", "EUC-JP"), "fabc", records);
  EXPECT_EQ(Lines(records), expected);
}

// ---------------------------------------------------------------------------
// page of all forums

TEST_F(NiftyForum, ForumListKeepsSectionsWhoseUrlFollowsTheirCode) {
  // An entry is made when a url= line is read, with the last caption seen. FNOURL has no url, so
  // its caption "none" is still current when FLATE's url comes before FLATE's own caption. The
  // section with '/' in its code is not kept. "[FOPEN" with no closing bracket still counts, and
  // the upper-case keys are read. The second url in FOPEN's section adds nothing.
  const std::string page =
      "[fabc]\r\ncaption=" + J("将棋") + "\r\nurl=http://x/\r\n"
      "[F/SUB]\r\ncaption=sub\r\nurl=http://x/\r\n"
      "[FNOURL]\r\ncaption=none\r\n"  // its caption stays for the next section
      "[FLATE]\r\nurl=http://x/\r\ncaption=late\r\n"
      "[FOPEN\r\nCAPTION=open\r\nURL=y\r\n"
      "url=orphan\r\n";
  EXPECT_EQ(ParseForumListPage(page),
            (std::vector<std::pair<std::string, std::string>>{
                {"FABC", J("将棋")}, {"FLATE", "none"}, {"FOPEN", "open"}}));
}

// ---------------------------------------------------------------------------
// top page

TEST_F(NiftyForum, UpperForumTopPageDropsOffHostBlocksAndResumesAfterTheLink) {
  // The name "会議室\r\n1" loses its line break and becomes "会議室1". The "elsewhere" block gives
  // nothing. In "Se\tcure  room", the tab is removed and the two spaces become one. An https link
  // takes '-'. The later BNAME in the same block gives no record. A block with no link gives
  // nothing. The CR and LF inside the last link are removed.
  const std::string link = "<td class=\"jpbasic\">&nbsp;<a href=\"";
  const std::string page =
      "<!-- BBS BEGIN --><!-- BNAME B -->" + J("会議室") + "\r\n1<!-- BNAME E -->" + link + "http://" + h_ +
      "/mes/a/B1\">x</a><!-- BBS END -->"
      "<!-- BBS BEGIN --><!-- BNAME B -->gone<!-- BNAME E -->" + link + "http://elsewhere/x\">"
      "<!-- BBS BEGIN --><!-- BNAME B -->Se\tcure  room<!-- BNAME E -->" + link + "https://" + h_ +
      "/mes/a/B2\"><!-- BNAME B -->later<!-- BNAME E --><!-- BBS END -->"
      "<!-- BBS BEGIN --><!-- BNAME B -->nolink<!-- BNAME E --><!-- BBS END -->"
      "<!-- BBS BEGIN --><!-- BNAME B -->old<!-- BNAME E -->" + link + "http://127.0.0.1:8080/x\r\ny\">";
  Sites().oldBoardHost = "old.example";
  platform::StringList records;
  ParseForumTopPage(page, "Fabc", records);
  EXPECT_EQ(Lines(records), (std::vector<std::string>{"Fabc_" + J("会議室") + "1", "http://" + h_ + "/mes/a/B1", "",
                                                      "Fabc-Secure room", "https://" + h_ + "/mes/a/B2", "",
                                                      "Fabc_old", "http://127.0.0.1:8080/xy", ""}));
  records.Clear();
  // The same page read under the code "xyz" gives no records.
  ParseForumTopPage(page, "xyz", records);
  EXPECT_TRUE(records.Empty());
}

// A top page cut off inside a board's link or name gives no record for that
// board. Before, the link was taken up to the end of the page: a board
// address cut short ("/mes/a/B1" of "/mes/a/B12", another board) went into
// the templates, or a name that was the rest of the page.
TEST_F(NiftyForum, TopPageCutOffInsideABoardGivesNoRecordForIt) {
  // Two cut-offs are tested: one ends inside the second board's link, and one closes a link whose
  // name never ends. In both cases only the first, whole board is kept.
  const std::string link = "<td class=\"jpbasic\">&nbsp;<a href=\"";
  const std::string whole = "<!-- BBS BEGIN --><!-- BNAME B -->one<!-- BNAME E -->" + link + "http://" + h_ +
                            "/mes/a/B1\">x</a><!-- BBS END -->";
  const std::vector<std::string> first{"Fabc_one", "http://" + h_ + "/mes/a/B1", ""};
  for (const std::string& cut :
       {std::string("<!-- BBS BEGIN --><!-- BNAME B -->two<!-- BNAME E -->") + link + "http://" + h_ + "/mes/a/B1",
        std::string("<!-- BBS BEGIN -->") + link + "http://" + h_ + "/mes/a/B12\"><!-- BNAME B -->two and the rest"}) {
    platform::StringList records;
    ParseForumTopPage(whole + cut, "Fabc", records);
    EXPECT_EQ(Lines(records), first) << cut;
  }
  // Lower-case forums alike.
  const std::string block = "<td rowspan=\"2\" width=\"50\"><a class=\"title\">";
  platform::StringList records;
  // The second block's link has no closing quote, so only the first board becomes a record. The
  // lower-case code comes out upper-cased as "FCAR".
  ParseForumTopPage(block + "one</a><a href=\"http://" + h_ + "/mes/a/B1\"></table>" + block + "two</a><a href=\"http://" +
                        h_ + "/mes/a/B1",
                    "fcar", records);
  EXPECT_EQ(Lines(records), (std::vector<std::string>{"FCAR_one", "http://" + h_ + "/mes/a/B1", ""}));
}

// Lower-case codes are upper-cased in the title, and '_' joins the code to the name. Inside a
// name, "<br>" and "<u>" tags are removed. A red font tag can mark the name instead of the title
// anchor.
TEST_F(NiftyForum, LowerForumTopPagesUseTheirNameMarkers) {
  const std::string link = "<a href=\"http://" + h_ + "/mes/a/B1\">";
  const std::string block = "<td rowspan=\"2\" width=\"50\">";
  struct Case {
    std::string code, name, want;
  };
  const std::vector<Case> cases = {
      {"fcar1", "<a class=\"title\">" + J("車") + "<br>x</a>", "FCAR1_" + J("車") + "x"},
      {"fsharp", "<a class=\"title\">sharp</a>", "FSHARP_sharp"},
      {"fskyx", "<a class=\"title\"><u>sky</u></a>", "FSKYX_sky"},
      {"fother", "<font color=\"#ff0000\">" + J("囲碁") + "</font>", "FOTHER_" + J("囲碁")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    platform::StringList records;
    ParseForumTopPage(block + c.name + link + "</table>", c.code, records);
    EXPECT_EQ(Lines(records), (std::vector<std::string>{c.want, "http://" + h_ + "/mes/a/B1", ""}));
  }
}

// The fixed seed makes all 300 pages the same on every run. Pieces of markers are mixed with
// random bytes, including NUL. All three readers add to one list. However the page breaks, the
// list must keep whole three-line records: no tab, CR or LF in any line, and every third line
// empty.
TEST_F(NiftyForum, HostilePagesGiveOnlyWholeRecords) {
  std::mt19937 rng(26);
  const std::vector<std::string> pieces = {
      "<!--CM_FREEBOARD_START", "CM_FREEBOARD_END-->", "no:", "ns1:", "caption=", "\r", "\n", "\t", "#", " ",
      "<!-- BBS BEGIN -->", "<!-- BBS END -->", "<!-- BNAME B -->", "<!-- BNAME E -->",
      "<td class=\"jpbasic\">&nbsp;<a href=\"", "http://" + h_ + "/", "\"", std::string("\0", 1), "\x84\xC8",
      "\x83", "[", "]", "url=", "<td rowspan=\"2\" width=\"50\"", "<font color=", "</font>", "</table>", "<br>"};
  for (int round = 0; round < 300; ++round) {
    std::string page;
    // n runs from 0 to 59, so an empty page is among the cases.
    const int n = static_cast<int>(rng() % 60);
    for (int i = 0; i < n; ++i) {
      if (rng() % 3 == 0)
        page += static_cast<char>(rng() % 256);
      else
        page += pieces[rng() % pieces.size()];
    }
    platform::StringList records;
    ParseFreeBoardPage(page, "f1", records);
    ParseForumTopPage(page, "F1", records);
    ParseForumTopPage(page, "fx", records);
    ASSERT_EQ(records.Count() % 3, 0u);
    for (std::size_t i = 0; i < records.Count(); ++i) {
      ASSERT_EQ(records[i].find_first_of("\t\r\n"), std::string::npos);
      if (i % 3 == 2) ASSERT_EQ(records[i], "");
    }
    for (const auto& [code, caption] : ParseForumListPage(page))
      ASSERT_EQ((code + caption).find_first_of("\t\r\n"), std::string::npos);
  }
}

}  // namespace
