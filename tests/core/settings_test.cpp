#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "core/AppState.h"
#include "core/Helpers.h"
#include "core/Settings.h"
#include "core/Status.h"
#include "core/TitleKinds.h"
#include "platform/Codec.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSupport.h"

using testing_support::Fixture;
using testing_support::ReadFile;
using testing_support::ScriptedDialogs;
using testing_support::TempDir;
using testing_support::WorkDirScope;
using testing_support::WriteFile;

namespace {

// A fresh start-up state: defaults and title kinds, the settings file in dir.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { Fresh(); }
  void Fresh() {
    ResetApp();
    SetDefaultSettings();
    BuildTitleKindList();
    App().settingsFilePath = ini();
  }
  std::string ini() const { return tmp.file("Folivant.ini"); }
  // Loads text as the settings file.
  SettingsLoadResult LoadText(const std::string& text) {
    WriteFile(ini(), text);
    return LoadSettings();
  }
  std::string Saved() {
    EXPECT_TRUE(SaveSettings());
    return ReadFile(ini());
  }
  // SaveSettings while no file may grow past bytes (a nearly full disk); the
  // failure's message is expected.
  bool SaveWithFileSizeLimit(rlim_t bytes) {
    struct rlimit old {};
    EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = bytes;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    dialogs.ExpectMessage("を保存できません");
    const bool ok = SaveSettings();
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    return ok;
  }

  TempDir tmp;
  WorkDirScope wd{"/home/user/Folivant"};
  ScriptedDialogs dialogs;
};

