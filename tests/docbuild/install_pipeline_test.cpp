#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <optional>

#include "docbuild/DocumentList.h"
#include "docbuild/DocumentViewer.h"
#include "docbuild/FileCommands.h"
#include "docbuild/PalmDeviceDialog.h"
#include "docbuild/QuarnIndex.h"
#include "tests/docbuild/InstallFixture.h"
#include "platform/Dialogs.h"
#include "platform/FileIo.h"
#include "platform/Sjis.h"
#include "tests/support/ScriptedDialogs.h"

using testing_support::ReadFile;
namespace fs = std::filesystem;

namespace {
// Reads a PalmDOC database back: the document name and the decoded text.
struct PalmDoc {
  std::string name, type, creator, text;
};
unsigned U16(const std::string& d, std::size_t i) {
  return (static_cast<unsigned char>(d[i]) << 8) | static_cast<unsigned char>(d[i + 1]);
}
unsigned U32(const std::string& d, std::size_t i) { return (U16(d, i) << 16) | U16(d, i + 2); }
PalmDoc DecodePdb(const std::string& d) {
  PalmDoc doc;
  doc.name = d.substr(0, d.find('\0'));
  doc.type = d.substr(60, 4);
  doc.creator = d.substr(64, 4);
  const unsigned records = U16(d, 76);
  auto offset = [&](unsigned r) { return U32(d, 78 + 8 * r); };
  const unsigned compression = U16(d, offset(0));
  for (unsigned r = 1; r < records; ++r) {
    const std::size_t b = offset(r), e = r + 1 < records ? offset(r + 1) : d.size();
    std::string out;
    for (std::size_t i = b; i < e; ++i) {
      unsigned char c = static_cast<unsigned char>(d[i]);
      if (compression == 1 || c == 0 || (c >= 9 && c <= 0x7F)) out += static_cast<char>(c);
      else if (c <= 8) out += d.substr(i + 1, c), i += c;
      else if (c >= 0xC0) out += ' ', out += static_cast<char>(c ^ 0x80);
      else {
        unsigned v = ((c << 8) | static_cast<unsigned char>(d[++i])) & 0x3FFF;
        std::size_t dist = v >> 3, len = (v & 7) + 3;
        for (std::size_t k = 0; k < len; ++k) out += out[out.size() - dist];
      }
    }
    doc.text += out;
  }
  return doc;
}
std::string NoCr(std::string s) {
  std::erase(s, '\r');
  return s;
}
}  // namespace

TEST(InstallDocument, QuickBuildStoresConvertsAndSetsTheFlag) {
  InstallFixture fx;
  SetEditorText("\r\nHello\r\nWorld\r\n");
  ASSERT_EQ(InstallDocument(0), 1);
  const std::string raw = ReadFile(fx.Path("02F/Memo.txt"));
  EXPECT_EQ(raw, "Hello\r\nWorld\r\n");  // leading empty line removed before the build
  const std::string txt = ReadFile(fx.Path("TaroU/Memo.txt"));
  EXPECT_EQ(txt.substr(0, txt.find("\r\n", 6)), "Memo\r\n2011/02/03 04:05 by Folivant");
  EXPECT_NE(txt.find("Hello"), std::string::npos);
  const std::string pdb = ReadFile(fx.PdbPath("Memo"));
  ASSERT_FALSE(pdb.empty());
  PalmDoc doc = DecodePdb(pdb);
  EXPECT_EQ(doc.name, "Memo");
  EXPECT_EQ(doc.type, "TEXt");
  EXPECT_EQ(doc.creator, "REAd");
  EXPECT_EQ(doc.text, NoCr(txt));
  EXPECT_EQ(fx.palm.InstallFlag(3), 1);
  EXPECT_EQ(fx.palm.InstallFlag(9), -1);
  EXPECT_EQ(StatusText(), J("Memo.pdbをTaroへｲﾝｽﾄｰﾙしました。(") + std::to_string(pdb.size()) + "Bytes)");
  ASSERT_EQ(StandInDocListRows().size(), 1u);
  EXPECT_EQ(StandInDocListRows()[0].name, "Memo");
  EXPECT_EQ(StandInDocListRows()[0].image, 0);
  EXPECT_EQ(EditorText(), txt);
  EXPECT_EQ(App().docNameList.Lines(), std::vector<std::string>{"Memo"});
}

TEST(InstallDocument, WithoutPalmDesktopTheTextIsOnlyListed) {
  InstallFixture fx("1");
  SetEditorText("Body\r\n");
  EXPECT_EQ(InstallDocument(0), 0);
  EXPECT_TRUE(fs::exists(fx.Path("USER/Memo.txt")));
  EXPECT_FALSE(fs::exists(fx.PdbPath("Memo")));
  ASSERT_EQ(StandInDocListRows().size(), 1u);
  EXPECT_EQ(StandInDocListRows()[0].image, -1);
  EXPECT_EQ(fx.palm.InstallFlag(3), -1);
}

TEST(InstallDocument, CopyFolderModeWritesThePdbThere) {
  InstallFixture fx("2");
  testing_support::TempDir copies;
  App().fileCopyDir = "1\t0\t" + platform::Utf8ToSjis(copies.path()) + "\tC:\t";
  SetEditorText("Body\r\n");
  EXPECT_EQ(InstallDocument(0), 1);
  const std::string pdb = copies.file("Memo.pdb");
  ASSERT_TRUE(fs::exists(pdb));
  EXPECT_GT(fs::file_size(pdb), 78u);  // the copy step never copied the file onto itself
  EXPECT_EQ(StatusText(), J("Memo.pdbを") + platform::Utf8ToSjis(copies.path()) + J("へｺﾋﾟｰしました。(") +
                              std::to_string(fs::file_size(pdb)) + "Bytes)");
  EXPECT_EQ(StandInDocListRows()[0].image, 1);
}

// Copy folders a Mac named (a voiced kana as the kana and a combining mark)
// are kept with the kana composed, as the settings file can hold them; the
// build writes its copies into the folders as they are named on disk, never
// into TEMP, and the stored text is found there.
TEST(InstallDocument, CopiesGoIntoFoldersNamedOnAMac) {
  InstallFixture fx("2");
  testing_support::TempDir copies;
  const std::string folder = copies.file("\xE3\x82\xBF\xE3\x82\x99\xE3\x82\xA6\xE3\x83\xB3");  // ダウン taken apart
  fs::create_directory(folder);
  fs::create_directories(fx.Path("TEMP"));
  const std::string kept = platform::Utf8ToSjis(copies.file("ダウン"));
  App().fileCopyDir = "1\t1\t" + kept + "\t" + kept + "\t1\t" + kept + "\t";
  std::string html;
  Outputs().WriteHtmlDocument = [&](const std::string&, const std::string& out, const std::string&) { html = out; };
  SetEditorText("Body\r\n");
  testing_support::ScriptedDialogs dialogs;  // no message expected
  EXPECT_EQ(InstallDocument(0), 1) << platform::SjisToUtf8(StatusText());
  const std::string pdb = folder + "/Memo.pdb";
  ASSERT_TRUE(fs::exists(pdb));
  EXPECT_EQ(ReadFile(folder + "/Memo.txt"), ReadFile(fx.Path("USER/Memo.txt")));
  EXPECT_EQ(html, folder + "/Memo.html");
  EXPECT_TRUE(fs::is_empty(fx.Path("TEMP")));
  EXPECT_EQ(StatusText(), J("Memo.pdbを") + kept + J("へｺﾋﾟｰしました。(") + std::to_string(fs::file_size(pdb)) + "Bytes)");
  App().NotForPalm = "1";
  EXPECT_EQ(StoredTextPath("Memo"), folder + "/Memo.txt");

  // A text copy that cannot be written there is logged as the folder is
  // kept, not with a "?" for the mark.
  App().NotForPalm = "2";
  fs::remove(folder + "/Memo.txt");
  fs::create_directory(folder + "/Memo.txt");
  SetEditorText("Body\r\n");
  InstallDocument(0);
  EXPECT_EQ(StatusText(), J("Memo.txtを作成できませんでした。"));
  EXPECT_NE(ReadFile(fx.Path("ErrLog.txt")).find(kept + "/Memo.txt"), std::string::npos)
      << platform::SjisToUtf8(ReadFile(fx.Path("ErrLog.txt")));
}

