// The title lines of the one-step community registration: mixi communities
// and diaries, and the folomy template built from a saved community list.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>
#include <set>
#include <utility>

#include "boards/CommunityRecords.h"
#include "boards/FolomyTemplate.h"
#include "boards/MixiCommunityDialog.h"
#include "core/AppState.h"
#include "core/Helpers.h"
#include "core/SiteHosts.h"
#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "platform/FileIo.h"
#include "tests/boards/BoardsTestUtil.h"
#include "tests/boards/CommunityGolden.h"
#include "tests/support/TestSupport.h"

using boards_test::At;
using boards_test::ClockScope;
using community_golden::Tabs;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// The message boxes shown, with their captions; every box is answered OK.
struct MessageLog : platform::Dialogs {
  // Each MessageBox call adds its text and caption here in call order; the tests check the count,
  // the first entry or the last one.
  std::vector<std::pair<std::string, std::string>> shown;  // CP932 text, caption
  // Installs this object as the dialog handler for its whole lifetime, and the destructor installs
  // nullptr again, so a log must outlive every dialog the code under test shows.
  MessageLog() { platform::InstallDialogs(this); }
  ~MessageLog() override { platform::InstallDialogs(nullptr); }
  // Every box is answered IDOK, so the code under test never takes a cancel path here.
  int MessageBox(const std::string& text, const std::string& caption, int) override {
    shown.emplace_back(text, caption);
    return platform::IDOK;
  }
  // Only a file-open dialog fails the test; the save, folder and text dialogs quietly return empty
  // or false.
  std::vector<std::string> OpenFiles(const platform::FileDialogRequest&) override { return Unexpected(); }
  std::string SaveFile(const platform::FileDialogRequest&) override { return {}; }
  std::string ChooseFolder(const std::string&, const std::string&) override { return {}; }
  bool InputText(const std::string&, const std::string&, std::string&) override { return false; }
  // ADD_FAILURE records a non-fatal failure, so the caller still gets an empty list and the test
  // goes on.
  std::vector<std::string> Unexpected() {
    ADD_FAILURE() << "unexpected dialog";
    return {};
  }
};

class SitesAtLoopback : public ::testing::Test {
 protected:
  void SetUp() override { PointSitesAt("127.0.0.1:8080"); }
  void TearDown() override { ResetSites(); }
  // The clock is fixed for the fixture's life at the same moment date_ spells out, so the date
  // field of every expected line matches what the code stamps.
  ClockScope clock_{At(2024, 3, 9, 7, 5, 2)};
  const std::string date_ = "2024/03/09 07:05:02";
};

// ---------------------------------------------------------------------------
// mixi

using MixiRecords = SitesAtLoopback;

TEST_F(MixiRecords, CommunityAndDiaryLinesFollowTheFieldTable) {
  // A community page gives a list_bbs.pl URL with the id and a diary page gives a list_diary.pl
  // one; both lines hold 98 tabs and end in one.
  const std::string community = MixiTitleLine(MixiPage::Community, J("テスト"), "12345", "me", "pw", At(2024, 3, 9, 7, 5, 2));
  EXPECT_EQ(community, community_golden::Mixi(J("テスト"), "http://127.0.0.1:8080/list_bbs.pl?id=12345", date_,
                                              "me", "pw"));
  EXPECT_EQ(Tabs(community), 98);
  EXPECT_EQ(community.back(), '\t');
  const std::string diary = MixiTitleLine(MixiPage::Diary, J("○○さんの日記"), "77", "", "", At(2024, 3, 9, 7, 5, 2));
  EXPECT_EQ(diary, community_golden::Mixi(J("○○さんの日記"), "http://127.0.0.1:8080/list_diary.pl?id=77", date_, "", ""));
}

