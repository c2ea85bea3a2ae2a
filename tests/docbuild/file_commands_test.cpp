// The File and Edit commands without a window.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "core/MainGlue.h"
#include "docbuild/DocumentList.h"
#include "docbuild/FileCommands.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "platform/StringList.h"
#include "html/HtmlToText.h"
#include "tests/docbuild/InstallFixture.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::ScriptedDialogs;
using testing_support::WriteFile;

namespace {
std::string Repeat(const std::string& unit, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += unit;
  return out;
}

struct CommandFixture : InstallFixture {
  explicit CommandFixture(const std::string& mode = "1") : InstallFixture(mode) {
    UseMemoryDocList();
    FileHooks() = FileCommandHooks{};
  }
  ~CommandFixture() {
    FileHooks() = FileCommandHooks{};
    ListHooks() = DocListHooks{};
  }
  // A file under "in" (name UTF-8, data bytes).
  std::string File(const std::string& name, const std::string& data) {
    fs::create_directories(Path("in"));
    const std::string p = Path("in/" + name);
    WriteFile(p, data);
    return p;
  }
};
}  // namespace

TEST(RecentLists, NoRepeatsAndAtMostFive) {
  platform::StringList l;
  for (const char* e : {"a", "b", "a"}) InsertRecent(l, e);
  EXPECT_EQ(l.Lines(), (std::vector<std::string>{"a", "b"}));
  for (const char* e : {"c", "d", "e", "f"}) InsertRecent(l, e);
  EXPECT_EQ(l.Lines(), (std::vector<std::string>{"f", "e", "d", "c", "a"}));
  InsertRecent(l, "c");
  // The sixth entry goes before the repeat is taken out.
  EXPECT_EQ(l.Lines(), (std::vector<std::string>{"c", "f", "e", "d"}));
}

TEST(RecentLists, OpeningFilesFillsTheListAndAMissingOneIsReported) {
  CommandFixture f;
  AppState& a = App();
  const std::string one = f.File("one.txt", "first\r\n");
  const std::string two = f.File("二.txt", J("二番目") + "\r\n");
  int coloured = 0;
  FileHooks().ColourLinks = [&] { ++coloured; };
  LoadDocumentFile(one);
  LoadDocumentFile(two);
  LoadDocumentFile(one);
  EXPECT_EQ(a.recentFileList.Lines(), (std::vector<std::string>{platform::Utf8ToSjis(one), platform::Utf8ToSjis(two)}));
  EXPECT_EQ(EditorText(), "first\r\n");
  EXPECT_EQ(MainWindowCaptionText(), "Folivant");

  OpenRecentFile(2);
  EXPECT_EQ(EditorText(), J("二番目") + "\r\n");
  EXPECT_EQ(a.openFileDir, f.Path("in/"));
  EXPECT_EQ(coloured, 1);

  fs::remove(two);
  {
    ScriptedDialogs d;
    d.ExpectMessage(f.Path("in/二.txt") + "が見つかりません。");
    OpenRecentFile(1);
  }
  EXPECT_EQ(a.recentFileList.Count(), 2u);  // the entry stays

  // A file that cannot be read stops the command with its message.
  EXPECT_THROW(LoadDocumentFile(f.Path("in/none.txt")), platform::AppError);
}

// A file named on a Mac ("ダ" as "タ" and a combining mark) or unpacked from
// a Windows archive (the name "表示" in Shift_JIS bytes) is kept in the list
// so that its item opens it again, and shows its name as it reads.
TEST(RecentLists, FilesNamedOnOtherSystemsOpenAgainFromTheList) {
  CommandFixture f;
  AppState& a = App();
  const std::string mac = f.File("\xE3\x82\xBF\xE3\x82\x99\xE3\x83\xA1.txt", "mac\r\n");  // ダメ.txt
  const std::string win = f.File("\x95\x5C\x8E\xA6.txt", "win\r\n");
  LoadDocumentFile(mac);
  LoadDocumentFile(win);
  EXPECT_EQ(a.recentFileList.Lines(), (std::vector<std::string>{platform::Utf8ToSjis(f.Path("in/")) + J("表示.txt"),
                                                                platform::Utf8ToSjis(f.Path("in/")) + J("ダメ.txt")}));
  // Each item opened comes first.
  for (const auto& [item, text] : {std::pair{2, "mac\r\n"}, std::pair{2, "win\r\n"}}) {
    ScriptedDialogs d;  // no message
    OpenRecentFile(item);
    EXPECT_EQ(EditorText(), text);
  }
}