// Without Palm Desktop the .pdb copy option still gives a .pdb in its
// folder; a missing copy folder is reported instead of a stuck progress text.
TEST(InstallDocument, NoPalmDesktopWithThePdbCopyOptionWritesItsCopy) {
  InstallFixture fx("1");
  testing_support::TempDir copies;
  App().fileCopyDir = "1\t0\t" + platform::Utf8ToSjis(copies.path()) + "\tC:\t";
  SetEditorText("Body\r\n");
  EXPECT_EQ(InstallDocument(0), 1);
  ASSERT_TRUE(fs::exists(copies.file("Memo.pdb")));
  EXPECT_EQ(StatusText(), J("Memo.pdbを") + platform::Utf8ToSjis(copies.path()) + J("へｺﾋﾟｰしました。(") +
                              std::to_string(fs::file_size(copies.file("Memo.pdb"))) + "Bytes)");

  for (const char* mode : {"1", "2"}) {
    SCOPED_TRACE(mode);
    InstallFixture missing(mode);
    App().fileCopyDir = "1\t0\t" + platform::Utf8ToSjis(missing.Path("nowhere")) + "\tC:\t";
    SetEditorText("Body\r\n");
    EXPECT_EQ(InstallDocument(0), 0);
    EXPECT_EQ(StatusText(), J("Memo.pdbを作成できませんでした。(ｺﾋﾟｰ先ﾌｫﾙﾀﾞがありません)"));

    // With TEMP, which the start-up makes for a missing copy folder, the
    // .pdb goes there, and the status names TEMP, not the missing folder.
    fs::create_directories(missing.Path("TEMP"));
    SetEditorText("Body\r\n");
    EXPECT_EQ(InstallDocument(0), 1);
    const std::string pdb = missing.Path("TEMP/Memo.pdb");
    ASSERT_TRUE(fs::exists(pdb));
    EXPECT_EQ(StatusText(), J("Memo.pdbを") + platform::Utf8ToSjis(missing.Path("TEMP")) + J("へｺﾋﾟｰしました。(") +
                                std::to_string(fs::file_size(pdb)) + "Bytes)");
  }
}

TEST(InstallDocument, FailedConversionReportsAndSetsNoFlag) {
  InstallFixture fx;
  // The Install folder's place is taken by a file: it cannot be made.
  testing_support::WriteFile(fx.palm.dir() + "/TaroU/Install", "x");
  SetEditorText("Body\r\n");
  testing_support::ScriptedDialogs dialogs;
  dialogs.ExpectMessage("Memo.pdbを作成できませんでした。");
  EXPECT_EQ(InstallDocument(0), 0);
  EXPECT_EQ(fx.palm.InstallFlag(3), -1);
  EXPECT_EQ(StatusText(), J("Memo.pdbを作成できませんでした。"));
}

// A .pdb that cannot be written is told as the program's other files are:
// which file, and the system's reason, under "Memo.pdbを作成できませんでした。";
// before, the writer's own English text stood there ("file write error 27",
// "problem opening files in:1 out:0"). The automatic run logs the same words.
TEST(InstallDocument, APdbThatCannotBeWrittenIsToldInTheProgramsWords) {
  // A text the .pdb cannot hold in fewer bytes: varied double-byte
  // characters, each stored escaped.
  std::string body;
  unsigned seed = 1;
  for (int i = 0; i < 2000; ++i) {
    seed = seed * 1103515245u + 12345u;
    body += static_cast<char>(0x89 + (seed >> 16) % 13);
    body += static_cast<char>(0x40 + (seed >> 8) % 63);
    if (i % 30 == 29) body += "\r\n";
  }
  body += "\r\n";
  struct Case {
    const char* what;
    bool full;  // the disk fills before the .pdb; else the Install folder's place is a file
    bool automatic;
    int error;
  };
  for (const Case& c : {Case{"a full disk", true, false, EFBIG}, Case{"no Install folder", false, false, ENOTDIR},
                        Case{"a full disk in an automatic run", true, true, EFBIG}}) {
    SCOPED_TRACE(c.what);
    InstallFixture fx;
    const std::string pdb = fx.PdbPath("Memo");
    if (c.full) fs::create_directories(fs::path(pdb).parent_path());
    else testing_support::WriteFile(fx.palm.dir() + "/TaroU/Install", "x");
    App().automaticRun = c.automatic;
    SetEditorText(body);
    const std::string detail =
        platform::Utf8ToSjis(pdb) + J("に書き込めません。") + platform::SystemErrorText(c.error) + J("。");
    testing_support::ScriptedDialogs dialogs;
    if (!c.automatic) dialogs.ExpectMessage("Memo.pdbを作成できませんでした。");
    {
      std::optional<testing_support::FileSizeLimit> full;
      if (c.full) full.emplace(body.size() + 200);
      EXPECT_EQ(InstallDocument(0), 0);
    }
    EXPECT_EQ(StatusText(), J("Memo.pdbを作成できませんでした。"));
    if (c.automatic) {
      EXPECT_EQ(ReadFile(fx.Path("ErrLog.txt")).rfind(J("Memo.pdbを作成できませんでした。\r\n") + detail + "\r\n", 0), 0u)
          << platform::SjisToUtf8(ReadFile(fx.Path("ErrLog.txt")));
    } else {
      ASSERT_EQ(dialogs.shown().size(), 1u);
      EXPECT_EQ(dialogs.shown()[0], "Memo.pdbを作成できませんでした。\n" + platform::SjisToUtf8(detail));
    }
    EXPECT_FALSE(fs::exists(pdb));
    EXPECT_TRUE(StandInDocListRows().empty());
  }
}

// A document rebuilt under the name of one still reserved, whose new .pdb
// cannot be written (its disk full): the reserved .pdb stays, and so does the
// stored text it was made from, which its row shows. The failed build wrote
// its own text over that one, so the row showed a text that was never
// installed, also after a restart.
// The reason the outputs give for a failed copy, page or wrapped copy is the
// one every file message gives: with no file descriptor left the program's
// own words, not the C library's English.
TEST(InstallDocument, AnOutputsReasonIsTheSharedText) {
  EXPECT_EQ(ErrnoReason(0), "");
  for (const int err : {EMFILE, ENFILE}) EXPECT_EQ(ErrnoReason(err), J("開いているファイルが多すぎます")) << err;
  EXPECT_EQ(ErrnoReason(ENOSPC), platform::SystemErrorText(ENOSPC));
}

