// The iPod Notes set staged in the work folder and the transfer command.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "core/AppState.h"
#include "core/Globals.h"
#include "core/Helpers.h"
#include "core/Status.h"
#include "output/IpodNotes.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "tests/output/PageChecks.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::ScriptedDialogs;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

std::string U(const std::string& sjis) { return platform::SjisToUtf8(sjis); }

// Every file under folder (relative path -> contents).
std::map<std::string, std::string> Tree(const std::string& folder) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) out[fs::relative(e.path(), folder).string()] = ReadFile(e.path().string());
  return out;
}

struct IpodFixture : ::testing::Test {
  TempDir dir;
  testing_support::WorkDirScope scope{dir.path()};
  int age = 0;

  void SetUp() override {
    ResetApp();
    App().currentUserDir = "USER";
    fs::create_directories(dir.file("USER"));
    fs::create_directories(dir.file("copies"));
    fs::create_directories(dir.file("ipod"));
    App().fileCopyDir = platform::Utf8ToSjis("0\t1\tC:\t" + dir.file("copies") + "\t" +
                                             std::string(12, '\t') + "1\t" + dir.file("ipod") + "\t");
  }
  // A document with a text copy (oldest first by the order of the calls).
  void AddDoc(const std::string& nameUtf8, const std::string& textUtf8) {
    const std::string copy = dir.file("copies/" + nameUtf8 + ".txt");
    WriteFile(dir.file("USER/" + nameUtf8 + ".txt"), platform::Utf8ToSjis(textUtf8));
    WriteFile(copy, "copy");
    const timespec times[2] = {{1000000 + ++age, 0}, {1000000 + age, 0}};
    utimensat(AT_FDCWD, copy.c_str(), times, 0);
  }
  std::string Note(const std::string& rel) { return U(ReadFile(dir.file("iPod/" + rel))); }
  void SetNote(const std::vector<std::string>& lines) {
    App().ipodNoteList.Clear();
    for (const std::string& l : lines) App().ipodNoteList.Add(l);
  }
};

const std::string kXml = "<?xml encoding=\"MacJapanese\"?>\r\n";

}  // namespace

TEST(ZeroPad3, Table) {
  const std::pair<int, const char*> cases[] = {{0, "000"}, {7, "007"},   {42, "042"},  {99, "099"},
                                               {100, "100"}, {1000, "1000"}, {-1, "00-1"}};
  for (auto [n, text] : cases) EXPECT_EQ(ZeroPad3(n), text) << n;
}

TEST_F(IpodFixture, NotesOfDocumentsWithAndWithoutIndex) {
  AddDoc("メモ", "一行目\nhttp://a.jp\n");
  AddDoc("索引", "#!Quarn index 1\n3:見出し\n見出し\n本文\n");
  AddDoc("無い", "x\n");
  fs::remove(dir.file("USER/無い.txt"));  // listed as a text copy, its text gone
  PrepareIpodNotes();

  EXPECT_EQ(Note("FolivantIndex.linx"), kXml +
                                            "<title>Folivant文書一覧</title>\r\n"
                                            "<a href=\"/FVN/001.linx\">メモ</a>\r\n"
                                            "<a href=\"/FVN/002.linx\">索引</a>\r\n"
                                            "<a href=\"/FVN/003.linx\">無い</a>\r\n");
  const std::string docNav =
      "<a href=\"000.linx\">前文書</a> | <a href=\"/FolivantIndex.linx\">文書一覧</a> | <a href=\"002.linx\">次文書</a>\r\n";
  EXPECT_EQ(Note("FVN/001.linx"), kXml +
                                      "<TITLE>メモ</TITLE>\r\n"
                                      "<a href=\"/FolivantIndex.linx\">文書一覧</a>\r\n"
                                      "<a href=\"001001.txt\">メモ</a>\r\n");
  EXPECT_EQ(Note("FVN/001001.txt"), kXml + "<TITLE>メモ</TITLE>\r\n" + docNav + "一行目\r\nhttp://a.jp\r\n\r\n" + docNav);

  // A one-entry index: one text note whose navigation has neither 前 nor 次.
  EXPECT_EQ(Note("FVN/002.linx"), kXml +
                                      "<TITLE>索引</TITLE>\r\n"
                                      "<a href=\"/FolivantIndex.linx\">文書一覧</a>\r\n"
                                      "<a href=\"002001.txt\">見出し</a>\r\n");
  const std::string nav =
      "<a href=\"002.linx\">目次</a> | <a href=\"001.linx\">前文書</a> | <a href=\"/FolivantIndex.linx\">文書一覧</a> | "
      "<a href=\"003.linx\">次文書</a>\r\n";
  EXPECT_EQ(Note("FVN/002001.txt"), kXml + nav + "<title>見出し</title>\r\n本文\r\n" + nav + "\r\n");
  EXPECT_EQ(Tree(dir.file("iPod/FVN")).size(), 4u);  // nothing for the missing text
}