// A chosen file that cannot be read (gone, or a folder) stops the command
// with its message; the caption and the status line then name no file, and
// nothing is built.
TEST(FileCommands, AFileThatCannotBeReadLeavesNoNameInTheCaptionOrStatus) {
  CommandFixture f;
  fs::create_directories(f.Path("in/folder.txt"));
  const std::pair<const char*, void (*)(const std::string&)> commands[] = {{"open", &LoadDocumentFile},
                                                                           {"quick install", &QuickInstallFile}};
  for (const auto& [what, command] : commands) {
    for (const char* name : {"in/none.txt", "in/none.html", "in/folder.txt"}) {
      SCOPED_TRACE(std::string(what) + " " + name);
      EXPECT_THROW(command(f.Path(name)), platform::AppError);
      EXPECT_EQ(MainWindowCaptionText(), "Folivant");
      EXPECT_EQ(StatusText(), "");
      EXPECT_TRUE(MemoryList().rows.empty());
    }
  }
}

// In a folder a Mac named ("ダ" kept as "タ" and a combining mark) the
// messages of a file that cannot be read or written, and the status of one
// saved, name it as the user knows it, not with a "?" for the mark.
TEST(FileCommands, MessagesNameAFileInAFolderAMacNamedAsItReads) {
  CommandFixture f;
  const std::string mac = f.Path("\xE3\x82\xBF\xE3\x82\x99");
  const std::string shown = platform::Utf8ToSjis(f.Path("ダ"));
  fs::create_directories(mac + "/folder.txt");
  for (const auto command : {&LoadDocumentFile, &QuickInstallFile}) {
    try {
      command(mac + "/folder.txt");
      ADD_FAILURE() << "read a folder";
    } catch (const platform::AppError& e) {
      EXPECT_EQ(std::string(e.what()), shown + J("/folder.txtを読み込めません。")) << platform::SjisToUtf8(e.what());
    }
  }
  const std::string kept = mac + "/kept.txt";
  WriteFile(kept, "old\r\n");
  fs::permissions(kept, fs::perms::owner_read);
  SetEditorText("new\r\n");
  try {
    ScriptedDialogs d;
    d.ExpectSave(kept);
    SaveItemClick();
    ADD_FAILURE() << "saved over a read-only file";
  } catch (const platform::AppError& e) {
    EXPECT_EQ(std::string(e.what()), shown + J("/kept.txtに書き込めません。")) << platform::SjisToUtf8(e.what());
  }
  fs::permissions(kept, fs::perms::owner_write, fs::perm_options::add);
  {
    ScriptedDialogs d;
    d.ExpectSave(mac + "/\xE3\x82\xAB\xE3\x82\x99.txt");  // ガ.txt taken apart
    SaveItemClick();
  }
  EXPECT_EQ(StatusText(), J("ガ.txtを保存しました。"));
}