TEST(InstallDocument, AFailedRebuildKeepsTheStoredTextOfTheReservedDocument) {
  InstallFixture fx;
  const std::string stored = fx.Path("TaroU/Memo.txt");
  // Kanji take more room in a .pdb than in the text: the limit below lets the
  // text be written and stops the .pdb.
  std::string body;
  unsigned seed = 7;
  for (int line = 0; line < 200; ++line) {
    for (int k = 0; k < 30; ++k) {
      seed = seed * 1103515245u + 12345u;
      body += static_cast<char>(0x89 + (seed >> 16) % 15);
      body += static_cast<char>(0x40 + (seed >> 8) % 0x3F);
    }
    body += "\r\n";
  }
  SetEditorText(body);
  ASSERT_EQ(InstallDocument(0), 1);
  const auto newText = fs::file_size(stored), newPdb = fs::file_size(fx.PdbPath("Memo"));
  ASSERT_GT(newPdb, newText + 64);

  SetEditorText("Old text\r\n");
  ASSERT_EQ(InstallDocument(0), 1);
  const std::string oldText = ReadFile(stored), oldPdb = ReadFile(fx.PdbPath("Memo"));
  const std::size_t rows = StandInDocListRows().size();

  SetEditorText(body);
  testing_support::ScriptedDialogs dialogs;
  dialogs.ExpectMessage("Memo.pdbを作成できませんでした。");
  {
    testing_support::FileSizeLimit limit(newText + (newPdb - newText) / 2);
    EXPECT_EQ(InstallDocument(0), 0);
  }
  EXPECT_TRUE(ReadFile(fx.PdbPath("Memo")) == oldPdb);
  EXPECT_TRUE(ReadFile(stored) == oldText);
  EXPECT_EQ(StandInDocListRows().size(), rows);
  for (const auto& entry : fs::directory_iterator(fx.Path("TaroU")))
    EXPECT_EQ(entry.path().filename(), "Memo.txt");
}

// The Palm mode chosen in "Palmﾃﾞﾊﾞｲｽの使用" of a session that started
// without Palm Desktop takes effect at the next start. A build before it has
// no user to install for: it says so, where the .pdb went into "USER/Install"
// of the current folder and was reported as installed to nobody.
TEST(InstallDocument, PalmModeChosenInASessionWithoutPalmDesktopMakesNoPdb) {
  InstallFixture fx("1");
  testing_support::ScriptedDialogs dialogs;
  dialogs.ExpectMessage("Palmﾃﾞﾊﾞｲｽへのｲﾝｽﾄｰﾙ機能を使用しますか", platform::IDYES);
  PalmDeviceChoice choice = LoadPalmDeviceChoice();
  choice.mode = 0;
  ASSERT_TRUE(StorePalmDeviceChoice(choice));
  // The program runs in its data folder.
  const fs::path before = fs::current_path();
  fs::current_path(fx.work.path());
  SetEditorText("Body\r\n");
  dialogs.ExpectMessage("Memo.pdbを作成できませんでした。\n設定の変更はFolivantを終了させて再起動後有効となります。");
  const int made = InstallDocument(0);
  fs::current_path(before);
  EXPECT_EQ(made, 0);
  EXPECT_EQ(StatusText(), J("Memo.pdbを作成できませんでした。"));
  EXPECT_FALSE(fs::exists(fx.Path("USER/Install")));
  EXPECT_TRUE(StandInDocListRows().empty());
  EXPECT_EQ(EditorText(), "Body\r\n");
  EXPECT_EQ(App().NotForPalm, "0");  // stored for the next start
}