// Tabs, CR and LF typed into the title, id and login are dropped, so an id of 1, tab, 2, LF, 3
// becomes 123, while the password survives scrambling byte for byte.
TEST_F(MixiRecords, TypedBreaksStayOutOfTheLineAndThePasswordKeepsItsCharacters) {
  const std::string password = "p\tw\r\n\\x";
  const std::string line =
      MixiTitleLine(MixiPage::Community, J("表\tテ\r\nスト"), "1\t2\n3", "m\te\r", password, At(2024, 3, 9, 7, 5, 2));
  EXPECT_EQ(Tabs(line), 98);
  EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
  // Items are counted from 1: item 1 is the title, 31 the URL, 60 the login and 61 the scrambled
  // password.
  EXPECT_EQ(FindAnsiStrItem(line, '\t', 1), J("表テスト"));
  EXPECT_EQ(FindAnsiStrItem(line, '\t', 31), "http://127.0.0.1:8080/list_bbs.pl?id=123");
  EXPECT_EQ(FindAnsiStrItem(line, '\t', 60), "me");
  // ScramblePassword(true, ...) undoes ScramblePassword(false, ...), so the password comes back
  // with its tab, CR, LF and backslash even though the line itself holds no breaks.
  EXPECT_EQ(ScramblePassword(true, FindAnsiStrItem(line, '\t', 61)), password);
}

TEST_F(MixiRecords, EachRegistrationAppendsALineAndRewritesTheStoredLogin) {
  // The stored login is kept as login, tab, scrambled password, tab, and this old value must be
  // replaced.
  App().mixiIdPassWord = "old\t" + ScramblePassword(false, "oldpw") + "\t";
  const std::size_t before = App().SeikeiList.Count();
  RegisterMixiTitle(MixiPage::Community, "A", "1", "me", "pw");
  RegisterMixiTitle(MixiPage::Diary, "B", "2", "", "");
  // Each call appends exactly one line to SeikeiList, in call order.
  ASSERT_EQ(App().SeikeiList.Count(), before + 2);
  EXPECT_EQ(App().SeikeiList[before], community_golden::Mixi("A", mixiRootUrl() + "list_bbs.pl?id=1", date_, "me", "pw"));
  EXPECT_EQ(FindAnsiStrItem(App().SeikeiList[before + 1], '\t', 31), mixiRootUrl() + "list_diary.pl?id=2");
  EXPECT_EQ(App().mixiIdPassWord, "\t\t") << "empty boxes store an empty login";
}

// ---------------------------------------------------------------------------
// folomy

class FolomyTemplate : public SitesAtLoopback {
 protected:
  // Makes a USER folder inside the temporary working folder before each test writes its list.
  void SetUp() override {
    SitesAtLoopback::SetUp();
    mkdir(dir_.file("USER").c_str(), 0755);
  }
  // Writes the community list (CP932 lines joined by the given line ends).
  void WriteList(const std::string& text) { WriteFile(FolomyCommunityListPath(), text); }
  std::string Template() const { return ReadFile(dir_.file("folomy.tpl")); }
  // Each template line is Seikei= followed by the folomy fields for a title and an id, stamped
  // with the fixture's date and ended by CRLF.
  std::string Golden(const std::string& title, const std::string& id) {
    return "Seikei=" + community_golden::Folomy(title, id, date_) + "\r\n";
  }
  // The completion text is the finished message, an LF, the count label and the count, so eight
  // titles give Count(8).
  std::string Count(int n) { return J("テンプレート作成終了。") + "\n" + J("件数：") + std::to_string(n); }

  // Members are built in this order: the temp folder, then the working-folder scope inside it,
  // then the dialog log. Destruction runs backward, so the dialogs are uninstalled before the
  // working folder is restored.
  TempDir dir_;
  testing_support::WorkDirScope scope_{dir_.path()};
  MessageLog messages_;
};

// The bytes after this marker up to the next > are the community id, and the bytes before it on
// the line are its name.
const std::string kMarker = "<./?m=pc&a=page_c_home&target_c_commu_id=";
std::string Community(const std::string& name, const std::string& id) { return name + kMarker + id + ">"; }