TEST(FileCommands, ProposedNamesAreCutAtTheFirstDot) {
  struct Case {
    std::string file;
    int mode;
    std::string want;
  } cases[] = {
      {"report.2011.txt", 1, "report"},
      {J("表.日報.txt"), 1, J("表")},  // '表' ends in '\': not a dot
      {"noext", 1, ""},
      {".hidden", 1, ""},
      {"report.2011.txt", 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ProposedDocName(c.file, c.mode), c.want) << c.file;
}

TEST(FileCommands, QuickInstallNamesTheDocumentAfterTheFile) {
  CommandFixture f;
  App().installFileName = 1;
  QuickInstallFile(f.File("minutes.2011.txt", "body\r\n"));
  ASSERT_EQ(MemoryList().RowCount(), 1);
  EXPECT_EQ(MemoryList().RowName(0), "minutes");
  EXPECT_EQ(App().docNameList.Lines(), std::vector<std::string>{"minutes"});
  EXPECT_EQ(MainWindowCaptionText(), "Folivant");
}

TEST(FileCommands, QuickInstallOfManyFilesRemembersTheFolder) {
  CommandFixture f;
  AppState& a = App();
  a.installFileName = 1;
  a.lastUserNameL = "Taro";
  const std::vector<std::string> files = {f.File("a.txt", "A\r\n"), f.File("b.txt", "B\r\n"),
                                          f.File("c.txt", "C\r\n")};
  ScriptedDialogs d;
  d.ExpectOpen(files);
  QuickInstallFiles(f.Path("in"));
  EXPECT_EQ(MemoryList().RowCount(), 3);
  EXPECT_EQ(MemoryList().SelectedRows(), std::vector<int>{2});
  EXPECT_EQ(a.recentFolderList.Lines(), std::vector<std::string>{f.Path("in/")});
  EXPECT_EQ(a.quickInstallDir, f.Path("in/"));
  EXPECT_EQ(StatusText(), "Taro" + J("へｲﾝｽﾄｰﾙ終了(ﾌｧｲﾙ数=") + "3)");
}

TEST(FileCommands, ManyFilesWithTheDateSwitchWaitTwoSecondsBetweenBuilds) {
  CommandFixture f;
  TDateTime now = platform::EncodeDate(2011, 2, 3);
  platform::SetClock([&] { return now; });
  double waited = 0;
  FileHooks().Wait = [&](double s) {
    waited += s;
    now += s / 86400.0;
  };
  // The title adds the date to the document name.
  App().SeikeiList[0] = MakeTitle("Memo", {{2, "1"}, {3, "1"}, {6, "1"}, {8, "1"}});
  const std::vector<std::string> files = {f.File("a.txt", "A\r\n"), f.File("b.txt", "B\r\n"),
                                          f.File("c.txt", "C\r\n")};
  ScriptedDialogs d;
  d.ExpectOpen(files);
  QuickInstallFiles(f.Path("in"));
  ASSERT_TRUE(::Run().swAddDate);
  EXPECT_NEAR(waited, 4.0, 1e-3);  // none before the first file
  ASSERT_EQ(MemoryList().RowCount(), 3);
  EXPECT_NE(MemoryList().RowName(0), MemoryList().RowName(1));
  EXPECT_NE(MemoryList().RowName(1), MemoryList().RowName(2));
}

// The clock set back an hour between two builds (by hand, by a time server or
// at the end of summer time): the gap stays two seconds, not an hour with the
// window deaf to the user.
TEST(FileCommands, AClockSetBackBetweenBuildsStillGivesAGapOfTwoSecondsAtMost) {
  CommandFixture f;
  TDateTime now = platform::EncodeDate(2011, 2, 3);
  testing_support::ClockSetBackOnce clock(now);
  std::vector<double> waits;
  FileHooks().Wait = [&](double s) { waits.push_back(s); };
  App().SeikeiList[0] = MakeTitle("Memo", {{2, "1"}, {3, "1"}, {6, "1"}, {8, "1"}});
  ::Run().swAddDate = true;
  QuickInstallEach({f.File("a.txt", "A\r\n"), f.File("b.txt", "B\r\n")},
                   [&](const std::string&) { clock.Arm(); });
  ASSERT_EQ(waits.size(), 1u);
  EXPECT_LE(waits[0], 2.0);
  EXPECT_EQ(MemoryList().RowCount(), 2);
}

TEST(FileCommands, HtmlFilesTooShortOrEmptyNeverShowThePreviousText) {
  CommandFixture f;
  LoadDocumentFile(f.File("page.html", "<html><body><p>Hello</p></body></html>"));
  EXPECT_NE(EditorText().find("Hello"), std::string::npos);
  LoadDocumentFile(f.File("short.htm", "<p>x</p>"));
  EXPECT_EQ(EditorText(), "No Data\r\n");
  LoadDocumentFile(f.File("page.html", "<html><body><p>Hello</p></body></html>"));
  LoadDocumentFile(f.File("nohtml.HTML", "<body>no html element here</body>"));
  EXPECT_EQ(EditorText(), "");
  EXPECT_EQ(HtmlToText(f.Path("in/none.html"), 0), 0);
}

// An opened HTML file is read in the charset its meta tag declares, as the
// patrol reads a page: a UTF-8 or EUC-JP file with a character cut in two,
// which the code recognition takes for another code, comes out in its own.
// Files the recognition reads right open as before.
// A fetched page (every line ended by CR LF) cleaned into text: every line
// of the text, the last one too, ends in CR LF, as the text of a page read
// from its file does, whatever the cleaning cut away around its line ends.
TEST(FileCommands, PageTextEndsEveryLineAsTheFilesTextDoes) {
  const std::string pages[] = {
      "<html><body>\r\nend</html>",
      "<html>a\r\nb\r\n</html>\r\n",
      "<html>a\r</html><html>\nb</html>",
      "<html><p\r\nclass=x>text</html> after",
      "<html>\r\n<script>\r\nx\r\n</script>\r\nlast\r",
      "<html>\x01\r\x02\n\x1B$B$<$>\x1B(B</html>",
      "<html>\r\nno end tag, last line cut\r\nhere",
      "plain text of ten bytes and more\r\n",
  };
  for (const std::string& raw : pages) {
    const std::string page = platform::StringList::WithCrLfLines(raw);
    for (int mode : {0, 2}) {
      std::string text;
      const bool converted = HtmlPageToText(page, mode, text);
      const std::string cleaned = CleanHtmlBytes(page, mode);
      EXPECT_EQ(converted, !cleaned.empty()) << raw;
      if (converted) {
        EXPECT_EQ(text, platform::StringList::WithCrLfLines(cleaned)) << raw << " mode " << mode;
      }
    }
  }
}

// A link page is cleaned from its bytes as they came (line ends CR LF, CR
// or LF): random pages of the pieces the cleaning and the line ends turn on
// (HTML elements, tags cut by line ends, blanks in tags, pages ending in a
// tag, without a line end or right after "<html>", short pages that reach
// ten bytes only with CR LF line ends, a UTF-8 mark, long pages, pages with
// more line ends than other bytes) give the text and the FRAME finding of
// the page with its line ends made CR LF, and most of them are cleaned
// without that copy, into what the cleaning of the copy gives, over the
// text of the page before.
TEST(FileCommands, APageAsItCameGivesTheTextOfItsCrLfForm) {
  static const std::string pieces[] = {
      "<html>", "<HTML\nlang=ja>", "</html>", "</HTML>", "<", ">", "<p>", "</p>", "<p\r\nclass=x>", "<b\n>", "<i\r>",
      "<a  href=x>", "<frame src=a>", "<\nframe ", "<\rF", "\r", "\n", "\r\n", "\r\r\n", "\n\r", "\t", " ", "  ",
      "text", "\x95\x5C", "<script>x</script>", "\x01", "\xEF\xBB\xBF"};
  std::uint32_t seed = 2024;
  const auto next = [&](std::uint32_t below) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % below;
  };
  static const std::string lineEnds[] = {"\r", "\n", "\r\n", "a", "\x81\n"};
  int direct = 0;
  std::string out;
  for (int round = 0; round < 6000; ++round) {
    std::string page = round % 3 == 0 ? "\xEF\xBB\xBF" : "";
    page += std::string(next(40), 'a');
    if (round % 11 == 10) {
      page += "<html>";
      for (std::uint32_t k = next(800); k > 0; --k) page += lineEnds[next(std::size(lineEnds))];
    } else {
      for (std::uint32_t k = next(round % 5 == 0 ? 6 : round % 7 == 6 ? 600 : 40); k > 0; --k)
        page += pieces[next(std::size(pieces))];
    }
    for (int mode : {0, 2}) {
      std::string text = "before", expected = "before";
      bool mayHoldFrame = false, expectedFrame = false;
      const bool converted = HtmlPageAsItCameToText(page, mode, text, &mayHoldFrame);
      ASSERT_EQ(converted,
                HtmlPageToText(platform::StringList::WithCrLfLines(page), mode, expected, &expectedFrame))
          << testing::PrintToString(page) << " mode " << mode;
      ASSERT_EQ(text, expected) << testing::PrintToString(page) << " mode " << mode;
      ASSERT_EQ(mayHoldFrame, expectedFrame) << testing::PrintToString(page) << " mode " << mode;
      if (!CleanHtmlBytesWithCrLfLines(page, mode, out)) continue;
      ASSERT_EQ(out, CleanHtmlBytes(platform::StringList::WithCrLfLines(page), mode)) << testing::PrintToString(page);
      ++direct;
    }
  }
  EXPECT_GT(direct, 2000);
  // Nearly all line ends, most of them to be made CR LF.
  for (const std::string end : {"\n", "\r", "\r\n\n"}) {
    std::string page = "<html>";
    for (int k = 0; k < 3000; ++k) page += end;
    page += "x";
    ASSERT_TRUE(CleanHtmlBytesWithCrLfLines(page, 0, out));
    EXPECT_EQ(out, CleanHtmlBytes(platform::StringList::WithCrLfLines(page), 0)) << testing::PrintToString(end);
  }
}