TEST_F(SettingsTest, FirstRunWritesTheGoldenFile) {
  ASSERT_EQ(LoadSettings(), SettingsLoadResult::Missing);
  AddSampleMailAccount();
  const std::string golden = ReadFile(Fixture("settings/Folivant.ini"));
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(Saved(), golden);
  EXPECT_EQ(App().OldVersion, "");
  EXPECT_TRUE(NeedsSampleTitleImport());

  struct stat st {};
  ASSERT_EQ(::stat(ini().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(SettingsTest, LoadThenSaveKeepsEveryByte) {
  const std::string golden = ReadFile(Fixture("settings/Folivant.ini"));
  ASSERT_EQ(LoadText(golden), SettingsLoadResult::Loaded);
  ::chmod(ini().c_str(), 0644);
  EXPECT_EQ(App().OldVersion, "0.43");
  EXPECT_FALSE(NeedsSampleTitleImport());
  EXPECT_EQ(Saved(), golden);
  struct stat st {};
  ASSERT_EQ(::stat(ini().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);  // tightened on rewrite

  // A file with every list filled, non-default values and odd texts.
  AppState& a = App();
  for (int i = 0; i < 3; ++i) {
    a.recentFileList.Add("/data/file" + std::to_string(i) + ".txt");
    a.recentFolderList.Add(J("/data/フォルダ") + std::to_string(i));
    a.receivedIdList.Add("UID" + std::to_string(i));
    a.lastModifiedList.Add("http://example.com/" + std::to_string(i) + "\tSat, 01 Jan 2000\t2000/01/01 00:00:00");
  }
  a.SeikeiList.Add(J("NiftyTTY_LOG\t1\t0\t表示\t"));
  a.unit3Font = -7;
  a.lineStrLength = 40;
  a.MailOption = "a=b==c\t";
  a.CheckedWeb = J("1\t日経 主要ニュース\t");
  a.NotForPalm = "2";
  a.size_F = ComposeWindowGeometry(1, 2, 3, 4, true);
  a.size_S = ComposeControlGeometry(5, 6, 7, 8, true);
  const std::string first = Saved();

  Fresh();
  ASSERT_EQ(LoadSettings(), SettingsLoadResult::Loaded);
  EXPECT_EQ(App().recentFolderList.Count(), 3u);
  EXPECT_EQ(App().messageIdList, App().receivedIdList);
  EXPECT_EQ(App().niftyLogProfile, J("NiftyTTY_LOG\t1\t0\t表示\t"));
  EXPECT_EQ(App().savedCheckedWeb, J("1\t日経 主要ニュース\t"));
  EXPECT_EQ(App().MailOption, "a=b==c\t");
  EXPECT_EQ(App().unit3Font, -7);
  EXPECT_EQ(Saved(), first);
}

// A settings file saved by an editor here (UTF-8, with or without a
// byte-order mark, LF line ends, no end to its last line) reads as the
// program's own file would: its first title is not lost to the mark, its
// Japanese is not taken for Shift_JIS, and the next save writes the program's
// file again. A character Shift_JIS cannot hold keeps the original beside it.
TEST_F(SettingsTest, AFileSavedByAnEditorInUtf8ReadsAsItsShiftJisForm) {
  const std::string golden = ReadFile(Fixture("settings/Folivant.ini"));
  ASSERT_EQ(golden.find("Seikei="), 0u);  // its first line is a title
  std::string lf = platform::SjisToUtf8(golden);
  for (std::size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
  lf.pop_back();
  const std::string bom = "\xEF\xBB\xBF";
  for (const std::string& text : {platform::SjisToUtf8(golden), bom + platform::SjisToUtf8(golden), lf, bom + lf}) {
    SCOPED_TRACE(text.substr(0, 12));
    Fresh();
    ASSERT_EQ(LoadText(text), SettingsLoadResult::Loaded);
    EXPECT_EQ(App().SeikeiList.Count(), 3u);
    EXPECT_EQ(App().lineString2.substr(0, 2), J("●"));
    EXPECT_EQ(Saved(), golden);
    EXPECT_FALSE(std::filesystem::exists(ini() + ".broken"));
  }

  // A title name with a character outside Shift_JIS: the title is kept (with
  // "?"), and so is the file as it was.
  Fresh();
  const std::string odd = bom + "Seikei=\xE2\x98\x83\xE6\x97\xA5\xE7\xB5\x8C\t1\t\nVersion=0.43\n";
  LoadText(odd);
  ASSERT_EQ(App().SeikeiList.Count(), 1u);
  EXPECT_EQ(FindAnsiStrItem(App().SeikeiList[0], '\t', 1), "?" + J("日経"));
  ASSERT_TRUE(SaveSettings());
  EXPECT_EQ(ReadFile(ini() + ".broken"), odd);
}

// A settings file copied from a system whose names ignore case may come as
// "FOLIVANT.INI": the start-up reads it and the close writes it back, rather
// than starting on the built-in titles and leaving the user's file aside. A
// file, link or folder of the exact name is still the one taken.
TEST_F(SettingsTest, AFileNamedInOtherCaseIsReadAtStartUp) {
  WorkDirScope here{tmp.path()};
  EXPECT_EQ(StartUpSettingsFilePath(), tmp.file("Folivant.ini"));
  const std::string upper = tmp.file("FOLIVANT.INI");
  WriteFile(upper, "Seikei=T\t\r\nVersion=0.43\r\nMailer=m\r\n");
  ASSERT_EQ(StartUpSettingsFilePath(), upper);
  App().settingsFilePath = StartUpSettingsFilePath();
  ASSERT_EQ(LoadSettings(), SettingsLoadResult::Loaded);
  EXPECT_EQ(App().SeikeiList.Lines(), std::vector<std::string>{"T\t"});
  App().Mailer = "changed";
  ASSERT_TRUE(SaveSettings());
  EXPECT_NE(ReadFile(upper).find("Mailer=changed\r\n"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(tmp.file("Folivant.ini")));

  std::filesystem::create_symlink(tmp.file("away/Folivant.ini"), tmp.file("Folivant.ini"));
  EXPECT_EQ(StartUpSettingsFilePath(), tmp.file("Folivant.ini"));
}

TEST_F(SettingsTest, KeysAreMatchedWholeAtTheLineStart) {
  LoadText(
      "InternetMailDate10=ten\r\n"
      "InternetMailDate1=one\n"
      "InternetMailDate5=five\r"
      "InternetMailDate=none\r\n"
      " Seikei=blank\r\n"
      "seikei=lower\r\n"
      "MailOption=first\r\n"
      "MailOption=second\r\n"
      "lineString2=a==b=\r\n"
      "Unknown=1\r\n"
      "\r\n"
      "=\r\n"
      "messageId=m1\r\n"
      "Seikei=CMN_LOG\tx\t\r\n"
      "CheckedFile=1\tF\t\r\n");
  const AppState& a = App();
  EXPECT_EQ(a.InternetMailDate1, "one");
  EXPECT_EQ(a.InternetMailDate5, "five");
  EXPECT_EQ(a.InternetMailDate10, "ten");
  EXPECT_EQ(a.InternetMailDate2, "2000/01/01/00:00:00");
  EXPECT_EQ(a.MailOption, "second");
  EXPECT_EQ(a.lineString2, "a==b=");
  ASSERT_EQ(a.SeikeiList.Count(), 1u);
  EXPECT_EQ(a.cmnLogProfile, "CMN_LOG\tx\t");
  EXPECT_EQ(a.savedCheckedFile, "1\tF\t");
  EXPECT_EQ(a.receivedIdList.Count(), 1u);
  EXPECT_EQ(a.OldVersion, "");
}

TEST_F(SettingsTest, ReaderFixUps) {
  struct Case {
    const char* notForPalm;
    const char* expected;
  } cases[] = {{"0", "0"}, {"1", "1"}, {"2", "2"}, {"3", "0"}, {"", "0"}, {"1 ", "0"}};
  for (const Case& c : cases) {
    Fresh();
    LoadText(std::string("NotForPalm=") + c.notForPalm + "\r\n");
    EXPECT_EQ(App().NotForPalm, c.expected) << c.notForPalm;
  }

  struct Ret {
    const char* value;
    const char* expected;
  } rets[] = {{"abc", "abc-."}, {"a-b", "a-b."}, {"a.b", "a.b-"}, {"-.", "-."}, {"", "-."}};
  for (const Ret& r : rets) {
    Fresh();
    LoadText(std::string("returnString1=") + r.value + "\r\n");
    EXPECT_EQ(App().returnString1, r.expected) << r.value;
  }

  // lineStrLength is 15 before the lines are read; integers that are not
  // numbers fall back to their defaults, the rest of the file loads.
  Fresh();
  App().lineStrLength = 40;
  App().unit3Font = 3;
  LoadText("unit3Font=12abc\r\nlineStrLengthS=99999999999\r\ninstallFileName=+2\r\nMailer=M\r\n");
  EXPECT_EQ(App().lineStrLength, 15);
  EXPECT_EQ(App().unit3Font, 0);
  EXPECT_EQ(App().lineStrLengthS, 0);
  EXPECT_EQ(App().installFileName, 2);
  EXPECT_EQ(App().Mailer, "M");

  // Blanks left around a number by an editor: the number is read.
  Fresh();
  LoadText("lineStrLength=20 \r\ninstallFileName= 1\t\r\nunit3Font=\t-3  \nlineStrLengthS= \r\n");
  EXPECT_EQ(App().lineStrLength, 20);
  EXPECT_EQ(App().installFileName, 1);
  EXPECT_EQ(App().unit3Font, -3);
  EXPECT_EQ(App().lineStrLengthS, 0);

  // A rule length longer than the dialog takes (an older version stored
  // millions) is read as the longest one: each <HR> of every page fetched
  // is turned into a rule line of this length.
  const std::pair<const char*, std::int32_t> lengths[] = {
      {"2147483647", 10000}, {"5000000", 10000}, {"10001", 10000}, {"10000", 10000}, {"7", 7}};
  for (const auto& [value, expected] : lengths) {
    Fresh();
    LoadText(std::string("lineStrLength=") + value + "\r\n");
    EXPECT_EQ(App().lineStrLength, expected) << value;
  }

  // A file of only the version line: defaults stay, no titles, no import.
  Fresh();
  LoadText("Version=0.43\r\n");
  EXPECT_TRUE(App().SeikeiList.Empty());
  EXPECT_EQ(App().KidouOption, "0\t");
  EXPECT_FALSE(NeedsSampleTitleImport());
}

TEST_F(SettingsTest, ReadingAnotherFileReplacesTheLists) {
  LoadText("messageId=a\r\nmessageId=b\r\nmessageIdMailbox=u@h\r\nmailboxMessageId=v@h\tx\r\n"
           "mailerMailTaken=BeckyB1\t2026/12/03 10:00:00\t0123456789abcdef\r\n"
           "mailAccount=x\t\t\t\t\t1\r\nlastModified=u\tm\tt\r\nProxySet=p\t8080\t\t\r\n");
  EXPECT_EQ(App().messageIdMailbox.Lines(), std::vector<std::string>{"u@h"});
  EXPECT_EQ(App().mailboxIdList.Lines(), std::vector<std::string>{"v@h\tx"});
  EXPECT_EQ(App().mailerTakenList.Lines(),
            std::vector<std::string>{"BeckyB1\t2026/12/03 10:00:00\t0123456789abcdef"});
  App().receivedIdList.Add("c");  // a reception in between
  SaveSettings();
  App().settingsFilePath = tmp.file("Other.ini");
  WriteFile(App().settingsFilePath, "messageId=z\r\nMailer=kept-from-other\r\n");
  LoadSettings();
  const AppState& a = App();
  EXPECT_EQ(a.messageIdList.Lines(), std::vector<std::string>{"z"});
  EXPECT_EQ(a.receivedIdList.Lines(), std::vector<std::string>{"z"});
  EXPECT_TRUE(a.mailAccountList.Empty());
  EXPECT_TRUE(a.lastModifiedList.Empty());
  EXPECT_TRUE(a.messageIdMailbox.Empty());
  EXPECT_TRUE(a.mailboxIdList.Empty());
  EXPECT_TRUE(a.mailerTakenList.Empty());
  EXPECT_EQ(a.ProxySet, "");
  EXPECT_EQ(a.Mailer, "kept-from-other");
  EXPECT_NE(ReadFile(ini()).find("messageId=c\r\nmessageIdMailbox=u@h\r\nmailboxMessageId=v@h\tx\r\n"
                                 "mailerMailTaken=BeckyB1\t2026/12/03 10:00:00\t0123456789abcdef\r\n"),
            std::string::npos);
}

TEST_F(SettingsTest, ValuesAreWrittenWithoutLineBreaksOrNul) {
  LoadSettings();
  App().Mailer = std::string("a\rb\nc\0d", 7);
  App().SeikeiList.Add("T\r\n2\t");
  App().recentFileList.Add(std::string("f\0", 2));
  const std::string text = Saved();
  EXPECT_EQ(text.find('\0'), std::string::npos);
  EXPECT_NE(text.find("Mailer=abcd\r\n"), std::string::npos);
  EXPECT_NE(text.find("Seikei=T2\t\r\n"), std::string::npos);
  EXPECT_NE(text.find("File=f\r\n"), std::string::npos);
}

TEST_F(SettingsTest, TruncatedAndBinaryFilesLoadWhatTheyCan) {
  std::string golden = ReadFile(Fixture("settings/Folivant.ini"));
  // Half-written: cut inside the "MailOption=" value.
  std::size_t cut = golden.find("MailOption=") + 16;
  LoadText(golden.substr(0, cut));
  EXPECT_EQ(App().SeikeiList.Count(), 3u);
  EXPECT_EQ(App().OldVersion, "0.43");
  EXPECT_EQ(App().MailOption, "1\t1\t1");
  EXPECT_EQ(App().NifWebOption, "0\t1\t240\t0\t");  // after the cut: default

  // Binary junk around a few good lines.
  Fresh();
  std::string junk;
  for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 7919) & 0xFF);
  std::string text = junk + "\r\nMailer=ok\r\nSeikei=T\t" + junk.substr(0, 200) + "\r\n" + junk;
  text += std::string("\0\0Version=x\r\n", 13);
  EXPECT_EQ(LoadText(text), SettingsLoadResult::Loaded);
  EXPECT_EQ(App().Mailer, "ok");
  EXPECT_GE(App().SeikeiList.Count(), 1u);
  const std::string saved = Saved();
  EXPECT_EQ(saved.find('\0'), std::string::npos);
  // Every written line is a known key.
  platform::StringList lines;
  lines.SetText(saved);
  for (const auto& l : lines) EXPECT_NE(l.find('='), std::string::npos) << l;
}

// A file that is not a settings file is kept once as ".broken" before the
// first write over it, and the status bar says so. A settings file that lacks
// keys (an older version's, one written by hand) or holds keys this version
// does not know loads with defaults and leaves nothing beside it.
TEST_F(SettingsTest, ADamagedFileIsKeptOnceBeforeItIsRewritten) {
  const std::string golden = ReadFile(Fixture("settings/Folivant.ini"));
  std::string junk;
  for (int i = 0; i < 512; ++i) junk += static_cast<char>((i * 7919) & 0xFF);
  const std::string withoutLastKey = golden.substr(0, golden.find("form2Box2Index="));
  std::string lostBlock = golden;
  const std::size_t secondTitle = lostBlock.find("\r\nSeikei=", lostBlock.find("Seikei=") + 1);
  ASSERT_NE(secondTitle, std::string::npos);
  lostBlock.replace(secondTitle - 8, 20, std::string(20, '\0'));
  struct Case {
    const char* what;
    std::string text;
    bool damaged;
  } cases[] = {
      {"clean", golden, false},
      {"only the version line", "Version=0.43\r\n", false},
      {"without the last key", withoutLastKey, false},
      {"cut part-way", golden.substr(0, golden.find("MailOption=") + 16), false},
      {"a key this version does not know", golden + "futureKey=1\t2\r\n", false},
      {"empty", "", true},
      {"no version line", "Mailer=x\r\nMailOption=1\t\r\n", true},
      {"random bytes", junk, true},
      {"a stray line", golden + "garbage without a key\r\n", true},
      {"a line with no key before its =", golden + "=value\r\n", true},
      // A block the file system lost when the machine stopped: NULs in place
      // of the end of one title and the start of the next.
      {"a run of NULs across two titles", lostBlock, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    const std::string broken = ini() + ".broken";
    std::filesystem::remove(broken);
    LoadText(c.text);
    ASSERT_TRUE(SaveSettings());
    EXPECT_EQ(std::filesystem::exists(broken), c.damaged);
    if (!c.damaged) {
      EXPECT_EQ(StatusText().find(J(".broken")), std::string::npos) << StatusText();
      continue;
    }
    EXPECT_EQ(ReadFile(broken), c.text);
    EXPECT_EQ(std::filesystem::status(broken).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_NE(StatusText().find(J(".broken に残しました")), std::string::npos);
    // Once: the next write leaves the kept copy as it is.
    ASSERT_TRUE(SaveSettings());
    EXPECT_EQ(ReadFile(broken), c.text);
  }
}

TEST_F(SettingsTest, UnreadableFileIsKeptAndNotOverwritten) {
  std::filesystem::create_directory(ini());  // exists, cannot be read as a file
  dialogs.ExpectMessage("を読み込めません");
  EXPECT_EQ(LoadSettings(), SettingsLoadResult::Unreadable);
  EXPECT_EQ(App().SeikeiList.Count(), 3u);  // the run goes on with the built-in titles
  EXPECT_FALSE(SaveSettings());
  EXPECT_TRUE(std::filesystem::is_directory(ini()));

  // A readable file afterwards clears the guard.
  App().settingsFilePath = tmp.file("Other.ini");
  LoadSettings();
  EXPECT_TRUE(SaveSettings());
}

// With no file descriptor left (a limit set far too low) the file cannot be
// opened: it is kept, and the failure and its cause are told on the standard
// error too, since the box then may come up empty.
TEST_F(SettingsTest, NoFileDescriptorLeftIsToldOnTheStandardError) {
  const std::string text = "Mailer=kept\r\n";
  WriteFile(ini(), text);
  dialogs.ExpectMessage("");
  testing::internal::CaptureStderr();
  testing_support::NoFreeDescriptors noDescriptors;
  ASSERT_TRUE(noDescriptors.ok());
  const SettingsLoadResult result = LoadSettings();
  noDescriptors.End();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(result, SettingsLoadResult::Unreadable);
  EXPECT_NE(err.find("設定ファイル " + ini() + " を読み込めません（開いているファイルが多すぎます）"), std::string::npos)
      << err;
  EXPECT_FALSE(SaveSettings());
  EXPECT_EQ(ReadFile(ini()), text);
}

// A settings file that is not a file is told without a made-up cause.
TEST_F(SettingsTest, AnUnreadableFileIsToldOnTheStandardError) {
  std::filesystem::create_directory(ini());
  dialogs.ExpectMessage("を読み込めません");
  testing::internal::CaptureStderr();
  LoadSettings();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("設定ファイル " + ini() + " を読み込めません。"), std::string::npos) << err;
}

TEST_F(SettingsTest, FailedSaveKeepsTheOldFile) {
  const std::string golden = ReadFile(Fixture("settings/Folivant.ini"));
  LoadText(golden);
  App().Mailer = "changed";
  for (int i = 0; i < 100; ++i) App().lastModifiedList.Add(std::string(100, 'x'));

  // Let the write fail part-way: files may not grow past a few bytes.
  EXPECT_FALSE(SaveWithFileSizeLimit(512));
  EXPECT_EQ(ReadFile(ini()), golden);
  for (const auto& e : std::filesystem::directory_iterator(tmp.path()))
    EXPECT_EQ(e.path().filename(), "Folivant.ini");  // no temporary file left
  // The message says why, in the system's words.
  ASSERT_FALSE(dialogs.shown().empty());
  EXPECT_EQ(dialogs.shown().back(), "設定ファイル Folivant.ini を保存できません。\n" + std::string(std::strerror(EFBIG)) +
                                        "。\n元のファイルはそのまま残っています。");
}

// The first save of a data folder that fails keeps no file, and says no
// more than that: before, it told of an original file left as it was.
TEST_F(SettingsTest, AFailedFirstSaveTellsOfNoOldFile) {
  ASSERT_FALSE(std::filesystem::exists(ini()));
  for (int i = 0; i < 100; ++i) App().lastModifiedList.Add(std::string(100, 'x'));
  EXPECT_FALSE(SaveWithFileSizeLimit(512));
  EXPECT_FALSE(std::filesystem::exists(ini()));
  ASSERT_FALSE(dialogs.shown().empty());
  EXPECT_EQ(dialogs.shown().back(), "設定ファイル Folivant.ini を保存できません。\n" + std::string(std::strerror(EFBIG)) + "。");
}

// A settings file its owner made read-only (to keep a fixed set of settings)
// is not replaced at the close, nor made writable: the save fails with its
// message and the file stays as it is.
TEST_F(SettingsTest, AReadOnlyFileIsNotWrittenOver) {
  const std::string golden = ReadFile(Fixture("settings/Folivant.ini"));
  LoadText(golden);
  App().Mailer = "changed";
  ASSERT_EQ(::chmod(ini().c_str(), 0444), 0);
  dialogs.ExpectMessage("を保存できません。\n" + std::string(std::strerror(EACCES)) + "。\n元のファイル");
  EXPECT_FALSE(SaveSettings());
  EXPECT_EQ(ReadFile(ini()), golden);
  struct stat st {};
  ASSERT_EQ(::stat(ini().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u);
  for (const auto& e : std::filesystem::directory_iterator(tmp.path()))
    EXPECT_EQ(e.path().filename(), "Folivant.ini");  // no temporary file left

  // Writable again, it is written.
  ASSERT_EQ(::chmod(ini().c_str(), 0644), 0);
  EXPECT_NE(Saved().find("Mailer=changed\r\n"), std::string::npos);
}

// A settings file kept elsewhere (a synchronised folder) and linked into the
// data folder is written where the link leads, and the link stays.
TEST_F(SettingsTest, ALinkedFileIsWrittenWhereTheLinkLeads) {
  const TempDir elsewhere;
  const std::string kept = elsewhere.file("Folivant.ini");
  WriteFile(kept, ReadFile(Fixture("settings/Folivant.ini")));
  std::filesystem::create_symlink(kept, ini());
  ASSERT_EQ(LoadSettings(), SettingsLoadResult::Loaded);
  App().Mailer = "changed";
  ASSERT_TRUE(SaveSettings());
  EXPECT_TRUE(std::filesystem::is_symlink(ini()));
  EXPECT_NE(ReadFile(kept).find("Mailer=changed\r\n"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat(kept.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A linked settings file whose place is away (a share not mounted, a synchronised
// folder not there yet) is not taken for a first start: said, and not written,
// so that the defaults of this run never go over the real file once it is
// back, and the link stays.
TEST_F(SettingsTest, ALinkWhosePlaceIsAwayIsNotWrittenOver) {
  const TempDir share;
  const std::string kept = share.file("Folivant.ini");
  const std::string golden = ReadFile(Fixture("settings/Folivant.ini"));
  WriteFile(kept, golden);
  std::filesystem::create_symlink(kept, ini());
  const std::string away = share.path() + ".away";
  std::filesystem::rename(share.path(), away);
  dialogs.ExpectMessage("を読み込めません");
  EXPECT_EQ(LoadSettings(), SettingsLoadResult::Unreadable);
  EXPECT_FALSE(SaveSettings());
  EXPECT_TRUE(std::filesystem::is_symlink(ini()));
  std::filesystem::rename(away, share.path());  // back before the close
  EXPECT_FALSE(SaveSettings());
  EXPECT_EQ(ReadFile(kept), golden);
  EXPECT_TRUE(std::filesystem::is_symlink(ini()));
}

// The quit after a start-up or timed patrol ends the program also when the
// settings cannot be written: the failure goes to the status bar and the
// error log, where a message would wait for a user who is not there, and the
// program, holding its one-instance lock, would never end.
TEST_F(SettingsTest, AFailedSaveAtTheQuitAfterAnAutomaticRunAsksNothing) {
  const std::string golden = ReadFile(Fixture("settings/Folivant.ini"));
  LoadText(golden);
  App().Mailer = "changed";
  for (int i = 0; i < 100; ++i) App().lastModifiedList.Add(std::string(100, 'x'));
  const WorkDirScope logHere(tmp.path());
  App().closeUnattended = true;
  {
    testing_support::FileSizeLimit limit(512);
    EXPECT_FALSE(SaveSettings());  // the scripted dialogs expect nothing
  }
  EXPECT_EQ(ReadFile(ini()), golden);
  const std::string failed = J("設定ファイル Folivant.ini を保存できません。");
  const std::string reason = std::strerror(EFBIG);
  EXPECT_EQ(StatusText(), failed + "(" + reason + ")");
  EXPECT_EQ(ReadFile(tmp.file("ErrLog.txt")).rfind(failed + "\r\n" + reason + J("。元のファイルはそのまま残っています。") + "\r\n" +
                                                      platform::Utf8ToSjis(ini()) + "\r\n",
                                                  0),
            0u);
}

// A damaged file whose copy cannot be kept (a nearly full disk: the copy is
// larger than the new settings) is not written over; the next write, with
// room again, keeps the copy and then writes.
TEST_F(SettingsTest, ADamagedFileThatCannotBeKeptIsNotWrittenOver) {
  std::string damaged = "Mailer=kept\r\n";
  for (int i = 0; i < 16384; ++i) damaged += static_cast<char>((i * 7919) & 0xFF);
  LoadText(damaged);
  App().Mailer = "changed";

  EXPECT_FALSE(SaveWithFileSizeLimit(8192));
  EXPECT_EQ(ReadFile(ini()), damaged);
  EXPECT_FALSE(std::filesystem::exists(ini() + ".broken"));
  EXPECT_NE(StatusText().find(J(".broken に残せませんでした")), std::string::npos) << StatusText();

  ASSERT_TRUE(SaveSettings());
  EXPECT_EQ(ReadFile(ini() + ".broken"), damaged);
  EXPECT_NE(ReadFile(ini()).find("Mailer=changed\r\n"), std::string::npos);
}

TEST_F(SettingsTest, TitleKindsAndBuiltInTitles) {
  const auto& kinds = App().titleKindList;
  ASSERT_EQ(kinds.Count(), 23u);
  EXPECT_EQ(kinds[0], J("通常文書\t\t\t"));
  EXPECT_EQ(kinds[10], J("File-niftyｸﾘｯﾋﾟﾝｸﾞﾛｸﾞ(TTY)\tFNC\t\t"));
  EXPECT_EQ(kinds[12], J("Web-@niftyﾌｫｰﾗﾑ(Close)\tns:\t1\t2"));
  EXPECT_EQ(kinds[22], J("Web-@nifty先行ﾌｫｰﾗﾑ(Close1)\tclose1:\t1\t3"));
  // The browser kind of @nifty boards: column 3 of the first "ns:" row.
  for (const auto& row : kinds)
    if (PosOf("ns:", FindAnsiStrItem(row, '\t', 2)) == 1) {
      EXPECT_EQ(FindAnsiStrItem(row, '\t', 3), "1");
      break;
    }
  for (int i = 0; i < 11; ++i) EXPECT_EQ(FindAnsiStrItem(kinds[i], '\t', 3), "") << i;
  EXPECT_EQ(App().sampleTitleList.Count(), 7u);
  EXPECT_EQ(App().sampleTitleList[6], J("天気予報_東京都・千代田区"));
  EXPECT_EQ(App().niftyLogProfile, DefaultNiftyLogProfile());
  EXPECT_EQ(App().cmnLogProfile, "");
}

class SampleImportTest : public SettingsTest {
 protected:
  void WriteTemplate(const std::vector<std::string>& utf8Lines) {
    std::string text;
    for (const auto& l : utf8Lines) text += J(l.c_str()) + "\r\n";
    WriteFile(tmp.file("Template.tpl"), text);
  }
  WorkDirScope realWd{tmp.path()};
};

TEST_F(SampleImportTest, ImportsSampleTitlesInTemplateOrder) {
  WriteTemplate({
      "Seikei=天気予報_東京都・千代田区\t1\tW\t",
      "Seikei=Other\t1\t",
      "Seikei=朝日 社説 \t1\t",  // blank before the TAB: not a sample name
      "Seikei=朝日 社説\t1\t",
      "Seikei=日経 主要ニュース\t1\t",
      "Seikei=夕刊フジ 芸能\t",
      "Seikei=スポニチ サッカー\t",
      "Seikei=日刊スポーツ 野球\t",
      "Seikei=サンスポ 競馬\t",
      "Seikei=朝日 社説\t2\t",  // a second record of the same name is imported too
      "",
  });
  ASSERT_EQ(LoadSettings(), SettingsLoadResult::Missing);
  ASSERT_TRUE(NeedsSampleTitleImport());
  EXPECT_EQ(ImportSampleTitles(), 8);
  const AppState& a = App();
  ASSERT_EQ(a.SeikeiList.Count(), 11u);
  EXPECT_EQ(a.SeikeiList[2], "AsDocument\t0\t0\t0\t0\t0\t1\t1\t\t\t0\t0\t\t10\t");
  EXPECT_EQ(a.SeikeiList[3], J("天気予報_東京都・千代田区\t1\tW\t"));
  EXPECT_EQ(a.SeikeiList[4], J("朝日 社説\t1\t"));
  EXPECT_EQ(a.CheckedWeb,
            J("8\t天気予報_東京都・千代田区\t朝日 社説\t日経 主要ニュース\t夕刊フジ 芸能\t"
              "スポニチ サッカー\t日刊スポーツ 野球\tサンスポ 競馬\t朝日 社説\t"));
  EXPECT_EQ(a.savedCheckedWeb, a.CheckedWeb);
}

TEST_F(SampleImportTest, WhenTheImportRuns) {
  WriteTemplate({"Seikei=Other\t"});
  LoadSettings();
  EXPECT_EQ(ImportSampleTitles(), 0);
  EXPECT_EQ(App().CheckedWeb, "0\t");

  struct Case {
    const char* version;
    int titles;
    bool runs;
  } cases[] = {{"0.43", 2, false}, {"0.42", 4, false}, {"0.42", 3, true}, {"", 0, true}};
  for (const Case& c : cases) {
    App().OldVersion = c.version;
    App().SeikeiList.Clear();
    for (int i = 0; i < c.titles; ++i) App().SeikeiList.Add("t\t");
    EXPECT_EQ(NeedsSampleTitleImport(), c.runs) << c.version << " " << c.titles;
  }

  // A template file saved in UTF-8 with its mark: the first line is a sample
  // title too, in Shift_JIS.
  WriteFile(tmp.file("Template.tpl"), "\xEF\xBB\xBFSeikei=朝日 社説\t1\t\r\nSeikei=サンスポ 競馬\t\r\n");
  App().SeikeiList.Clear();
  EXPECT_EQ(ImportSampleTitles(), 2);
  EXPECT_EQ(App().CheckedWeb, J("2\t朝日 社説\tサンスポ 競馬\t"));
  EXPECT_EQ(App().SeikeiList[0], J("朝日 社説\t1\t"));

  // No template: nothing changes.
  std::filesystem::remove(tmp.file("Template.tpl"));
  App().CheckedWeb = "1\tx\t";
  EXPECT_EQ(ImportSampleTitles(), -1);
  EXPECT_EQ(App().CheckedWeb, "1\tx\t");
}

TEST(SettingsHelpers, GeometryAndFonts) {
  EXPECT_EQ(ComposeWindowGeometry(10, 20, 531, 385, false), "10\t20\t531\t385");
  EXPECT_EQ(ComposeWindowGeometry(-4, -4, 1032, 776, true), "-4\t-4\t1032\t776\t1");
  EXPECT_EQ(ComposeControlGeometry(0, 0, 120, 50, true), "0\t0\t120\t50\t");

  Geometry g;
  EXPECT_TRUE(ReadGeometry("-4\t-4\t1032\t776\t1", g));
  EXPECT_EQ(g.width, 1032);
  EXPECT_TRUE(g.maximized);
  EXPECT_TRUE(ReadGeometry("0\t0\t120\t50\t", g));
  EXPECT_FALSE(g.maximized);
  for (const char* bad : {"", "1\t2\t3", "1\tx\t3\t4", "1\t2\t3\t99999999999"}) {
    Geometry keep{7, 7, 7, 7, false};
    EXPECT_FALSE(ReadGeometry(bad, keep)) << bad;
    EXPECT_EQ(keep.left, 7);
  }

  FontSetting f;
  EXPECT_FALSE(ReadFontSetting("", f));
  ASSERT_TRUE(ReadFontSetting(J("128\tＭＳ ゴシック\t10"), f));
  EXPECT_EQ(f.name, J("ＭＳ ゴシック"));
  EXPECT_EQ(f.size, 10);
  ASSERT_TRUE(ReadFontSetting("x\tCourier New\tbig", f));
  EXPECT_EQ(f.charset, 128);
  EXPECT_EQ(f.size, 10);
}

}  // namespace