// The forum name is read from the second line under a line that starts with the forum heading,
// with its brackets removed and lower-cased. Each title is the forum name, an underscore and the
// community name, unless the name already holds the forum name.
TEST_F(FolomyTemplate, CommunityListGivesOneTitlePerCommunityUnderItsForum) {
  const std::string forum = J("＜フォーラム名＞");
  const std::string lines[] = {
      "header",
      Community(J("コミュ前"), "1"),                  // before any forum name
      forum,
      "[never]",                                       // the line below the marker is not the name
      "[Abc]",                                         // a forum name in capitals
      "\t" + J("　") + " Abc Club" + kMarker + "2>",   // leading blanks go; never holds "Abc" lower-cased
      kMarker + "3>",                                  // a marker at byte 1
      Community("Two", "4") + Community("and", "5"),  // two links: the first one
      " " + forum,                                     // a blank before the marker: not a forum line
      "x",
      "[zzz]",
      Community("Still Abc", "6"),
      forum,
      "",
      J("「a」"),                                       // double-byte brackets dropped whole
      Community("Fun a club", "7"),                   // holds the forum name: its own name
      Community(J("アヂ"), "8"),                       // trail bytes 'A' and 'a' are no letters
      Community("Again", "2"),                        // a repeated id
      "Na\tme" + kMarker + "9",                       // no ">": an empty id
      forum,                                           // among the last two lines: no forum name
      Community("Last", "10"),
  };
  std::string text;
  const char* ends[] = {"\r\n", "\n", "\r"};
  // Line ends cycle through CRLF, LF and CR by index, so the heading ends in CR, [never] in CRLF
  // and [Abc] in LF, and all three must split lines alike.
  for (std::size_t i = 0; i < std::size(lines); ++i) text += lines[i] + ends[i % 3];
  WriteList(text);

  // One click reads the list, writes folomy.tpl and shows one box.
  folomy1Click();

  // Eight titles result. Id 3 (marker at byte 1), id 5 (second link on a line) and the second id 2
  // give none. The blank-led heading leaves abc in force for Still Abc. Name keeps its own name
  // because it holds a. A heading with no second line below gives _Last, just as the community
  // before any heading gets _コミュ前.
  EXPECT_EQ(Template(), Golden(J("_コミュ前"), "1") + Golden("abc_Abc Club", "2") + Golden("abc_Two", "4") +
                            Golden("abc_Still Abc", "6") + Golden("Fun a club", "7") +
                            Golden(J("a_アヂ"), "8") + Golden("Name", "") + Golden("_Last", "10"));
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0], std::make_pair(Count(8), J("終了")));
  platform::StringList written;
  ASSERT_TRUE(written.LoadFromFile(dir_.file("folomy.tpl")));
  std::set<std::string> urls;
  for (const std::string& line : written) {
    EXPECT_EQ(line.rfind("Seikei=", 0), 0u);
    // Folomy lines hold 96 tabs, two fewer than a mixi line.
    EXPECT_EQ(Tabs(line), 96);
    // insert reports false for a URL already seen, so every community URL appears on one line
    // only.
    EXPECT_TRUE(urls.insert(FindAnsiStrItem(line, '\t', 31)).second) << line;
  }
}

// A community list an editor saved in UTF-8 gives the titles the same list in
// Shift_JIS gives: its forum names are found and its names kept whole.
TEST_F(FolomyTemplate, AListSavedInUtf8GivesTheTitlesOfItsShiftJisForm) {
  // The UTF-8 form is converted from the Shift_JIS list, so both forms name the same forum 囲碁 and
  // the same communities. The first name already holds 囲碁 and stays as it is, while the second
  // gets the prefix.
  const std::string list = J("＜フォーラム名＞") + "\r\n\r\n" + J("「囲碁」") + "\r\n" + Community(J("囲碁の会"), "1") +
                           "\r\n" + Community(J("将棋の会"), "2") + "\r\n";
  WriteList(platform::SjisToUtf8(list));
  folomy1Click();
  EXPECT_EQ(Template(), Golden(J("囲碁の会"), "1") + Golden(J("囲碁_将棋の会"), "2"));
}