TEST(FileCommands, OpenedHtmlFileIsReadInTheCharsetItDeclares) {
  const std::string body = "これは日本語の文章です。ホームページの本文が続きます。";
  const std::string eucBody = Repeat("\xC6\xFC\xCB\xDC\xB8\xEC", 6);  // 日本語 x 6
  const auto page = [](const std::string& charset, const std::string& text) {
    return "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + charset +
           "\"><title>t</title></head><body><p>" + text + "</p></body></html>";
  };
  struct Case {
    std::string name, data, expected;
  };
  const std::vector<Case> cases = {
      // A heading cut by bytes in UTF-8, and EUC-JP with a stray byte.
      {"utf8cut.html", page("UTF-8", "<li>新\xE3…</li>" + body), platform::Utf8ToSjis(body)},
      {"euccut.htm", page("EUC-JP", eucBody + "\x80 end"), platform::Utf8ToSjis(Repeat("日本語", 6)) + " end"},
      // Whole texts, and a Shift_JIS page with half-width kana, as before.
      {"utf8.html", page("utf-8", body), platform::Utf8ToSjis(body)},
      {"euc.html", page("euc-jp", eucBody), platform::Utf8ToSjis(Repeat("日本語", 6))},
      {"sjis.html", page("Shift_JIS", platform::Utf8ToSjis(body) + "\xB1"), platform::Utf8ToSjis(body) + J("ア")},
      // A byte order mark before what the meta tag says: UTF-8 behind its
      // mark, and UTF-16 with its mark in both byte orders.
      {"marked.html", "\xEF\xBB\xBF" + page("Shift_JIS", body), platform::Utf8ToSjis(body)},
      {"latin.html", "\xEF\xBB\xBF" + page("Shift_JIS", "Caf\xC3\xA9 au lait"), "Caf? au lait"},
      {"le.html", "\xFF\xFE" + platform::ConvertEncoding(page("utf-16", body), "UTF-8", "UTF-16LE"),
       platform::Utf8ToSjis(body)},
      {"be.htm", "\xFE\xFF" + platform::ConvertEncoding(page("unicode", body), "UTF-8", "UTF-16BE"),
       platform::Utf8ToSjis(body)},
  };
  for (const Case& c : cases) {
    CommandFixture f;
    LoadDocumentFile(f.File(c.name, c.data));
    EXPECT_NE(EditorText().find(c.expected), std::string::npos) << c.name << ": " << platform::SjisToUtf8(EditorText());
    EXPECT_EQ(EditorText().find("\xEF\xBB\xBF"), std::string::npos) << c.name;
  }
}