TEST_F(IpodFixture, SectionNavigationOfThreeSections) {
  AddDoc("d", "#!Quarn index 3\n5:A\n6:B\n7:C\nA\nB\nC\n");
  PrepareIpodNotes();
  auto firstLine = [&](const std::string& note) {
    const std::string t = Note("FVN/" + note);
    return t.substr(kXml.size(), t.find("\r\n", kXml.size()) - kXml.size());
  };
  const std::string common = "<a href=\"001.linx\">目次</a> | <a href=\"000.linx\">前文書</a> | "
                             "<a href=\"/FolivantIndex.linx\">文書一覧</a> | <a href=\"002.linx\">次文書</a>";
  EXPECT_EQ(firstLine("001001.txt"), common + " | <a href=\"001002.txt\">次</a>");
  EXPECT_EQ(firstLine("001002.txt"), "<a href=\"001001.txt\">前</a> | " + common + " | <a href=\"001003.txt\">次</a>");
  EXPECT_EQ(firstLine("001003.txt"), "<a href=\"001002.txt\">前</a> | " + common);
}

TEST_F(IpodFixture, LongNotesArePaged) {
  const std::string folder = dir.file("iPod/FVN");
  // 4,049 bytes with line ends: one file; 4,050: paged, the second line
  // bringing the count to 3,700 and so beginning the second page.
  SetNote({std::string(2000, 'a'), std::string(1698, 'b'), std::string(345, 'c')});
  ASSERT_TRUE(WriteIpodNote("n", folder, "T", "txt", 5));
  EXPECT_EQ(Tree(folder).size(), 1u);
  SetNote({std::string(2000, 'a'), std::string(1698, 'b'), std::string(346, 'c')});
  ASSERT_TRUE(WriteIpodNote("m", folder, "T", "txt", 5));
  EXPECT_EQ(ReadFile(folder + "/m.txt"),
            std::string(2000, 'a') + "\r\n<a href=\"m001.txt\">" + J("続く…") + "</a>\r\n");
  EXPECT_EQ(ReadFile(folder + "/m001.txt"), "<?xml encoding=\"MacJapanese\"?>\r\n<title>T</title>\r\n" +
                                                platform::Utf8ToSjis("<a href=\"004.linx\">前文書</a> | "
                                                                     "<a href=\"/FolivantIndex.linx\">文書一覧</a> | "
                                                                     "<a href=\"006.linx\">次文書</a>\r\n") +
                                                std::string(1698, 'b') + "\r\n" + std::string(346, 'c') + "\r\n");
  EXPECT_EQ(Tree(folder).size(), 3u);

  // A 7,000-byte line with a double-byte character at its 3,400th byte:
  // pieces of 3,401, 3,400 and 199 bytes, no empty one.
  const std::string wide = J("あ");
  const std::string line = std::string(3399, 'a') + wide + std::string(7000 - 3401, 'b');
  SetNote({"h", line});
  ASSERT_TRUE(WriteIpodNote("w", folder, "T", "linx", 1));
  platform::StringList page0, page1;
  ASSERT_TRUE(page0.LoadFromFile(folder + "/w.linx"));
  ASSERT_TRUE(page1.LoadFromFile(folder + "/w001.linx"));
  ASSERT_EQ(page0.Count(), 3u);
  EXPECT_EQ(page0[1], line.substr(0, 3401));
  EXPECT_EQ(page0[2], "<a href=\"w001.linx\">" + J("続く…") + "</a>");
  ASSERT_EQ(page1.Count(), 5u);
  EXPECT_EQ(page1[3], line.substr(3401, 3400));
  EXPECT_EQ(page1[4], line.substr(6801));
  EXPECT_EQ(page1[4].size(), 199u);

  // 3,401 bytes ending in a double-byte character that begins at byte 3,400: whole.
  const std::string edge = std::string(3399, 'a') + wide;
  SetNote({edge, std::string(1000, 'x')});
  ASSERT_TRUE(WriteIpodNote("e", folder, "T", "txt", 1));
  EXPECT_EQ(ReadFile(folder + "/e.txt"), edge + "\r\n" + std::string(1000, 'x') + "\r\n");

  // A 100,000-byte line of any bytes (lone lead bytes, NUL, "@"): the pieces
  // put together give the line back, no character cut between two of them.
  std::string any;
  for (int i = 0; any.size() < 100000; ++i) any += i % 7 == 0 ? std::string("\x82\0@", 3) : J("漢a");
  SetNote({any});
  ASSERT_TRUE(WriteIpodNote("b", folder, "T", "txt", 1));
  std::string joined;
  std::vector<std::string> chars;
  for (int p = 0; fs::exists(folder + "/b" + (p ? ZeroPad3(p) : "") + ".txt"); ++p) {
    platform::StringList page;
    page.SetText(ReadFile(folder + "/b" + (p ? ZeroPad3(p) : "") + ".txt"));
    for (std::size_t i = p ? 3 : 0; i < page.Count(); ++i) {
      if (page[i].rfind("<a href=\"b", 0) == 0) continue;  // the continuation link
      joined += page[i];
      for (const std::string& c : output_checks::Characters(page[i])) chars.push_back(c);
    }
  }
  EXPECT_EQ(joined, any);
  EXPECT_EQ(chars, output_checks::Characters(any));
}