TEST_F(FolomyTemplate, WithoutTheListNothingIsWrittenAndAListWithoutCommunitiesWritesAnEmptyFile) {
  // A template already on disk shows whether a click without a list leaves it alone.
  WriteFile(dir_.file("folomy.tpl"), "kept\r\n");
  folomy1Click();
  // With no list the old template stays, yet a count of 0 is still shown, as checked below.
  EXPECT_EQ(Template(), "kept\r\n");
  WriteList("no communities\r\n");
  folomy1Click();
  // A list without marker lines overwrites the template with an empty file.
  EXPECT_EQ(Template(), "");
  ASSERT_EQ(messages_.shown.size(), 2u);
  EXPECT_EQ(messages_.shown[0].first, Count(0));
  EXPECT_EQ(messages_.shown[1].first, Count(0));
}

TEST_F(FolomyTemplate, AFailedWriteIsReportedInsteadOfTheCount) {
  // A folder named folomy.tpl, holding a file, makes the template write fail.
  ASSERT_EQ(mkdir(dir_.file("folomy.tpl").c_str(), 0755), 0);  // a folder in the way
  WriteFile(dir_.file("folomy.tpl/inside"), "x");
  WriteList(Community("A", "1") + "\r\n");
  folomy1Click();
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0], std::make_pair(J("folomy.tplを保存できませんでした。"), J("エラー")));
  // The failed write leaves the folder and its file as they were.
  EXPECT_EQ(ReadFile(dir_.file("folomy.tpl/inside")), "x");
}

TEST_F(FolomyTemplate, HostileListsGiveOnlyTheLinesTheirMarkersCut) {
  // Seed 27 makes the noise the same on every run; each byte is the low byte of a random word,
  // NULs included.
  std::mt19937 random(27);
  std::string noise(200000, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  const std::string forum = J("＜フォーラム名＞");
  // The cases are random bytes, NULs inside a name and an id, a marker between 1 MiB of x and 1
  // MiB of >, lead bytes 0x81 cut off at a bracket, a name, an id's end and the list's end, and a
  // forum name line holding only a lead byte.
  const std::string cases[] = {
      noise,
      std::string("N\0a", 3) + kMarker + std::string("1\0", 2) + ">\r\n" + std::string(5, '\0'),
      std::string(1 << 20, 'x') + kMarker + "2>" + std::string(1 << 20, '>'),
      forum + "\r\n\r\n[Abc\x81\r\n" + "Name\x81" + kMarker + "3>\x81\r\n\x81",
      forum + "\r\n\r\n\x81\r\n" + Community("B", "4"),
  };
  for (const std::string& input : cases) {
    WriteList(input);
    folomy1Click();
    platform::StringList written;
    ASSERT_TRUE(written.LoadFromFile(dir_.file("folomy.tpl")));
    // The last box belongs to this click, and its count must equal the lines actually written.
    ASSERT_EQ(messages_.shown.back().first, Count(static_cast<int>(written.Count())));
    for (const std::string& line : written) {
      EXPECT_EQ(line.rfind("Seikei=", 0), 0u);
      EXPECT_EQ(Tabs(line), 96);
    }
  }
  // After the loop the template holds the last case's output.
  platform::StringList last;
  last.LoadFromFile(dir_.file("folomy.tpl"));
  ASSERT_EQ(last.Count(), 1u);
  EXPECT_EQ(FindAnsiStrItem(last[0], '\t', 1), "Seikei=_B") << "a lone lead byte between brackets is no name";
}

}  // namespace