TEST(FileCommands, SaveAllWritesEveryStoredTextAfterARule) {
  CommandFixture f;
  AppState& a = App();
  a.lineStrLength = 17;
  a.lineStrLengthS = 1;
  WriteFile(f.Path("USER/A.txt"), "a1\r\na2\r\n");
  WriteFile(f.Path("USER/" + platform::DiskFileName(J("日報"), ".txt")), J("本文") + "\r\n");
  WriteFile(f.Path("USER/B.TXT"), "b1\r\n");  // as another program names it
  for (const std::string& n : {std::string("A"), std::string("B"), std::string("gone"), J("日報")})
    MemoryList().AddRow(n, "");
  const std::string out = f.Path("all.txt");
  {
    ScriptedDialogs d;
    d.ExpectSave(out);
    Z1Click();
  }
  const std::string rule(26, '$');  // 2 x (17 x 13 / 17)
  EXPECT_EQ(ReadFile(out), rule + "\r\na1\r\na2\r\n" + rule + "\r\nb1\r\n" + rule + "\r\n" + J("本文") + "\r\n");
  EXPECT_EQ(StatusText(), "all.txt" + J("を保存しました。"));

  // With no document the file is written empty.
  MemoryList().Clear();
  {
    ScriptedDialogs d;
    d.ExpectSave(out);
    Z1Click();
  }
  EXPECT_TRUE(fs::exists(out));
  EXPECT_EQ(ReadFile(out), "");
}