// A section's note is titled by its heading line, which can be a whole
// paragraph: the pages after the first carry it cut, so that no note passes
// the 4,096 bytes an iPod shows and the "続く…" link at its end stays.
TEST_F(IpodFixture, ALongHeadingIsCutOnFollowingPagesToKeepEachNoteWithinFourKilobytes) {
  std::string heading = "■";
  for (int i = 0; i < 3000; ++i) heading += "長";  // 6,002 bytes in CP932
  std::string text = "#!Quarn index 2\n4:一\n5:二\n■一\n" + heading + "\n";
  for (int i = 0; i < 60; ++i) text += "本文" + std::to_string(i) + std::string(90, 'x') + "\n";
  AddDoc("長文", text);
  ASSERT_TRUE(PrepareIpodNotes());

  const auto notes = Tree(dir.file("iPod"));
  for (const auto& [name, data] : notes) EXPECT_LE(data.size(), 4096u) << name;
  const std::string sjisHeading = platform::Utf8ToSjis(heading);
  const std::string follow = ReadFile(dir.file("iPod/FVN/001002001.txt"));
  const std::string head = kXml + "<title>";
  ASSERT_EQ(follow.compare(0, head.size(), head), 0);
  const std::size_t end = follow.find("</title>\r\n");
  ASSERT_NE(end, std::string::npos);
  const std::string title = follow.substr(head.size(), end - head.size());
  EXPECT_GE(title.size(), 100u);
  EXPECT_EQ(sjisHeading.compare(0, title.size(), title), 0);
  EXPECT_EQ(title.size() % 2, 0u);  // whole characters only
  EXPECT_GE(follow.size(), 4095u);
  EXPECT_NE(follow.find(J("続く…")), std::string::npos);
  // Every body line is on one of the section's pages.
  std::string all;
  for (const auto& [name, data] : notes)
    if (name.rfind("FVN/001002", 0) == 0) all += data;
  for (int i = 0; i < 60; ++i) {
    const std::string line = J("本文") + std::to_string(i) + std::string(90, 'x') + "\r\n";
    EXPECT_NE(all.find(line), std::string::npos) << i;
  }
}