// A start-up or timed patrol must not stop on a message box: its failed
// builds go to the status line and the error log instead.
TEST(InstallDocument, InAnAutomaticRunFailuresAreLoggedWithoutAMessage) {
  struct Case {
    const char* what;
    void (*spoil)(InstallFixture&);
    const char* message;
  };
  const Case cases[] = {
      {"the .pdb cannot be written",
       [](InstallFixture& fx) { testing_support::WriteFile(fx.palm.dir() + "/TaroU/Install", "x"); },
       "Memo.pdbを作成できませんでした。"},
      {"a bad number in the title", [](InstallFixture&) { App().SeikeiList[0] = MakeTitle("Memo", {{22, "abc"}}); },
       "'abc' は有効な整数値ではありません。"},
      {"the text cannot be stored",
       [](InstallFixture& fx) { fs::create_directories(fx.Path("TaroU/Memo.txt")); },
       "Memo.txtを保存できませんでした。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InstallFixture fx;
    c.spoil(fx);
    App().automaticRun = true;
    SetEditorText("Body\r\n");
    testing_support::ScriptedDialogs dialogs;  // nothing may be asked
    EXPECT_EQ(InstallDocument(0), 0);
    EXPECT_EQ(StatusText(), J(c.message));
    EXPECT_EQ(ReadFile(fx.Path("ErrLog.txt")).rfind(J(c.message), 0), 0u);
    EXPECT_EQ(fx.palm.InstallFlag(3), -1);
    EXPECT_TRUE(StandInDocListRows().empty());
  }
}

TEST(InstallDocument, DialogOutcomes) {
  struct Case {
    const char* what;
    void (InstallDialogModel::*button)();
    int result;
    bool txt, pdb, row;
  };
  const Case cases[] = {
      {"close", &InstallDialogModel::Button2Click, 0, false, false, false},
      {"format only", &InstallDialogModel::Button4Click, 0, true, false, false},
      {"install only", &InstallDialogModel::Button5Click, 1, true, true, true},
      {"run all", &InstallDialogModel::Button1Click, 1, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InstallFixture fx;
    App().useCmnLogProfile = true;  // the CMN profile gives the settings
    App().cmnLogProfile = App().SeikeiList[0];
    SetEditorText("Body\r\n");
    SetInstallDialogRunner([&](InstallDialogModel& m) { (m.*c.button)(); });
    EXPECT_EQ(InstallDocument(1), c.result);
    EXPECT_EQ(fs::exists(fx.Path("02F/Memo.txt")), c.txt);
    EXPECT_EQ(fs::exists(fx.Path("TaroU/Memo.txt")), c.txt);
    EXPECT_EQ(fs::exists(fx.PdbPath("Memo")), c.pdb);
    EXPECT_EQ(StandInDocListRows().size(), c.row ? 1u : 0u);
    EXPECT_FALSE(App().useNiftyLogProfile);
    EXPECT_FALSE(App().useCmnLogProfile);
    if (!c.txt) {
      EXPECT_EQ(EditorText(), "Body\r\n");
    }
    if (c.button == &InstallDialogModel::Button4Click) {
      EXPECT_EQ(StatusText(), J("整形を終了しました。"));
    }
  }
  // Closing the window without a command cancels as well.
  InstallFixture fx;
  SetEditorText("Body\r\n");
  SetInstallDialogRunner([](InstallDialogModel&) {});
  EXPECT_EQ(InstallDocument(1), 0);
  EXPECT_FALSE(fs::exists(fx.Path("02F/Memo.txt")));
}

TEST(InstallDocument, MailsAreCombinedThenBuiltAsOneDocument) {
  InstallFixture fx;
  AppState& a = App();
  a.MailOption = SetAnsiStrItem(a.MailOption, "1", '\t', 9);
  a.SeikeiList[0] = MakeTitle("Mail", {{13, "From:"}, {14, "3"}});
  SetEditorText("From: a\r\nhi\r\n");
  EXPECT_EQ(InstallDocument(3), 1);
  EXPECT_TRUE(fs::exists(fx.Path("02F/Mail.txt")));
  EXPECT_FALSE(fs::exists(fx.Path("TaroU/Mail.txt")));
  ASSERT_GE(a.combinedMailList.Count(), 4u);
  EXPECT_EQ(a.combinedMailList[0], std::string(30, '='));
  EXPECT_EQ(a.combinedMailList[1], "");
  EXPECT_EQ(a.combinedMailList[2], J("■Qu■") + "Mail");
  EXPECT_EQ(a.combinedMailList[3], "From: a");  // no header lines

  EXPECT_EQ(InstallDocument(6), 1);
  const std::string name = J("受信メール") + "0203_040506";
  const std::string pdb = ReadFile(fx.PdbPath(name));
  ASSERT_FALSE(pdb.empty());
  EXPECT_NE(DecodePdb(pdb).text.find("#!Quarn index "), std::string::npos);
}

// A rule length typed below zero in the settings makes no section rule of a
// combined mail (as the rule lines elsewhere): the mails are still combined.
TEST(InstallDocument, ANegativeRuleLengthStillCombinesMails) {
  InstallFixture fx;
  AppState& a = App();
  a.lineStrLength = -5;
  a.MailOption = SetAnsiStrItem(a.MailOption, "1", '\t', 9);
  a.SeikeiList[0] = MakeTitle("Mail", {{13, "From:"}, {14, "3"}});
  SetEditorText("From: a\r\nhi\r\n");
  EXPECT_EQ(InstallDocument(3), 1);
  ASSERT_GE(a.combinedMailList.Count(), 4u);
  EXPECT_EQ(a.combinedMailList[0], "");
  EXPECT_EQ(a.combinedMailList[2], J("■Qu■") + "Mail");
  EXPECT_EQ(InstallDocument(6), 1);
}

// A title that comes with a line end names the document on one header line,
// so the index still points at its headings: one given to the dialog's title
// box (a copied line pasted in), and one taken from the text by a pattern
// whose ".*" reaches the CR of its line.
TEST(InstallDocument, ATitleWithALineEndStaysOneHeaderLine) {
  struct Case {
    const char* title;    // the title's name (a pattern with field 50)
    const char* box;      // what the dialog's title box is given; nullptr: no dialog
    const char* heading;  // the header's first line
  };
  const Case cases[] = {
      {"Memo", "Heading\r\n", "Heading"},
      {"Memo", "Head\ting\n", "Heading"},
      {"Memo", "Heading", "Heading"},
      {"Title:.*", nullptr, "Title: Heading"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box ? c.box : c.title);
    InstallFixture fx;
    App().SeikeiList[0] = MakeTitle(c.title, {{8, "0"}, {21, "KW"}, {23, "10"}, {26, "0"}, {50, c.box ? "0" : "1"}});
    SetEditorText(std::string(c.box ? "intro" : "Title: Heading") + "\r\nKW one\r\nbody\r\n");
    if (c.box)
      SetInstallDialogRunner([&c](InstallDialogModel& m) {
        m.s.titleText = c.box;
        m.Button1Click();
      });
    ASSERT_EQ(InstallDocument(c.box ? 1 : 0), 1);
    EXPECT_EQ(App().currentTitle, c.heading);
    platform::StringList lines;
    lines.SetText(ReadFile(fx.Path("TaroU/" + platform::DiskFileName(DocumentFileName(c.heading), ".txt"))));
    const std::vector<QuarnIndexEntry> entries = ParseQuarnIndex(lines);
    ASSERT_EQ(entries.size(), 2u);
    ASSERT_EQ(lines.Count(), 10u);
    EXPECT_EQ(lines[3], c.heading);
    EXPECT_EQ(lines[4], "2011/02/03 04:05 by Folivant");
    EXPECT_EQ(lines[entries[0].line - 1], c.heading);
    EXPECT_EQ(lines[entries[1].line - 1], "KW one");
  }
}

// A title taken from a byte column of a line: a column that falls on the
// second byte of a double-byte character names the document from the next
// character, never from half of one (件名 is 0x8C 0x8F 0x96 0xBC).
TEST(InstallDocument, ATitleColumnInsideACharacterStartsAfterIt) {
  const struct {
    const char* column;
    std::string title;
  } cases[] = {{"3", J("名：本日")}, {"4", J("：本日")}, {"2", J("名：本日")}, {"11", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column);
    InstallFixture fx;
    App().SeikeiList[0] = MakeTitle("Memo", {{8, "0"}, {26, "2"}, {47, "1"}, {48, "2"}, {49, c.column}});
    SetEditorText("intro\r\n" + J("件名：本日") + "\r\nbody\r\n");
    InstallDocument(0);
    EXPECT_EQ(App().currentTitle, c.title);
  }
}

// A title taken from a line keeps every character of it: 餃 and 泄 are
// changed (to 0x14 0x14) only in the database name inside the .pdb, which
// the handheld shows.
TEST(InstallDocument, ATitleFromALineKeepsEveryCharacter) {
  InstallFixture fx;
  App().SeikeiList[0] = MakeTitle("Memo", {{8, "0"}, {26, "2"}, {47, "1"}, {48, "1"}, {49, "1"}});
  const std::string title = J("餃子と泄の話");
  SetEditorText(title + "\r\nbody\r\n");
  InstallDialogModel dlg;
  dlg.PrepareInstallDialog();
  EXPECT_EQ(dlg.s.titleText, title);
  ASSERT_EQ(InstallDocument(0), 1);
  EXPECT_EQ(App().currentTitle, title);
  const std::string txt = ReadFile(fx.Path(platform::JoinPath("TaroU", platform::DiskFileName(title, ".txt"))));
  EXPECT_EQ(txt.substr(0, txt.find("\r\n")), title);
  const std::string pdb = ReadFile(fx.PdbPath(title));
  ASSERT_FALSE(pdb.empty());
  EXPECT_EQ(DecodePdb(pdb).name, "\x14\x14" + J("子と") + "\x14\x14" + J("の話"));
}

TEST(InstallDocument, EmptyCombinedMailChangesNothing) {
  InstallFixture fx;
  SetEditorText("keep\r\n");
  EXPECT_EQ(InstallDocument(6), 0);
  EXPECT_EQ(EditorText(), "keep\r\n");
  EXPECT_TRUE(fs::is_empty(fx.Path("02F")));
}

TEST(InstallDocument, ABadNumberInTheTitleCancelsTheBuild) {
  InstallFixture fx;
  App().SeikeiList[0] = MakeTitle("Memo", {{22, "abc"}});
  SetEditorText("Body\r\n");
  testing_support::ScriptedDialogs dialogs;
  dialogs.ExpectMessage("'abc' は有効な整数値ではありません。");
  ::Run().nextDocFileTitle = "Report";  // a file's quick install names its document
  EXPECT_EQ(InstallDocument(0), 0);
  EXPECT_TRUE(fs::is_empty(fx.Path("02F")));
  EXPECT_TRUE(StandInDocListRows().empty());
  // The name of the failed build is not taken by the next one.
  App().SeikeiList[0] = MakeTitle("Memo", {{8, "0"}});
  SetEditorText("Other\r\n");
  EXPECT_EQ(InstallDocument(0), 1);
  EXPECT_EQ(App().docNameList.Lines(), std::vector<std::string>{"Memo"});
}

TEST(InstallDocument, NamesThatWouldNameAFolderBecomeNoTitle) {
  EXPECT_EQ(DocumentFileName(""), "NoTitle");
  EXPECT_EQ(DocumentFileName(".."), "NoTitle");
  EXPECT_EQ(DocumentFileName("."), "NoTitle");
  InstallFixture fx;
  App().SeikeiList[0] = MakeTitle("..");
  SetEditorText("Body\r\n");
  EXPECT_EQ(InstallDocument(0), 1);
  EXPECT_TRUE(fs::exists(fx.PdbPath("NoTitle")));
  const std::string txt = ReadFile(fx.Path("TaroU/NoTitle.txt"));
  EXPECT_EQ(txt.substr(0, txt.find("\r\n")), "NoTitle") << "the header names the document as its file does";
}

TEST(InstallDocument, TitleLineAndDateStamp) {
  InstallFixture fx;
  App().SeikeiList[0] = MakeTitle("Memo", {{8, "2"}, {47, "1"}, {48, "2"}, {49, "5"}});
  SetEditorText("first\r\nabcdNAME here\r\n");
  EXPECT_EQ(InstallDocument(0), 1);
  EXPECT_TRUE(fs::exists(fx.PdbPath("0203_040506NAMEhere")));
  // A patrol build keeps its title.
  ResetViewHooks();
  ::Run().patrolTitleIdx = 0;
  ::Run().patrolTitleName = "Patrol";
  SetEditorText("first\r\nabcdNAME here\r\n");
  EXPECT_EQ(InstallDocument(4), 1);
  EXPECT_TRUE(fs::exists(fx.PdbPath("0203_040506Patrol")));
  EXPECT_FALSE(fs::exists(fx.Path("02F/0203_040506Patrol.txt")));
}

// A document made as the day ends: its name and its header carry the same
// moment, whatever time the build takes between the two.
TEST(InstallDocument, TheDateStampAndTheHeaderTimeAreOneMoment) {
  InstallFixture fx;
  TDateTime now = platform::EncodeDate(2026, 12, 31) + platform::EncodeTime(23, 59, 0);
  platform::SetClock([&] {
    const TDateTime t = now;
    now += 1.0 / 1440;  // every reading a minute later
    return t;
  });
  App().SeikeiList[0] = MakeTitle("Memo", {{8, "1"}, {58, "yyyymmddhhnn"}});
  SetEditorText("Body\r\n");
  ASSERT_EQ(InstallDocument(0), 1);
  ASSERT_EQ(StandInDocListRows().size(), 1u);
  const std::string name = StandInDocListRows()[0].name;
  const std::string txt = ReadFile(fx.Path("TaroU/" + name + ".txt"));
  std::string header = txt.substr(txt.find("\r\n") + 2, 16);  // "yyyy/mm/dd hh:nn"
  std::erase_if(header, [](char c) { return c == '/' || c == ' ' || c == ':'; });
  EXPECT_EQ(name, "Memo" + header);
}

// A date stamp format typed by the user. A Japanese character whose second
// byte is a letter of the format ('y' in 【, 'h' in ド, 'n' in ハ) stays
// whole, and the letters after it are read as the format's.
TEST(InstallDocument, DateStampFormatsAsTyped) {
  struct Case {
    const char* format;
    const char* stamp;
  } cases[] = {
      {"【yyyymmdd】", "【20110203】"},
      {"ドhhハnn", "ド04ハ05"},
      {"yyyy年mm月dd日", "2011年02月03日"},
      // "mm" right after the hour is the minute, with or without a mark between.
      {"mmddhhmm", "02030405"},
      {"hh-mm", "04-05"},
      {"hh時mm分", "04時05分"},
      {"hhmm", "0405"},
      {"yyyymmdd_hhmm", "20110203_0405"},
      {"hh-dd mm", "04-0302"},  // the day stands between: the month
  };
  for (const Case& c : cases) {
    InstallFixture fx;
    App().SeikeiList[0] = MakeTitle("Memo", {{8, "1"}, {58, J(c.format)}});
    SetEditorText("Body\r\n");
    EXPECT_EQ(InstallDocument(0), 1) << c.format;
    EXPECT_TRUE(fs::exists(fx.PdbPath("Memo" + J(c.stamp)))) << c.format;
  }
}

// Two builds of one name within a second (a paste installed twice in a row, a
// quick install beside a log import) would carry one date stamp: the second
// waits until the stamp has moved on, and both documents stay. A stamp
// without seconds, another name or a mail for the combined document does not
// wait.
TEST(InstallDocument, TwoBuildsOfOneNameWithinASecondKeepBothDocuments) {
  struct Case {
    const char* what;
    std::string pos, format, other;
    int mode;
    std::vector<std::string> names;
    std::size_t waits;
  };
  const std::vector<Case> cases = {
      {"seconds after the title", "1", "", "", 0, {"Memo0203_040506", "Memo0203_040507"}, 1},
      {"seconds before the title", "2", "hhnnss", "", 0, {"040506Memo", "040507Memo"}, 1},
      {"a mail's own document", "1", "", "", 3, {"Memo0203_040506", "Memo0203_040507"}, 1},
      {"no seconds in the stamp", "1", "hhnn", "", 0, {"Memo0405", "Memo0405"}, 0},
      {"another name", "1", "", "Other", 0, {"Memo0203_040506", "Other0203_040506"}, 0},
  };
  for (const Case& c : cases) {
    InstallFixture fx;
    TDateTime now = platform::EncodeDate(2011, 2, 3) + platform::EncodeTime(4, 5, 6, 300);
    platform::SetClock([&] { return now; });
    std::vector<double> waits;
    FileHooks().Wait = [&](double s) {
      waits.push_back(s);
      now += s / 86400.0;
    };
    App().SeikeiList[0] = MakeTitle("Memo", {{8, c.pos}, {58, c.format}});
    App().MailOption = "1\t1\t1\t0\t1\t0\t24\t1\t0\t0\t";  // each mail a document of its own
    std::vector<std::string> texts = {"First\r\n", "Second\r\n"};
    for (std::size_t i = 0; i < 2; ++i) {
      if (i == 1 && !c.other.empty()) ::Run().nextDocTitle = c.other;
      SetEditorText(texts[i]);
      EXPECT_EQ(InstallDocument(c.mode), 1) << c.what;
    }
    FileHooks().Wait = nullptr;
    EXPECT_EQ(waits.size(), c.waits) << c.what;
    for (double w : waits) EXPECT_LE(w, 1.01) << c.what;
    ASSERT_EQ(StandInDocListRows().size(), 2u) << c.what;
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(StandInDocListRows()[i].name, c.names[i]) << c.what;
      const std::string txt = ReadFile(fx.Path("TaroU/" + c.names[i] + ".txt"));
      if (c.names[0] != c.names[1]) {
        EXPECT_NE(txt.find(texts[i].substr(0, 5)), std::string::npos) << c.what << ": " << c.names[i];
      }
    }
  }
}

TEST(InstallDocument, OutputWritersAreCalledForTheirOptions) {
  InstallFixture fx;
  testing_support::TempDir html;
  App().fileCopyDir = "0\t0\tC:\tC:\t1\t" + platform::Utf8ToSjis(html.path()) + "\t";
  std::string called;
  Outputs().WriteHtmlDocument = [&](const std::string& txt, const std::string& out, const std::string& title) {
    called = out + "|" + title;
  };
  SetEditorText("Body\r\n");
  EXPECT_EQ(InstallDocument(0), 1);
  EXPECT_EQ(called, html.file("Memo.html") + "|Memo");
}

// A long Japanese title (within the 255-byte limit in Shift_JIS, past it in
// UTF-8) with the date stamp still gives its text and .pdb; so does a much
// longer one, under a cut name.
TEST(InstallDocument, LongJapaneseNamesAreStoredAndConverted) {
  for (int chars : {90, 300}) {
    SCOPED_TRACE(chars);
    InstallFixture fx("2");
    testing_support::TempDir copies;
    App().fileCopyDir = "1\t0\t" + platform::Utf8ToSjis(copies.path()) + "\tC:\t";
    std::string title;
    for (int i = 0; i < chars; ++i) title += J(i % 2 ? "文" : "書");
    App().SeikeiList[0] = MakeTitle(title, {{2, "1"}, {3, "1"}, {6, "1"}, {8, "0"}});
    App().currentTitle = title;
    SetEditorText(J("本文です\r\n"));
    testing_support::ScriptedDialogs dialogs;  // no message expected
    EXPECT_EQ(InstallDocument(0), 1) << platform::SjisToUtf8(StatusText());
    ASSERT_EQ(App().docNameList.Count(), 1u);
    const std::string F = App().docNameList[0];
    const std::string txt = ReadFile(fx.Path("USER/" + platform::DiskFileName(F, ".txt")));
    EXPECT_NE(txt.find(J("本文です")), std::string::npos);
    const std::string pdb = ReadFile(copies.file(platform::DiskFileName(F, ".pdb")));
    ASSERT_FALSE(pdb.empty());
    EXPECT_EQ(DecodePdb(pdb).text, NoCr(txt));
    EXPECT_TRUE(fs::exists(fx.Path("02F/" + platform::DiskFileName(F, ".txt"))));
  }
}

// A title of 200 double-byte characters is past the longest name: its date
// stamp stays at the end of the name, cut from the title, so that the
// documents of two moments keep two names and neither replaces the other.
TEST(InstallDocument, ALongTitleKeepsItsDateStampInTheName) {
  InstallFixture fx;
  std::string title;
  for (int i = 0; i < 200; ++i) title += J(i % 2 ? "ソ" : "表");  // trail bytes '\'
  App().SeikeiList[0] = MakeTitle(title, {{8, "1"}, {58, "mmdd_hhnnss"}});
  TDateTime now = platform::EncodeDate(2011, 2, 3) + platform::EncodeTime(4, 5, 6);
  platform::SetClock([&] { return now; });
  for (const char* stamp : {"0203_040506", "0203_040507"}) {
    App().currentTitle = title;
    SetEditorText(std::string("Body ") + stamp + "\r\n");
    testing_support::ScriptedDialogs dialogs;  // no message expected
    ASSERT_EQ(InstallDocument(0), 1) << platform::SjisToUtf8(StatusText());
    const std::string name = App().docNameList[App().docNameList.Count() - 1];
    EXPECT_LE(name.size(), 255u);
    EXPECT_TRUE(name.ends_with(stamp)) << platform::SjisToUtf8(name);
    EXPECT_EQ(name.substr(0, name.size() - 11), platform::SjisHead(title, 255 - 11));
    now += 1.0 / 86400;
  }
  ASSERT_EQ(App().docNameList.Count(), 2u);
  for (const char* stamp : {"0203_040506", "0203_040507"}) {
    const std::string name = std::string(platform::SjisHead(title, 244)) + stamp;
    EXPECT_TRUE(fs::exists(fx.PdbPath(name))) << stamp;
    EXPECT_NE(ReadFile(fx.Path("TaroU/" + platform::DiskFileName(name, ".txt"))).find(std::string("Body ") + stamp),
              std::string::npos)
        << stamp;
  }
  EXPECT_EQ(StampedDocumentFileName("Memo", "0203"), "Memo0203") << "a name that fits is as before";
}

// A document name that begins with "." (a mail subject ".bashrc") gives
// files that a file manager shows, and the document list finds them by the
// same name.
TEST(InstallDocument, ANameBeginningWithADotGivesVisibleFiles) {
  InstallFixture fx("2");
  testing_support::TempDir copies;
  const std::string folder = platform::Utf8ToSjis(copies.path());
  App().fileCopyDir = "1\t1\t" + folder + "\t" + folder + "\t";
  App().SeikeiList[0] = MakeTitle(".bashrc", {{2, "1"}, {3, "1"}, {6, "1"}, {8, "0"}});
  App().currentTitle = ".bashrc";
  SetEditorText("Body\r\n");
  EXPECT_EQ(InstallDocument(0), 1);
  EXPECT_TRUE(fs::exists(copies.file("_bashrc.pdb")));
  EXPECT_TRUE(fs::exists(copies.file("_bashrc.txt")));
  EXPECT_TRUE(fs::exists(fx.Path("USER/_bashrc.txt")));
  EXPECT_TRUE(fs::exists(fx.Path("02F/_bashrc.txt")));
  for (const std::string& dir : {copies.path(), fx.Path("USER"), fx.Path("02F")})
    for (const auto& entry : fs::directory_iterator(dir))
      EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
  ASSERT_EQ(App().docNameList.Count(), 1u);
  ScanPdbOutputs();
  EXPECT_TRUE(ListHasDocFile(App().pdbFileList.Lines(), App().docNameList[0], ".pdb"));
}

// A formatted text that cannot be stored (a full or read-only disk) makes no
// document in any mode: it is said, the editor keeps what it held and no row
// is listed for a file that is not there.
TEST(InstallDocument, ATextThatCannotBeStoredIsReportedAndListsNothing) {
  for (const char* mode : {"0", "1", "2"}) {
    SCOPED_TRACE(mode);
    InstallFixture fx(mode);
    const std::string txt = fx.Path(App().currentUserDir + "/Memo.txt");
    fs::create_directories(txt);  // a folder takes the text's place
    // The Install folder there already: the .pdb is begun beside the text.
    fs::create_directories(fs::path(fx.PdbPath("Memo")).parent_path());
    SetEditorText("Body\r\n");
    testing_support::ScriptedDialogs dialogs;
    dialogs.ExpectMessage("Memo.txtを保存できませんでした。");
    EXPECT_EQ(InstallDocument(0), 0);
    EXPECT_EQ(StatusText(), J("Memo.txtを保存できませんでした。"));
    EXPECT_EQ(EditorText(), "Body\r\n");
    EXPECT_TRUE(StandInDocListRows().empty());
    EXPECT_TRUE(App().docNameList.Empty());
    EXPECT_FALSE(fs::exists(fx.PdbPath("Memo")));
    // Nor is a file of the .pdb, begun while the text was written, left beside it.
    for (const auto& entry : fs::directory_iterator(fs::path(fx.PdbPath("Memo")).parent_path()))
      EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
  }
}

// The text copy of a document whose text cannot be stored keeps the text of
// the document made before under that name: written first, it took the new
// text, and without a Palm device (where the list is read from the copies)
// the build said to have failed came back as a listed document.
TEST(InstallDocument, ATextThatCannotBeStoredLeavesTheTextCopyAsItWas) {
  for (const char* mode : {"0", "1", "2"}) {
    SCOPED_TRACE(mode);
    InstallFixture fx(mode);
    testing_support::TempDir copies;
    App().fileCopyDir = "0\t1\tC:\t" + platform::Utf8ToSjis(copies.path()) + "\t";
    testing_support::WriteFile(copies.file("Memo.txt"), "Old\r\n");
    fs::create_directories(fx.Path(App().currentUserDir + "/Memo.txt"));  // a folder takes the text's place
    SetEditorText("Body\r\n");
    testing_support::ScriptedDialogs dialogs;
    dialogs.ExpectMessage("Memo.txtを保存できませんでした。");
    EXPECT_EQ(InstallDocument(0), 0);
    EXPECT_EQ(ReadFile(copies.file("Memo.txt")), "Old\r\n");
    EXPECT_TRUE(StandInDocListRows().empty());
  }
}

// A document whose .pdb cannot be written (its folder full or read-only) is
// not made: its text copy and the other outputs are not made either. The
// copy of a first build stayed in the copy folder, where a list read from
// the copies showed the failed build as a document, and the outputs were
// made again from the text, the JPEG page folder emptied first.
TEST(InstallDocument, ADocumentWhosePdbCannotBeWrittenMakesNoOutputs) {
  for (const char* mode : {"1", "2"}) {
    for (const bool rebuild : {false, true}) {
      SCOPED_TRACE(std::string(mode) + (rebuild ? " rebuild" : " first build"));
      InstallFixture fx(mode);
      testing_support::TempDir pdbs, copies, pages;
      fs::create_directories(pdbs.file("Memo.pdb"));  // a folder takes the .pdb's place
      App().fileCopyDir = "1\t1\t" + platform::Utf8ToSjis(pdbs.path()) + "\t" + platform::Utf8ToSjis(copies.path()) +
                          "\t1\t" + platform::Utf8ToSjis(pages.path()) + "\t";
      int outputs = 0;
      Outputs().WriteHtmlDocument = [&](const std::string&, const std::string&, const std::string&) { ++outputs; };
      if (rebuild) testing_support::WriteFile(copies.file("Memo.txt"), "Old\r\n");
      SetEditorText("Body\r\n");
      testing_support::ScriptedDialogs dialogs;
      dialogs.ExpectMessage("Memo.pdbを作成できませんでした。");
      EXPECT_EQ(InstallDocument(0), 0);
      EXPECT_EQ(outputs, 0);
      if (rebuild) {
        EXPECT_EQ(ReadFile(copies.file("Memo.txt")), "Old\r\n");
      } else {
        EXPECT_FALSE(fs::exists(copies.file("Memo.txt")));
      }
      EXPECT_EQ(std::distance(fs::directory_iterator(copies.path()), fs::directory_iterator()), rebuild ? 1 : 0);
      EXPECT_TRUE(StandInDocListRows().empty());
    }
  }
}

// The text copy is written once: the storing step writes it, and the copy
// output finds it there whole. Written a second time, it cost another write
// of the whole text, and on a disk that had filled up meanwhile that write
// failed and told a copy that was there, whole and current, as not made.
TEST(InstallDocument, TheTextCopyIsWrittenOnceAndAFullDiskAfterItIsNoFailure) {
  InstallFixture fx("2");
  testing_support::TempDir pdbs, copies;
  App().fileCopyDir = "1\t1\t" + platform::Utf8ToSjis(pdbs.path()) + "\t" + platform::Utf8ToSjis(copies.path()) + "\t";
  testing_support::WriteFile(copies.file("Memo.txt"), "Old\r\n");
  std::string body;
  for (int i = 0; i < 200; ++i) body += "Line " + std::to_string(i) + "\r\n";
  SetEditorText(body);
  // Once the .pdb is made, no file may grow past a few bytes.
  std::string copyBefore;
  std::optional<testing_support::FileSizeLimit> full;
  SetStatusSink([&](const std::string& text) {
    if (text != J("コンバート処理中・・・・")) return;
    copyBefore = platform::FileIdentity(copies.file("Memo.txt"));
    full.emplace(16);
  });
  testing_support::ScriptedDialogs dialogs;  // no message expected
  EXPECT_EQ(InstallDocument(0), 1);
  full.reset();
  SetStatusSink({});
  const std::string pdb = pdbs.file("Memo.pdb");
  ASSERT_TRUE(fs::exists(pdb));
  EXPECT_EQ(StatusText(), J("Memo.pdbを") + platform::Utf8ToSjis(pdbs.path()) + J("へｺﾋﾟｰしました。(") +
                              std::to_string(fs::file_size(pdb)) + "Bytes)");
  EXPECT_FALSE(fs::exists(fx.Path("ErrLog.txt")));
  EXPECT_EQ(ReadFile(copies.file("Memo.txt")), ReadFile(fx.Path("USER/Memo.txt")));
  EXPECT_FALSE(copyBefore.empty());
  EXPECT_EQ(platform::FileIdentity(copies.file("Memo.txt")), copyBefore);
  EXPECT_EQ(std::distance(fs::directory_iterator(copies.path()), fs::directory_iterator()), 1);
  ASSERT_EQ(StandInDocListRows().size(), 1u);
  EXPECT_EQ(StandInDocListRows()[0].subImage, 2);
}

// "ｲﾝｽﾄｰﾙのみ" converts a title marked not to be installed in that one
// build: when the build fails, the next build of the title still respects
// the mark and only lists its document.
TEST(InstallDocument, AFailedInstallOnlyLeavesTheNextBuildRespectingTheMark) {
  InstallFixture fx;
  App().SeikeiList[0] = MakeTitle("Memo", {{8, "0"}, {29, "1"}});
  const std::string txt = fx.Path("TaroU/Memo.txt");
  fs::create_directories(txt);  // a folder takes the text's place
  SetEditorText("Body\r\n");
  {
    testing_support::ScriptedDialogs dialogs;
    dialogs.ExpectMessage("Memo.txtを保存できませんでした。");
    SetInstallDialogRunner([](InstallDialogModel& m) { m.Button5Click(); });
    EXPECT_EQ(InstallDocument(1), 0);
  }
  fs::remove(txt);
  SetInstallDialogRunner({});
  SetEditorText("Body\r\n");
  EXPECT_EQ(InstallDocument(0), 0);
  EXPECT_TRUE(fs::exists(txt));
  EXPECT_FALSE(fs::exists(fx.PdbPath("Memo")));
  ASSERT_EQ(StandInDocListRows().size(), 1u);
  EXPECT_EQ(StandInDocListRows()[0].image, -1);
}

// A build whose .pdb cannot be written keeps what the editor held and lists nothing.
TEST(InstallDocument, AFailedBuildKeepsTheEditorTextAndAddsNoRow) {
  InstallFixture fx;
  testing_support::WriteFile(fx.palm.dir() + "/TaroU/Install", "x");
  SetEditorText("Body\r\n");
  testing_support::ScriptedDialogs dialogs;
  dialogs.ExpectMessage("Memo.pdbを作成できませんでした。");
  EXPECT_EQ(InstallDocument(0), 0);
  EXPECT_EQ(EditorText(), "Body\r\n");
  EXPECT_TRUE(StandInDocListRows().empty());
  EXPECT_TRUE(App().docNameList.Empty());
}

// A patrol document with link sections: the head lines, the index block and
// the half-width kana of the head, of the headings and of the text, for texts
// the editor keeps as they are and ones it changes, with and without the
// steps that read the head with the text (special characters, joined lines).
TEST(InstallDocument, APatrolDocumentWithSectionsHasItsHeadIndexAndKanaAsBefore) {
  struct Case {
    std::string title;
    std::vector<std::pair<int, std::string>> fields;
    std::string body, stored;
  };
  const std::string marker = J("■Qu■");
  const std::string body = "http://h/\r\n\r\nmain  \r\n=====\r\n" + marker + "one\r\nhttp://h/1\r\n\r\ntext\r\n\r\n\r\n\r\n" +
                           "=====\r\n" + marker + "two\r\nhttp://h/2\r\n\r\n";
  const std::string kana = J("■Qu■ｶﾅ見出し\r\nﾃｷｽﾄ  \r\n");
  const std::vector<Case> cases = {
      {"P", {}, body,
       J("#!Quarn index 3\r\n5:P\r\n12:one\r\n18:two\r\nP\r\n2011/02/03 04:05 by Folivant\r\n───\r\nhttp://h/\r\n\r\nmain\r\n=====\r\none\r\nhttp://h/1\r\n\r\ntext\r\n\r\n=====\r\ntwo\r\nhttp://h/2\r\n\r\n")},
      {"P", {}, body + kana,
       J("#!Quarn index 4\r\n6:P\r\n13:one\r\n19:two\r\n22:カナ見出し\r\nP\r\n2011/02/03 04:05 by Folivant\r\n───\r\nhttp://h/\r\n\r\nmain\r\n=====\r\none\r\nhttp://h/1\r\n\r\ntext\r\n\r\n=====\r\ntwo\r\nhttp://h/2\r\n\r\nカナ見出し\r\nテキスト\r\n\r\n")},
      {J("ﾀｲﾄﾙ"), {}, body,
       J("#!Quarn index 3\r\n5:ﾀｲﾄﾙ\r\n12:one\r\n18:two\r\nタイトル\r\n2011/02/03 04:05 by Folivant\r\n───\r\nhttp://h/\r\n\r\nmain\r\n=====\r\none\r\nhttp://h/1\r\n\r\ntext\r\n\r\n=====\r\ntwo\r\nhttp://h/2\r\n\r\n")},
      {J("ﾀｲﾄﾙ"), {}, body + kana,
       J("#!Quarn index 4\r\n6:ﾀｲﾄﾙ\r\n13:one\r\n19:two\r\n22:カナ見出し\r\nタイトル\r\n2011/02/03 04:05 by Folivant\r\n───\r\nhttp://h/\r\n\r\nmain\r\n=====\r\none\r\nhttp://h/1\r\n\r\ntext\r\n\r\n=====\r\ntwo\r\nhttp://h/2\r\n\r\nカナ見出し\r\nテキスト\r\n\r\n")},
      {J("ﾀｲﾄﾙ"), {}, body + "\x80x\r\n",
       J("#!Quarn index 3\r\n5:ﾀｲﾄﾙ\r\n12:one\r\n18:two\r\nタイトル\r\n2011/02/03 04:05 by Folivant\r\n───\r\nhttp://h/\r\n\r\nmain\r\n=====\r\none\r\nhttp://h/1\r\n\r\ntext\r\n\r\n=====\r\ntwo\r\nhttp://h/2\r\n\r\n?x\r\n\r\n")},
      {"P", {}, body + "\x80x\r\n" + kana,
       J("#!Quarn index 4\r\n6:P\r\n13:one\r\n19:two\r\n23:カナ見出し\r\nP\r\n2011/02/03 04:05 by Folivant\r\n───\r\nhttp://h/\r\n\r\nmain\r\n=====\r\none\r\nhttp://h/1\r\n\r\ntext\r\n\r\n=====\r\ntwo\r\nhttp://h/2\r\n\r\n?x\r\nカナ見出し\r\nテキスト\r\n\r\n")},
      {J("ﾀｲﾄﾙ"), {{18, "1"}}, body + kana + J("全角ＡＢＣ\r\n"),
       J("#!Quarn index 4\r\n6:ﾀｲﾄﾙ\r\n13:one\r\n19:two\r\n22:ｶﾅ見出し\r\nﾀｲﾄﾙ\r\n2011/02/03 04:05 by Folivant\r\n───\r\nhttp://h/\r\n\r\nmain\r\n=====\r\none\r\nhttp://h/1\r\n\r\ntext\r\n\r\n=====\r\ntwo\r\nhttp://h/2\r\n\r\nｶﾅ見出し\r\nﾃｷｽﾄ\r\n全角ABC\r\n\r\n")},
      {"P", {{19, "1"}, {20, "2"}}, body + "a\tb\r\n" + kana,
       J("#!Quarn index 4\r\n6:P\r\n13:one\r\n19:two\r\n23:カナ見出し\r\nP\r\n2011/02/03 04:05 by Folivant\r\n───\r\nhttp://h/\r\n\r\nmain\r\n=====\r\none\r\nhttp://h/1\r\n\r\ntext\r\n\r\n=====\r\ntwo\r\nhttp://h/2\r\n\r\na  b\r\nカナ見出し\r\nテキスト\r\n\r\n")},
      {J("ﾀｲﾄﾙ"), {{2, "1"}}, body + kana,
       J("#!Quarn index 2\r\n4:ﾀｲﾄﾙ\r\n17:カナ見出しテキスト\r\nタイトル\r\n2011/02/03 04:05 by Folivant\r\n───\r\nhttp://h/\r\n\r\nmain=====■Qu■one\r\nhttp://h/1\r\n\r\ntext\r\n\r\n=====■Qu■two\r\nhttp://h/2\r\n\r\nカナ見出しテキスト\r\n\r\n")},
      {J("ﾀｲﾄﾙ"), {{25, "1"}}, body + kana,
       J("#!Quarn index 4\r\n6:ﾀｲﾄﾙ\r\n10:one\r\n16:two\r\n19:カナ見出し\r\nhttp://h/\r\n\r\nmain\r\n=====\r\none\r\nhttp://h/1\r\n\r\ntext\r\n\r\n=====\r\ntwo\r\nhttp://h/2\r\n\r\nカナ見出し\r\nテキスト\r\n\r\n")},
      {J("■Qu■ﾀｲﾄﾙ"), {}, body + kana,
       J("#!Quarn index 4\r\n6:タイトル\r\n13:one\r\n19:two\r\n22:カナ見出し\r\nタイトル\r\n2011/02/03 04:05 by Folivant\r\n───\r\nhttp://h/\r\n\r\nmain\r\n=====\r\none\r\nhttp://h/1\r\n\r\ntext\r\n\r\n=====\r\ntwo\r\nhttp://h/2\r\n\r\nカナ見出し\r\nテキスト\r\n\r\n")},
      // Characters the editor changes: in the title (the head and the index
      // block), in a heading.
      {"P\x80Q", {}, body,
       J("#!Quarn index 3\r\n5:P?Q\r\n12:one\r\n18:two\r\nP?Q\r\n2011/02/03 04:05 by Folivant\r\n───\r\nhttp://h/\r\n\r\nmain\r\n=====\r\none\r\nhttp://h/1\r\n\r\ntext\r\n\r\n=====\r\ntwo\r\nhttp://h/2\r\n\r\n")},
      {"P", {}, body + "a\x81\x40\r\n" + marker + "\x80\r\n",
       J("#!Quarn index 4\r\n6:P\r\n13:one\r\n19:two\r\n23:?\r\nP\r\n2011/02/03 04:05 by Folivant\r\n───\r\nhttp://h/\r\n\r\nmain\r\n=====\r\none\r\nhttp://h/1\r\n\r\ntext\r\n\r\n=====\r\ntwo\r\nhttp://h/2\r\n\r\na\r\n?\r\n\r\n")},
  };
  for (const Case& c : cases) {
    InstallFixture fx;
    std::string record = MakeTitle(c.title);
    for (const auto& [n, v] : c.fields) record = SetAnsiStrItem(record, v, '\t', n);
    App().SeikeiList[0] = record;
    ::Run().patrolTitleIdx = 0;
    ::Run().patrolTitleName = c.title;
    ::Run().hasLinkPageSections = true;
    SetEditorText(c.body);
    ASSERT_EQ(InstallDocument(4), 1) << platform::SjisToUtf8(c.body);
    const std::string stored = ReadFile(fx.Path("TaroU/" + platform::DiskFileName(c.title, ".txt")));
    EXPECT_EQ(stored, c.stored) << platform::SjisToUtf8(c.body) << "\n" << platform::SjisToUtf8(stored);
  }
}

// A patrol document whose lines are joined, lose their leading blanks or
// have their rule lines shortened is, after those steps, in the editor's own
// form when its text was: the editor holds it as it is stored, byte for
// byte, without a walk through it for its form. Rule lines whose mark pairs
// lie across characters (a byte and the first byte of a double-byte
// character) keep their characters whole; characters the editor changes and
// half-width kana stay out of the shortcut.
TEST(InstallDocument, JoinedAndShortenedPatrolDocumentsAreTheirOwnEditorForm) {
  const std::string marker = J("■Qu■");
  const std::string sections = "http://h/\r\n\r\n=====\r\n" + marker + "one\r\nhttp://h/1\r\n\r\n";
  std::string straddling = "x";  // 'A' and the first byte of a double-byte character, repeated
  for (int i = 0; i < 30; ++i) straddling += "A\x83";
  straddling += "A end";
  const std::vector<std::string> bodies = {
      J("  全角の行が\r\nつながる\r\n　　字下げ\r\n\r\n次の段落\r\n"),
      J("前") + std::string(60, '=') + J("後\r\nrule ") + J(std::string(40, '-').c_str()) + "\r\n",
      J("罫線━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━終わり\r\n"),
      straddling + "\r\n" + straddling + "\r\n",
      J("ｶﾅの行\r\n  つづき\r\n"),
      "P\x80Q\r\n  R\r\n",
  };
  // The title heads the document: one the editor changes, one with kana.
  for (const std::string& title : {std::string("P"), std::string("P\x80Q"), J("ﾀｲﾄﾙ")}) {
    for (const bool withSections : {false, true}) {
      for (const std::string& body : bodies) {
        SCOPED_TRACE(platform::SjisToUtf8(title + " " + body) + (withSections ? " (sections)" : ""));
        InstallFixture fx;
        App().lineString2 += "A\x83";
        // Joined lines, leading blanks taken out with a break before them, rule lines shortened.
        App().SeikeiList[0] = MakeTitle(title, {{2, "1"}, {3, "1"}, {4, "1"}, {6, "1"}});
        ::Run().patrolTitleIdx = 0;
        ::Run().patrolTitleName = title;
        ::Run().hasLinkPageSections = withSections;
        SetEditorText(withSections ? sections + body : body);
        ASSERT_EQ(InstallDocument(4), 1);
        const std::string shown = EditorText();
        EXPECT_EQ(shown, EditorFormOf(shown));
        EXPECT_EQ(ReadFile(fx.Path("TaroU/" + platform::DiskFileName(title, ".txt"))), shown);
      }
    }
  }
}
