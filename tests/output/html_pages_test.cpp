// The HTML document page, its links, and the list page that ties the pages
// together.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <random>

#include "core/AppState.h"
#include "core/Globals.h"
#include "core/Helpers.h"
#include "core/Status.h"
#include "docbuild/DocumentList.h"
#include "docbuild/FileCommands.h"
#include "docbuild/InstallSettings.h"
#include "output/HtmlPages.h"
#include "platform/Codec.h"
#include "platform/DateTime.h"
#include "platform/FileIo.h"
#include "tests/docbuild/InstallFixture.h"
#include "tests/output/PageChecks.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSupport.h"

using output_checks::Characters;
using output_checks::TextCharacters;
using output_checks::TidyComplaints;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

platform::StringList Text(const std::string& utf8) {
  platform::StringList l;
  l.SetText(platform::Utf8ToSjis(utf8));
  return l;
}

std::string U(const std::string& sjis) { return platform::SjisToUtf8(sjis); }

const char kHead[] =
    "<HTML><HEAD>\r\n"
    "<META http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">\r\n"
    "<META name=\"GENERATOR\" content=\"Folivant\">\r\n"
    "<META http-equiv=\"Content-Style-Type\" content=\"text/css\">\r\n";

}  // namespace

TEST(LinkifyHtml, CaseTable) {
  const struct {
    const char* line;  // UTF-8
    const char* page;  // UTF-8
  } cases[] = {
      {"plain", "plain<BR>"},
      // web addresses end at a blank, before a double-byte character, not at TAB
      {"see http://a.jp/x (word)", "see <A href=\"http://a.jp/x\">http://a.jp/x</A> (word)<BR>"},
      {"http://a.jp/x日本", "<A href=\"http://a.jp/x\">http://a.jp/x</A>日本<BR>"},
      {"http://a.jp/\tx y", "<A href=\"http://a.jp/\tx\">http://a.jp/\tx</A> y<BR>"},
      {"https://s.jp then http://p.jp",
       "<A href=\"https://s.jp\">https://s.jp</A> then <A href=\"http://p.jp\">http://p.jp</A><BR>"},
      {"HTTP://a.jp", "HTTP://a.jp<BR>"},
      // mail addresses
      {"abc@x.jp です", "<A href=\"mailto:abc@x.jp\">abc@x.jp</A> です<BR>"},
      {"to:<abc@x.jp>", "to:&lt;<A href=\"mailto:abc@x.jp\">abc@x.jp</A>&gt;<BR>"},
      {"a@b.jp x@y c@d.jp", "<A href=\"mailto:a@b.jp\">a@b.jp</A> x@y c@d.jp<BR>"},
      {"@ alone", "@ alone<BR>"},
      {"http://h.jp/~u@x.jp m@n.jp",
       "<A href=\"http://h.jp/~u@x.jp\">http://h.jp/~u@x.jp</A> <A href=\"mailto:m@n.jp\">m@n.jp</A><BR>"},
      // markup and "&" in text and in addresses
      {"<script>alert(1)</script> & co", "&lt;script&gt;alert(1)&lt;/script&gt; &amp; co<BR>"},
      {"http://q.jp/?a=1&b=2", "<A href=\"http://q.jp/?a=1&amp;b=2\">http://q.jp/?a=1&amp;b=2</A><BR>"},
      {"a&b@x.jp", "<A href=\"mailto:a&amp;b@x.jp\">a&amp;b@x.jp</A><BR>"},
      // the address starts after the last double-byte character: ア (83 41) stays whole
      {"アabc@x.jp", "ア<A href=\"mailto:abc@x.jp\">abc@x.jp</A><BR>"},
      {"表@x.jp", "表<A href=\"mailto:@x.jp\">@x.jp</A><BR>"},
      // trail bytes are never "@" or the start of an address: 　 is 81 40, ド 83 68
      {"　x.jp", "　x.jp<BR>"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(U(LinkifyHtml(platform::Utf8ToSjis(c.line))), c.page) << c.line;
  // ド followed by "ttp://" is the bytes 83 "http://": no address there.
  const std::string dottp = J("ド") + "ttp://x.jp";
  EXPECT_EQ(LinkifyHtml(dottp), dottp + "<BR>");
  // A lone lead byte at the line end stays where it was.
  EXPECT_EQ(LinkifyHtml("ab\x82"), "ab\x82<BR>");
}

TEST(LinkifyHtml, AnyBytesKeepEveryCharacterWhole) {
  std::mt19937 rng(7);
  const std::string pieces[] = {"@", "http://", "https://", ".", " ", "\t", "&", "<", ">", "\"", ":", "a",
                                "\x82", "\x83\x40", "\x81", "\x00", "\xff", "x.jp", "[", "]"};
  for (int round = 0; round < 300; ++round) {
    std::string line;
    const int n = static_cast<int>(rng() % 60);
    for (int i = 0; i < n; ++i) line += pieces[rng() % std::size(pieces)];
    const std::string page = LinkifyHtml(line);
    ASSERT_EQ(page.substr(page.size() - 4), "<BR>");
    EXPECT_EQ(TextCharacters(page.substr(0, page.size() - 4)), Characters(line)) << U(line);
  }
  // A 100,000-byte line of addresses and "@"s is done in one pass.
  std::string big;
  while (big.size() < 100000) big += "http://a.jp @@ b@c.jp ";
  const std::string page = LinkifyHtml(big);
  EXPECT_EQ(TextCharacters(page.substr(0, page.size() - 4)), Characters(big));
}

TEST(HtmlDocumentPage, ThreeEntryIndex) {
  const platform::StringList text = Text(
      "#!Quarn index 3\n5:第一\n7:二 <b>\n8:三\n■第一\nbody a@b.jp\n■二 <b>\n■三\nlast\n");
  const std::string page = U(HtmlDocumentPage(text, platform::Utf8ToSjis("題 & <題>"), "文書#1%"));
  const std::string list = "./FVNDCindex.html#%E6%96%87%E6%9B%B8%231%25";
  const std::string doc = "<A href=\"" + list + "\">文書</A>";
  EXPECT_EQ(page, std::string(kHead) +
                      "<TITLE>題 &amp; &lt;題&gt;</TITLE></HEAD>\r\n<BODY>\r\n<A name=\"0\"></A>\r\n"
                      "<A href=\"" + list + "\">●文書一覧</A><BR>\r\n"
                      "<A href=\"#1\">■第一</A><BR>\r\n"
                      "<A href=\"#2\">■二 &lt;b&gt;</A><BR>\r\n"
                      "<A href=\"#3\">■三</A><BR>\r\n"
                      "<BR>\r\n"
                      "<A name=\"1\"></A>\r\n"
                      "<A href=\"#2\">次</A> | <A href=\"#1\">↓</A> | <A href=\"#0\">目次</A> | " + doc + "<BR>\r\n"
                      "■第一<BR>\r\n"
                      "body <A href=\"mailto:a@b.jp\">a@b.jp</A><BR>\r\n"
                      "<HR>\r\n"
                      "<A name=\"2\"></A>\r\n"
                      "<A href=\"#3\">次</A> | <A href=\"#2\">↓</A> | <A href=\"#0\">目次</A> | " + doc +
                      " | <A href=\"#1\">前</A><BR>\r\n"
                      "■二 &lt;b&gt;<BR>\r\n"
                      "<HR>\r\n"
                      "<A name=\"3\"></A>\r\n"
                      "<A href=\"#3\">↓</A> | <A href=\"#0\">目次</A> | " + doc + " | <A href=\"#2\">前</A><BR>\r\n"
                      "■三<BR>\r\n"
                      "last<BR>\r\n"
                      "<A href=\"#3\">↑</A> | <A href=\"#0\">目次</A> | " + doc + " | <A href=\"#2\">前</A><BR>\r\n"
                      "<HR>\r\n"
                      "</BODY></HTML>\r\n");
}

TEST(HtmlDocumentPage, OneEntryIndexAndPlainForms) {
  // One section: ↓ on top, ↑ below, 前 back to the table of contents, no 次.
  std::string page = U(HtmlDocumentPage(Text("#!Quarn index 1\n3:A\nA\ntext\n"), "t", "d"));
  const std::string tail =
      "<A name=\"1\"></A>\r\n"
      "<A href=\"#1\">↓</A> | <A href=\"#0\">目次</A> | <A href=\"./FVNDCindex.html#d\">文書</A> | <A href=\"#0\">前</A><BR>\r\n"
      "A<BR>\r\ntext<BR>\r\n"
      "<A href=\"#1\">↑</A> | <A href=\"#0\">目次</A> | <A href=\"./FVNDCindex.html#d\">文書</A> | <A href=\"#0\">前</A><BR>\r\n"
      "<HR>\r\n</BODY></HTML>\r\n";
  EXPECT_EQ(page.substr(page.size() - tail.size()), tail);
  EXPECT_EQ(page.find(">次<"), std::string::npos);

  const std::string listLink = "<A href=\"./FVNDCindex.html#d\">●文書一覧</A><BR>\r\n";
  const std::string plainHead = std::string(kHead) + "<TITLE>t</TITLE></HEAD>\r\n<BODY>\r\n<A name=\"0\"></A>\r\n";
  // An empty text: the head, the list link twice, the end.
  EXPECT_EQ(U(HtmlDocumentPage({}, "t", "d")), plainHead + listLink + listLink + "</BODY></HTML>\r\n");
  // A header whose count is no number, or 0: the plain form shows every line.
  for (const char* bad : {"#!Quarn index x\n1:a\n", "#!Quarn index 0\n1:a\n"}) {
    page = U(HtmlDocumentPage(Text(bad), "t", "d"));
    EXPECT_EQ(page, plainHead + listLink + Text(bad)[0] + "<BR>\r\n1:a<BR>\r\n" + listLink + "</BODY></HTML>\r\n")
        << bad;
  }
  // More entries announced than lines; an entry without a number; a heading
  // line beyond the text: no throw, empty sections.
  page = U(HtmlDocumentPage(Text("#!Quarn index 9\nx:a\n99:b\n"), "t", "d"));
  EXPECT_NE(page.find("<A href=\"#2\">■b</A>"), std::string::npos);
  EXPECT_NE(page.find("<A name=\"2\"></A>"), std::string::npos);
  EXPECT_EQ(page.find("<A name=\"3\">"), std::string::npos);
}

TEST(HtmlDocumentPage, WrittenPagesPassTidyAndFailuresKeepTheOldPage) {
  TempDir dir;
  testing_support::WorkDirScope scope(dir.path());
  WriteFile(dir.file("in.txt"),
            platform::Utf8ToSjis("#!Quarn index 2\r\n4:<script>\r\n6:R&D\r\n<script>alert('x')</script>\r\n"
                                 "mail a&b@x.jp, web http://w.jp/?a=1&b=\"2\"\r\nR&D 〜 ①\r\n") +
                std::string("nul\0byte lone\x82\r\n", 17));
  const std::string page = dir.file("文書#1%.html");
  WriteHtmlDocument(dir.file("in.txt"), page, platform::Utf8ToSjis("R&D <題>"));
  ASSERT_TRUE(platform::FileExists(page));
  EXPECT_EQ(TidyComplaints(page), "");

  // A text that cannot be read: the page stays and the status says which.
  ShowStatus("");
  const std::string before = ReadFile(page);
  WriteHtmlDocument(dir.file("missing.txt"), page, "t");
  EXPECT_EQ(ReadFile(page), before);
  EXPECT_EQ(StatusText(), platform::Utf8ToSjis(page + "を書き込めませんでした。"));
  // A page path in a folder that is not there.
  WriteHtmlDocument(dir.file("in.txt"), dir.file("none/x.html"), "t");
  EXPECT_EQ(StatusText(), platform::Utf8ToSjis(dir.file("none/x.html") + "を書き込めませんでした。"));
  // A page in a folder a Mac named (ダ as the kana and a combining mark) is
  // named as the folder is kept, not with a "?" for the mark.
  const std::string mac = dir.file("\xE3\x82\xBF\xE3\x82\x99");
  std::filesystem::create_directories(mac + "/x.html");
  WriteHtmlDocument(dir.file("in.txt"), mac + "/x.html", "t");
  EXPECT_EQ(StatusText(), platform::Utf8ToSjis(dir.file("ダ/x.html") + "を書き込めませんでした。"));
}

namespace {

struct ListPageFixture : ::testing::Test {
  TempDir dir;
  testing_support::WorkDirScope scope{dir.path()};
  void SetUp() override {
    ResetApp();
    platform::SetClock([] { return platform::EncodeDate(2011, 2, 3) + platform::EncodeTime(4, 5, 6); });
    mkdir(dir.file("html").c_str(), 0755);
    App().fileCopyDir = platform::Utf8ToSjis("0\t0\tC:\tC:\t1\t" + dir.file("html") + "\t");
  }
  void TearDown() override { platform::SetClock({}); }
  void Names(const std::vector<std::string>& names) {
    App().htmlFileList.Clear();
    for (const std::string& n : names) App().htmlFileList.Add(n);
  }
};

}  // namespace

TEST_F(ListPageFixture, TwentyThreeDocumentsInBlocksOfTen) {
  std::vector<std::string> names;
  for (int i = 1; i <= 22; ++i) names.push_back("d" + std::to_string(i) + ".html");
  names.insert(names.begin() + 5, "FVNDCindex.html");  // counted, not listed
  const std::string page = U(HtmlDocListPage(names, platform::EncodeDate(2011, 2, 3) + platform::EncodeTime(4, 5, 6)));
  auto entry = [](int i) {
    const std::string d = "d" + std::to_string(i);
    return "<A name=\"" + d + "\"></A>\r\n<A href=\"./" + d + ".html\">●" + d + "</A><BR>\r\n";
  };
  std::string expect = std::string(kHead) +
                       "<TITLE>Folivant-index</TITLE></HEAD>\r\n<BODY>\r\n<P align=\"center\"><B>\r\n文書一覧</B>(\r\n"
                       "2011/02/03 04:05\r\n)</P>\r\n<A name=\"0\"></A>\r\n"
                       "<A href=\"#1\">次</A> | <A href=\"#2\">最後</A><BR>\r\n";
  for (int i = 1; i <= 22; ++i) {
    expect += entry(i);
    if (i % 10 == 0) {
      const int m = i / 10;
      expect += "<A name=\"" + std::to_string(m) + "\"></A>\r\n<BR><A href=\"#" + std::to_string(m + 1) +
                "\">次</A> | <A href=\"#" + std::to_string(m - 1) +
                "\">前</A> | <A href=\"#0\">最初</A> | <A href=\"#2\">最後</A><BR>\r\n";
    }
  }
  expect += "<BR><A href=\"#1\">前</A> | <A href=\"#0\">最初</A><BR>\r\n</BODY></HTML>\r\n";
  EXPECT_EQ(page, expect);

  // Fewer than ten: B is 0.
  const std::string small = U(HtmlDocListPage({"a.html", "b.html"}, 0));
  EXPECT_NE(small.find("<A href=\"#1\">次</A> | <A href=\"#0\">最後</A><BR>\r\n"), std::string::npos);
  EXPECT_NE(small.find("<BR><A href=\"#-1\">前</A> | <A href=\"#0\">最初</A><BR>\r\n"), std::string::npos);
}

TEST_F(ListPageFixture, WrittenWhereTheSettingsSayAndRescanned) {
  // Names with "#", "%", Japanese, markup, control bytes and bad UTF-8.
  const std::vector<std::string> names = {"a#1.html", "50%.html", "日本語.html", "<b>&amp;\".html",
                                          "ctl\x01\x1f.html", "bad\xff\xfe.html"};
  for (const std::string& n : names) WriteFile(dir.file("html/" + n), "x");
  Names(names);
  WriteHtmlDocList();
  const std::string path = dir.file("html/FVNDCindex.html");
  ASSERT_TRUE(platform::FileExists(path));
  EXPECT_EQ(TidyComplaints(path), "");
  const std::string page = ReadFile(path);
  EXPECT_NE(page.find("<A href=\"./a%231.html\">"), std::string::npos);
  EXPECT_NE(page.find("<A href=\"./50%25.html\">"), std::string::npos);
  EXPECT_NE(page.find("<A href=\"./%E6%97%A5%E6%9C%AC%E8%AA%9E.html\">" + J("●日本語") + "</A>"), std::string::npos);
  EXPECT_NE(page.find("<A name=\"&lt;b&gt;&amp;amp;&quot;\"></A>"), std::string::npos);
  EXPECT_NE(page.find("<A name=\"ctl??\"></A>"), std::string::npos);
  EXPECT_NE(page.find(J("2011/02/03 04:05")), std::string::npos);
  // The scan after the write finds the list page itself.
  EXPECT_EQ(App().htmlFileList.IndexOf("FVNDCindex.html") >= 0, true);

  // No HTML folder: the work folder's TEMP, which does not list itself.
  App().fileCopyDir = SetAnsiStrItem(App().fileCopyDir, platform::Utf8ToSjis(dir.file("gone")), '\t', 6);
  WriteHtmlDocList();
  EXPECT_FALSE(platform::FileExists(dir.file("TEMP/FVNDCindex.html")));  // no TEMP yet
  mkdir(dir.file("TEMP").c_str(), 0755);
  WriteFile(dir.file("TEMP/t.html"), "x");
  WriteHtmlDocList();
  WriteHtmlDocList();
  const std::string temp = ReadFile(dir.file("TEMP/FVNDCindex.html"));
  EXPECT_NE(temp.find(J("●t</A>")), std::string::npos);
  EXPECT_EQ(temp.find(J("●FVNDCindex")), std::string::npos);

  // HTML pages switched off: nothing written, the list not rescanned.
  App().fileCopyDir = SetAnsiStrItem(App().fileCopyDir, "0", '\t', 5);
  Names({"kept.html"});
  unlink(dir.file("TEMP/FVNDCindex.html").c_str());
  WriteHtmlDocList();
  EXPECT_FALSE(platform::FileExists(dir.file("TEMP/FVNDCindex.html")));
  EXPECT_EQ(App().htmlFileList.Count(), 1u);
}

// An HTML folder that is a symbolic link to a folder elsewhere (a web
// server's or a synced folder) takes the pages, and the list page written
// there lists them. The scan passed such a folder by, so the list page stood
// empty beside its pages.
TEST_F(ListPageFixture, AnHtmlFolderReachedThroughALinkListsItsPages) {
  mkdir(dir.file("pages").c_str(), 0755);
  WriteFile(dir.file("pages/a.html"), "x");
  ASSERT_EQ(symlink(dir.file("pages").c_str(), dir.file("linked").c_str()), 0);
  App().fileCopyDir = SetAnsiStrItem(App().fileCopyDir, platform::Utf8ToSjis(dir.file("linked")), '\t', 6);
  ScanHtmlOutputs();
  WriteHtmlDocList();
  const std::string page = ReadFile(dir.file("pages/FVNDCindex.html"));
  EXPECT_NE(page.find("<A href=\"./a.html\">" + J("●a") + "</A>"), std::string::npos) << page;
  EXPECT_GE(App().htmlFileList.IndexOf("FVNDCindex.html"), 0);
}

// A document made through the install dialog (ｲﾝｽﾄｰﾙ設定, and the paste
// commands that open it) with HTML pages on is listed on the list page at
// once, as one made by a quick install is. The list page was written again
// only at some later refresh: the new page was missing from it, and its
// links back to the list found no entry.
TEST(ListPageAfterBuild, ADocumentMadeThroughTheInstallDialogIsListed) {
  InstallFixture fx;
  const std::string html = fx.Path("html");
  mkdir(html.c_str(), 0755);
  App().fileCopyDir = SetAnsiStrItem(SetAnsiStrItem(App().fileCopyDir, "1", '\t', 5), platform::Utf8ToSjis(html),
                                     '\t', 6);
  Outputs().WriteHtmlDocument = &WriteHtmlDocument;
  ListHooks().WriteHtmlDocList = &WriteHtmlDocList;
  auto build = [](const char* title, void (InstallDialogModel::*button)()) {
    SetInstallDialogRunner([=](InstallDialogModel& m) {
      m.s.titleText = J(title);
      m.s.checked[7] = false;  // no date stamp
      (m.*button)();
    });
    testing_support::ScriptedDialogs none;
    SetEditorText(J("本文\r\n"));
    SpeedButton1Click();
  };
  build("新しい文書", &InstallDialogModel::Button1Click);
  ASSERT_TRUE(platform::FileExists(html + "/" + "新しい文書.html"));
  const std::string page = U(ReadFile(html + "/FVNDCindex.html"));
  EXPECT_NE(page.find("<A name=\"新しい文書\"></A>"), std::string::npos) << page;
  EXPECT_NE(page.find("<A href=\"./%E6%96%B0%E3%81%97%E3%81%84%E6%96%87%E6%9B%B8.html\">●新しい文書</A>"),
            std::string::npos)
      << page;

  // A second build lists after the first.
  build("Second", &InstallDialogModel::Button1Click);
  const std::string again = U(ReadFile(html + "/FVNDCindex.html"));
  const std::size_t first = again.find("●新しい文書"), second = again.find("●Second");
  ASSERT_NE(second, std::string::npos) << again;
  EXPECT_LT(first, second);
  ListHooks().WriteHtmlDocList = nullptr;
  SetInstallDialogRunner({});
}