TEST_F(IpodFixture, PagingStopsAfter999Pages) {
  const std::string folder = dir.file("iPod/FVN");
  std::vector<std::string> lines(1001, std::string(3400, 'z'));  // one line per page
  SetNote(lines);
  ASSERT_TRUE(WriteIpodNote("p", folder, "T", "txt", 1));
  EXPECT_EQ(Tree(folder).size(), 999u);
  EXPECT_TRUE(platform::FileExists(folder + "/p998.txt"));
  EXPECT_FALSE(platform::FileExists(folder + "/p999.txt"));
  EXPECT_EQ(ReadFile(folder + "/p997.txt").find("p998.txt") != std::string::npos, true);
  EXPECT_EQ(ReadFile(folder + "/p998.txt").find(J("続く…")), std::string::npos);
}

TEST_F(IpodFixture, PreparingTwiceGivesTheSameFilesAndDropsStaleNotes) {
  AddDoc("a", "#!Quarn index 2\n4:x\n5:y\nx\ny\n");
  AddDoc("b", std::string(5000, 'q') + "\n");
  WriteFile(dir.file("iPod/FolivantIndex001.linx"), "old index page");
  PrepareIpodNotes();
  EXPECT_FALSE(platform::FileExists(dir.file("iPod/FolivantIndex001.linx")));
  const auto first = Tree(dir.file("iPod"));
  PrepareIpodNotes();
  EXPECT_EQ(Tree(dir.file("iPod")), first);

  fs::remove(dir.file("copies/a.txt"));
  PrepareIpodNotes();
  const auto after = Tree(dir.file("iPod"));
  for (const auto& [name, text] : after) EXPECT_EQ(name.find("002"), std::string::npos) << name;
  EXPECT_TRUE(after.count("FVN/001.linx"));
  EXPECT_EQ(after.count("FVN/001001.txt") + after.count("FVN/001001001.txt"), 2u);  // b, paged
}

TEST_F(IpodFixture, TransferCopiesTheSetAndFailsWhenAFileCannotBeCopied) {
  ScriptedDialogs dialogs;
  AddDoc("a", "one\n");
  AddDoc("b", "two\n");
  WriteFile(dir.file("ipod/mine.txt"), "the user's");
  WriteFile(dir.file("ipod/FolivantIndex002.linx"), "stale page");
  iPodI1Click();
  EXPECT_EQ(StatusText(), J("4個のファイルをiPodへ転送しました。"));
  EXPECT_EQ(ReadFile(dir.file("ipod/FolivantIndex.linx")), ReadFile(dir.file("iPod/FolivantIndex.linx")));
  EXPECT_FALSE(platform::FileExists(dir.file("ipod/FolivantIndex002.linx")));
  EXPECT_EQ(Tree(dir.file("ipod/FVN")), Tree(dir.file("iPod/FVN")));

  // A file that cannot be copied onto the iPod (here a folder holds its name,
  // as a full iPod refuses one) makes the transfer fail, with the first such
  // file in the error log: the set on the iPod is not whole.
  fs::remove(dir.file("copies/a.txt"));
  fs::remove(dir.file("ipod/FVN/001001.txt"));
  fs::create_directories(dir.file("ipod/FVN/001001.txt"));
  iPodI1Click();
  EXPECT_EQ(StatusText(), J("iPodへ転送できませんでした。"));
  const std::string log = ReadFile(dir.file("ErrLog.txt"));
  EXPECT_EQ(log.rfind(J("iPodへ転送できませんでした。") + "\r\n", 0), 0u) << log;
  EXPECT_NE(log.find(platform::Utf8ToSjis(dir.file("ipod/FVN/001001.txt")) + "\r\n"), std::string::npos) << log;
  EXPECT_EQ(ReadFile(dir.file("ipod/mine.txt")), "the user's");
  EXPECT_TRUE(platform::FileExists(dir.file("ipod/FVN/001.linx")));
  EXPECT_FALSE(platform::FileExists(dir.file("ipod/FVN/002.linx")));

  // Nothing to copy.
  fs::remove(dir.file("copies/b.txt"));
  iPodI1Click();
  EXPECT_EQ(StatusText(), J("iPodへ転送できませんでした。"));
  EXPECT_TRUE(platform::FileExists(dir.file("ipod/FolivantIndex.linx")));
}