// Saving the editor text or every document over a file the user made
// read-only reports it and leaves the file, its text and its mark alone.
TEST(FileCommands, SavingOverAReadOnlyFileIsRefused) {
  CommandFixture f;
  WriteFile(f.Path("USER/A.txt"), "a1\r\n");
  MemoryList().AddRow("A", "");
  const std::string out = f.Path("kept.txt");
  for (const bool all : {false, true}) {
    WriteFile(out, "old\r\n");
    fs::permissions(out, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    SetEditorText("new\r\n");
    ShowStatus("");
    {
      ScriptedDialogs d;
      d.ExpectSave(out);
      EXPECT_THROW(all ? Z1Click() : SaveItemClick(), platform::AppError) << all;
    }
    EXPECT_EQ(ReadFile(out), "old\r\n") << all;
    EXPECT_EQ(fs::status(out).permissions() & fs::perms::owner_write, fs::perms::none) << all;
    EXPECT_EQ(StatusText(), "") << all;
    fs::permissions(out, fs::perms::owner_write, fs::perm_options::add);
  }
}

// A stored text that is there but cannot be read stops 全保存 with its name:
// no file short of that document is written and called saved.
TEST(FileCommands, SaveAllStopsAtAStoredTextThatCannotBeRead) {
  CommandFixture f;
  WriteFile(f.Path("USER/A.txt"), "a1\r\n");
  // A file that opens but fails to read, for every user the superuser too:
  // this process's memory read from address 0.
  fs::create_symlink("/proc/self/mem", f.Path("USER/B.txt"));
  ASSERT_FALSE(platform::ReadWholeFile(f.Path("USER/B.txt")));
  MemoryList().AddRow("A", "");
  MemoryList().AddRow("B", "");
  const std::string out = f.Path("all.txt");
  ShowStatus("");
  try {
    ScriptedDialogs d;
    d.ExpectSave(out);
    Z1Click();
    ADD_FAILURE() << "saved without B";
  } catch (const platform::AppError& e) {
    EXPECT_EQ(std::string(e.what()), platform::Utf8ToSjis(f.Path("USER/B.txt")) + J("を読み込めません。"));
  }
  EXPECT_FALSE(fs::exists(out));
  EXPECT_EQ(StatusText(), "");
}

TEST(FileCommands, ClipboardQuickInstallNeedsText) {
  CommandFixture f;
  std::string clipboard;
  FileHooks().ClipboardHasText = [&] { return !clipboard.empty(); };
  FileHooks().ClearView = [] { SetEditorText(""); };
  FileHooks().PasteAtCaret = [&] { SetEditorText(EditorText() + clipboard); };
  SetEditorText("old text\r\n");
  SpeedButton7Click();
  EXPECT_EQ(MemoryList().RowCount(), 0);
  EXPECT_EQ(EditorText(), "old text\r\n");

  clipboard = "pasted\r\n";
  SpeedButton7Click();
  ASSERT_EQ(MemoryList().RowCount(), 1);
  EXPECT_EQ(EditorText().find("old text"), std::string::npos);
}

TEST(FileCommands, RuleLinesDateStampAndCaption) {
  CommandFixture f;
  AppState& a = App();
  a.lineString2 = J("─━") + "==";
  a.lineStrLength = 3;
  BuildRuleLines();
  EXPECT_EQ(a.ruleLineList.Lines(), (std::vector<std::string>{J("───"), J("━━━"), "======"}));
  a.lineStrLength = 17;
  a.lineStrLengthS = 1;
  BuildRuleLines();
  EXPECT_EQ(a.ruleLineList[2], std::string(26, '='));

  // A huge length from a settings file makes lines of at most 10000 units,
  // in both modes, instead of taking all memory.
  for (int scaled : {0, 1}) {
    a.lineStrLength = std::numeric_limits<std::int32_t>::max();
    a.lineStrLengthS = scaled;
    BuildRuleLines();
    EXPECT_EQ(a.ruleLineList[0], Repeat(J("─"), 10000)) << scaled;
    EXPECT_EQ(a.ruleLineList[2], Repeat("==", 10000)) << scaled;
  }

  EXPECT_EQ(DateTimeStamp(platform::EncodeDate(2011, 2, 3) + platform::EncodeTime(4, 5, 6)),
            "2011/02/03(" + J("木") + ") 04:05 ");
  EXPECT_EQ(DateTimeStamp(platform::EncodeDate(2024, 6, 2)), "2024/06/02(" + J("日") + ") 00:00 ");

  a.NotForPalm = "0";
  a.lastUserNameL = "Taro";
  CaptionReset();
  EXPECT_EQ(MainWindowCaptionText(), "Folivant - Taro");
}