// An iPod (or a folder on a disk shared with a Mac) whose name a Mac wrote
// (ダウン as タ, a combining mark, ウン) is kept with its kana composed, as
// the settings file can hold it; the transfer finds it as named on disk.
TEST_F(IpodFixture, TransferGoesToAnIpodFolderNamedOnAMac) {
  ScriptedDialogs dialogs;
  const std::string mac = dir.file("\xE3\x82\xBF\xE3\x82\x99\xE3\x82\xA6\xE3\x83\xB3");
  fs::create_directories(mac);
  App().fileCopyDir = SetAnsiStrItem(App().fileCopyDir, platform::Utf8ToSjis(dir.file("ダウン")), '\t', 18);
  AddDoc("a", "one\n");
  iPodI1Click();
  EXPECT_NE(StatusText().find(J("個のファイルをiPodへ転送しました。")), std::string::npos) << U(StatusText());
  EXPECT_EQ(ReadFile(mac + "/FolivantIndex.linx"), ReadFile(dir.file("iPod/FolivantIndex.linx")));
  EXPECT_EQ(Tree(mac + "/FVN"), Tree(dir.file("iPod/FVN")));

  // A file that cannot be copied there is logged as the folder is kept, not
  // with a "?" for the mark.
  fs::remove(mac + "/FolivantIndex.linx");
  fs::create_directories(mac + "/FolivantIndex.linx");
  iPodI1Click();
  EXPECT_EQ(StatusText(), J("iPodへ転送できませんでした。"));
  const std::string log = ReadFile(dir.file("ErrLog.txt"));
  EXPECT_NE(log.find(platform::Utf8ToSjis(dir.file("ダウン/FolivantIndex.linx")) + "\r\n"), std::string::npos) << U(log);
}

// A set that cannot be staged whole (here a folder holds a note's name) is
// not copied: the iPod keeps the set of the last transfer, and the status
// line and the error log say so.
TEST_F(IpodFixture, ASetThatCannotBeStagedLeavesTheIpodAsItWas) {
  ScriptedDialogs dialogs;
  AddDoc("a", "one\n");
  iPodI1Click();
  const auto before = Tree(dir.file("ipod"));
  ASSERT_TRUE(before.count("FVN/001.linx"));

  for (const char* staged : {"iPod/FolivantIndex.linx", "iPod/FVN/001001.txt"}) {
    SCOPED_TRACE(staged);
    fs::remove_all(dir.file("iPod"));
    fs::create_directories(dir.file(std::string(staged) + "/taken"));
    std::remove(dir.file("ErrLog.txt").c_str());
    iPodI1Click();
    EXPECT_EQ(StatusText(), J("iPodへ転送できませんでした。"));
    EXPECT_EQ(Tree(dir.file("ipod")), before);
    const std::string log = ReadFile(dir.file("ErrLog.txt"));
    EXPECT_EQ(log.rfind(J("iPodへ転送できませんでした。") + "\r\n", 0), 0u) << log;
    EXPECT_NE(log.find(platform::Utf8ToSjis(dir.file(staged)) + "\r\n"), std::string::npos) << log;
  }
}

TEST_F(IpodFixture, MissingIpodFolderIsReportedBeforeAnythingIsMade) {
  for (const std::string& item : {std::string(), dir.file("ipod/mine.txt"), dir.file("gone")}) {
    WriteFile(dir.file("ipod/mine.txt"), "x");
    App().fileCopyDir = SetAnsiStrItem(App().fileCopyDir, platform::Utf8ToSjis(item), '\t', 18);
    ScriptedDialogs dialogs;
    dialogs.ExpectMessage(item + "が見つかりません。");
    iPodI1Click();
    EXPECT_EQ(dialogs.shown().at(0), item + "が見つかりません。");
    EXPECT_FALSE(platform::FileExists(dir.file("iPod/FolivantIndex.linx")));
  }
}
