// Account records, the proxy string, the pre-format text with its link pages,
// the start-up options and the settings-file switch, without windows.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/AppState.h"
#include "core/Helpers.h"
#include "core/Settings.h"
#include "core/ViewHooks.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSupport.h"
#include "titles/MailAccounts.h"
#include "titles/StartupOptionsDialog.h"
#include "titles/PreFormatText.h"
#include "titles/SettingsFileCommands.h"
#include "titles/TitleRecord.h"

using testing_support::ReadFile;
using testing_support::ScriptedDialogs;
using testing_support::TempDir;
using testing_support::WorkDirScope;
using testing_support::WriteFile;

namespace {
// Items are counted from 1: item 1 is the account name, item 5 the stored password and item 6 the
// always-use flag, as the tests below read them.
std::string Item(const std::string& s, int n) { return FindAnsiStrItem(s + "\n", '\t', n); }
// Counts TABs plus one, so a trailing TAB counts as an empty last item and an empty string counts
// as one item; "a\tpop.a\t110\tua\t\t0" has five TABs and gives 6.
int Items(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\t')) + 1; }

// Derives every other field from the name: Acc("a", false, "") gives {"a", "pop.a", "110", "ua",
// "", false}, the record checked below.
AccountFields Acc(const std::string& name, bool always = false, const std::string& pw = "pw") {
  return {name, "pop." + name, "110", "u" + name, pw, always};
}
}  // namespace

TEST(MailAccounts, RecordHasSixItemsAndTheScrambledPasswordRoundTrips) {
  // The password mixes half-width kana with "\" and "|" characters, and it must still come back
  // unchanged from the scrambled item.
  const AccountFields f{J("仕事"), "pop.example.jp", "995", "taro", J("ﾊﾟｽ\\|"), true};
  const std::string r = ComposeAccount(f);
  EXPECT_EQ(Items(r), 6);
  EXPECT_NE(r.back(), '\t');
  // Item 5 holds the password through the same ScramblePassword(false, ...) call the settings
  // tests use to fill stored passwords.
  EXPECT_EQ(Item(r, 5), ScramblePassword(false, f.password));
  EXPECT_EQ(r.find(f.password), std::string::npos);  // never stored in clear
  const AccountFields back = ReadAccount(r);
  EXPECT_EQ(back.name, f.name);
  EXPECT_EQ(back.password, f.password);
  EXPECT_TRUE(back.alwaysUse);

  // An empty password stores an empty item 5; the record still has six items.
  const std::string empty = ComposeAccount(Acc("a", false, ""));
  // The false flag is stored as "0", and the empty password leaves two TABs side by side.
  EXPECT_EQ(empty, "a\tpop.a\t110\tua\t\t0");
  EXPECT_EQ(Items(empty), 6);
}

TEST(MailAccounts, ProxyWithoutIdAndPasswordEndsInTwoTabs) {
  // An empty id and password still give four items, so the string ends in two TABs.
  EXPECT_EQ(ComposeProxySet({"srv", "port", "", ""}), "srv\tport\t\t");
  const ProxyFields p = ReadProxySet(ComposeProxySet({"proxy.local", "8080", "me", "secret"}));
  EXPECT_EQ(p.server, "proxy.local");
  EXPECT_EQ(p.port, "8080");
  EXPECT_EQ(p.id, "me");
  EXPECT_EQ(p.password, "secret");
}

// TABs and CR/LF are removed from every item except the password, which is scrambled and so may
// hold any byte.
TEST(MailAccounts, PastedTabsAndLineBreaksNeverSplitTheStoredItems) {
  const AccountFields f{"Wo\trk", "pop.\r\nhost", "1\t10", "ta\nro", "p\tw", false};
  const std::string r = ComposeAccount(f);
  EXPECT_EQ(Items(r), 6);
  const AccountFields back = ReadAccount(r);
  EXPECT_EQ(back.name, "Work");
  EXPECT_EQ(back.server, "pop.host");
  EXPECT_EQ(back.port, "110");
  EXPECT_EQ(back.user, "taro");
  EXPECT_EQ(back.password, "p\tw") << "the scrambled password carries any byte";
  EXPECT_FALSE(back.alwaysUse);

  // The proxy's server, port and id are cleaned the same way as an account's items, while its
  // password keeps its TAB.
  const ProxyFields p = ReadProxySet(ComposeProxySet({"pro\txy", "80\r\n80", "m\te", "s\te"}));
  EXPECT_EQ(p.server, "proxy");
  EXPECT_EQ(p.port, "8080");
  EXPECT_EQ(p.id, "me");
  EXPECT_EQ(p.password, "s\te");

  // A name that only differs by a pasted TAB is the same name.
  platform::StringList list;
  list.Add(ComposeAccount(Acc("A")));
  list.Add(ComposeAccount(Acc("B")));
  AccountEditor e(list);
  // The editor stands on B's slot, so a name that is cleaned to "A" clashes with account 0.
  e.SetCurrent(1);
  EXPECT_EQ(e.Register(Acc("\tA")), AccountEditor::RegisterResult::Duplicate);
}

TEST(MailAccounts, BlanksAroundTheServerAndPortAreDroppedHalfAndFullWidth) {
  struct Case {
    std::string typed, read;
  } cases[] = {
      {" pop.example.jp ", "pop.example.jp"},
      {J("　メール.example.jp　 "), J("メール.example.jp")},
      {J("　"), ""},
      // "\x88\x81" is a double-byte character whose trail byte is the
      // lead byte of the full-width blank: the "@" after it stays.
      {"a\x88\x81@", "a\x88\x81@"},
      {J("サーバー　"), J("サーバー")},
  };
  for (const Case& c : cases) {
    const AccountFields back = ReadAccount(ComposeAccount({"a", c.typed, J("　１１０ "), "u", "p", false}));
    EXPECT_EQ(back.server, c.read) << c.typed;
    EXPECT_EQ(back.port, J("１１０"));
  }
}

// The account's and the proxy's port boxes are read alike: digits
// half-width or full-width, up to five of them.
TEST(MailAccounts, PortBoxesReadHalfAndFullWidthDigits) {
  const struct {
    std::string typed;
    int number;
  } cases[] = {
      {"110", 110},       {J("１１０"), 110}, {J("８0８0"), 8080}, {"00080", 80}, {J("６５５３５"), 65535},
      {"65536", 65536},   {"99999", 99999},   {"0", 0},            {"", -1},      {"000080", -1},
      {"+80", -1},        {"-1", -1},         {"80x", -1},         {"8 0", -1},   {J("８０　"), -1},
      {J("１２３４５６"), -1}, {"N", -1},  // the trail byte before "０"
  };
  // PortBoxNumber gives -1 when the text cannot be read. It allows up to five digits, so "00080"
  // reads 80 but "000080" fails. Values above 65535, such as "65536" and "99999", are still read
  // and are then refused by IsPortNumber.
  for (const auto& c : cases) EXPECT_EQ(PortBoxNumber(c.typed), c.number) << c.typed;
  // IsPortNumber accepts only 1 to 65535.
  EXPECT_FALSE(IsPortNumber(0));
  EXPECT_TRUE(IsPortNumber(1));
  EXPECT_TRUE(IsPortNumber(65535));
  EXPECT_FALSE(IsPortNumber(65536));
}

TEST(MailAccounts, AlwaysUseFlagStaysOnOneAccountAndNamesStayUnique) {
  platform::StringList list;
  list.Add(ComposeAccount(Acc("A", true)));
  list.Add(ComposeAccount(Acc("B")));
  AccountEditor e(list);

  e.SetCurrent(1);
  // Ticking the flag on B clears it on A, so at most one record carries "1" in item 6.
  ASSERT_EQ(e.Register(Acc("B", true)), AccountEditor::RegisterResult::Stored);
  EXPECT_EQ(Item(e.list()[0], 6), "0");
  EXPECT_EQ(Item(e.list()[1], 6), "1");
  // Unticking the flag leaves no account flagged, and no other account gets the flag in its place.
  ASSERT_EQ(e.Register(Acc("B", false)), AccountEditor::RegisterResult::Stored);
  EXPECT_EQ(Item(e.list()[0], 6), "0");
  EXPECT_EQ(Item(e.list()[1], 6), "0");

  // Renaming B to A is refused and changes nothing; B under its own name is fine.
  const platform::StringList before = e.list();
  // A refused rename leaves every record as it was, including B's own.
  EXPECT_EQ(e.Register(Acc("A")), AccountEditor::RegisterResult::Duplicate);
  EXPECT_EQ(e.list(), before);
  EXPECT_EQ(e.Register(Acc("B")), AccountEditor::RegisterResult::Stored);
}

TEST(MailAccounts, NewDeleteAndCloseRules) {
  platform::StringList list;
  list.Add(ComposeAccount(Acc("A")));
  AccountEditor e(list);
  // The only account cannot be deleted, so Delete returns false.
  EXPECT_FALSE(e.Delete(0));  // the last account stays
  // AddNew returns the index of the new, unregistered slot.
  EXPECT_EQ(e.AddNew(), 1);
  // Finished drops the unregistered slot, so the list equals the one the editor was given.
  EXPECT_EQ(e.Finished(), list);  // a new account never registered is dropped
  // With two entries the delete succeeds, and the current index falls back to 0.
  EXPECT_TRUE(e.Delete(0));
  EXPECT_EQ(e.current(), 0);

  // With every account gone, registering adds one.
  AccountEditor none{platform::StringList{}};
  ASSERT_EQ(none.Register(Acc("C")), AccountEditor::RegisterResult::Stored);
  ASSERT_EQ(none.list().Count(), 1u);
  EXPECT_EQ(Item(none.list()[0], 1), "C");
}

TEST(PreFormatText, PageThenTheFirstThreeLinkPagesWithSeparators) {
  TempDir dir;
  WorkDirScope scope(dir.path());
  std::filesystem::create_directory(dir.file("02"));
  const std::string title = J("ニュース");
  WriteFile(PreFormatPagePath(title), J("本文一行目") + "\r\n" + J("二行目") + "\r\n");
  // Link pages 0, 2, 5 and 7 exist. Only the first three found are shown, and they are numbered 1
  // to 3 in their separators whatever their file numbers are.
  for (int i : {0, 2, 5, 7}) WriteFile(PreFormatPagePath(title, i), "link" + std::to_string(i) + "\r\n");

  const PreFormatText t = LoadPreFormatText(title);
  ASSERT_TRUE(t.found);
  EXPECT_EQ(t.linkPagesShown, 3);
  // Each link page follows an empty line and its separator, and the closing CRLF of each file adds
  // no empty line.
  const std::vector<std::string> want = {J("本文一行目"), J("二行目"), "", LinkPageSeparator(1), "link0", "",
                                         LinkPageSeparator(2), "link2", "", LinkPageSeparator(3), "link5"};
  EXPECT_EQ(t.lines.Lines(), want);
  // The separator is 22 asterisks, the label and then 21 asterisks.
  EXPECT_EQ(LinkPageSeparator(2),
            std::string(22, '*') + J("以下リンク先(2)") + std::string(21, '*'));
}

TEST(PreFormatText, LinkNumber999IsTheLastLookedAtAndAMissingPageShowsNothing) {
  TempDir dir;
  WorkDirScope scope(dir.path());
  std::filesystem::create_directory(dir.file("02"));
  WriteFile(PreFormatPagePath("abc"), "page\r\n");
  WriteFile(PreFormatPagePath("abc", 999), "late\r\n");
  WriteFile(PreFormatPagePath("abc", 1000), "never\r\n");
  const PreFormatText t = LoadPreFormatText("abc");
  // Page 999 is the first link page found, so it shows under separator 1, and page 1000 is never
  // read.
  EXPECT_EQ(t.lines.Lines(), (std::vector<std::string>{"page", "", LinkPageSeparator(1), "late"}));

  // Link pages without their page are not shown.
  WriteFile(PreFormatPagePath("xyz", 0), "orphan\r\n");
  // Without the main page the title counts as not found, even though link page 0 exists.
  const PreFormatText missing = LoadPreFormatText("xyz");
  EXPECT_FALSE(missing.found);
  EXPECT_TRUE(missing.lines.Empty());
}

TEST(PreFormatText, SearchRangeIsOnlyRaised) {
  EXPECT_EQ(SearchRangeFor(0), 10);
  struct Case {
    const char* current;
    int line;
    const char* want;
  } cases[] = {{"5", 3, "13"}, {"50", 3, "50"}, {"13", 3, "13"}, {"", 0, "10"}, {"abc", 2, "12"}, {"7x", 0, "10"}};
  for (const Case& c : cases) EXPECT_EQ(RaisedSearchRange(c.current, c.line), c.want) << c.current;
}

TEST(StartupOptions, OnlyTheTwoItemsChange) {
  ResetApp();
  AppState& a = App();
  a.KidouOption = "0\t";
  a.WebMailOption = "1\t0";
  // Only item 1 of KidouOption and item 5 of WebMailOption are written, and any items between them
  // are kept.
  StoreStartupOptions(true, true);
  EXPECT_EQ(a.KidouOption, "1\t");
  EXPECT_EQ(a.WebMailOption, "1\t0\t\t\t1");  // padded up to item 5
  EXPECT_TRUE(a.patrolAtStartup);
  EXPECT_TRUE(a.quitAfterPatrol);

  // The timer items after item 1 must survive when item 1 is rewritten.
  a.KidouOption = "1\t2\t07\t30\t";  // daily timer at 07:30
  StoreStartupOptions(false, false);
  EXPECT_EQ(a.KidouOption, "0\t2\t07\t30\t");
  EXPECT_EQ(Item(a.WebMailOption, 5), "0");
  EXPECT_FALSE(a.patrolAtStartup);
}

TEST(SettingsCommands, MixiAccountComesFromTheSettings) {
  ResetApp();
  AppState& a = App();
  // The setting holds the id, a TAB and the scrambled password, and MixiAccountFromSettings
  // unscrambles the password.
  a.mixiIdPassWord = "me@example.jp\t" + ScramblePassword(false, "s3cret");
  const MixiAccount m = MixiAccountFromSettings();
  EXPECT_EQ(m.id, "me@example.jp");
  EXPECT_EQ(m.password, "s3cret");
}

namespace {
// Records the open dialog's request before answering from the script.
class RecordingDialogs : public ScriptedDialogs {
 public:
  // Keeps a copy of the request so the test can check its title, filter, folder and file name
  // after the dialog has been answered.
  std::vector<std::string> OpenFiles(const platform::FileDialogRequest& r) override {
    request = r;
    return ScriptedDialogs::OpenFiles(r);
  }
  platform::FileDialogRequest request;
};

// Leaves App() holding this file's state, so the file written last becomes the current settings of
// the test.
void WriteSettingsFile(const std::string& path, const std::string& title, const std::string& user) {
  ResetApp();
  SetDefaultSettings();
  AppState& a = App();
  a.settingsFilePath = path;
  a.SeikeiList.Clear();
  a.SeikeiList.Add(NewTitleRecord(title, 38000.0).Compose());
  a.lastUserNameL = user;
  // "0" turns Palm mode on, so the caption adds the user name to the settings name.
  a.NotForPalm = "0";
  // An ASSERT in a void helper ends only the helper, and the test goes on.
  ASSERT_TRUE(SaveSettings());
}
}  // namespace

TEST(SettingsCommands, AnotherSettingsFileWritesTheCurrentOneFirst) {
  TempDir dir;
  WorkDirScope scope(dir.path());
  ResetViewHooks();
  const std::string other = dir.file("別の設定.ini");
  WriteSettingsFile(other, J("別タイトル"), "Bob");
  // Written second, so Folivant.ini is the file in use when the choice is made.
  WriteSettingsFile(dir.file("Folivant.ini"), "Alpha", J("山田"));
  // This title exists only in memory, so finding it in the old file later shows that the file was
  // written before the switch.
  App().SeikeiList.Add(NewTitleRecord("Unsaved", 38000.0).Compose());
  // The Palm Desktop and users the start-up found.
  App().palmDesktopDir = dir.path();
  App().palmUserNameList.Add(J("山田"));
  App().palmUserNameList.Add("Bob");
  App().palmUserDirList.Add("Yamada");
  App().palmUserDirList.Add("BobDir");
  App().palmUserIdList.Add("1");
  App().palmUserIdList.Add("2");

  RecordingDialogs dialogs;
  dialogs.ExpectOpen({other});
  bool cleared = false;
  // The callback must run only when the new file is actually loaded.
  ASSERT_TRUE(ChooseAnotherSettingsFile([&] { cleared = true; }));
  EXPECT_TRUE(cleared);
  EXPECT_EQ(dialogs.request.title, J("設定ﾌｧｲﾙ読み込み"));
  EXPECT_EQ(dialogs.request.filter, J("INIﾌｧｲﾙ(*.ini)|*.ini"));
  EXPECT_EQ(dialogs.request.initialDir, dir.path());
  EXPECT_EQ(dialogs.request.fileName, "Folivant.ini");

  // The old file holds what was in memory, the new one is in use.
  EXPECT_NE(ReadFile(dir.file("Folivant.ini")).find("Unsaved"), std::string::npos);
  AppState& a = App();
  EXPECT_EQ(a.settingsFilePath, other);
  ASSERT_EQ(a.SeikeiList.Count(), 1u);
  EXPECT_EQ(TitleNameOf(a.SeikeiList[0]), J("別タイトル"));
  // The program title is the chosen file's name without ".ini".
  EXPECT_EQ(a.programTitle, J("別の設定"));
  EXPECT_EQ(MainWindowCaptionText(), J("別の設定 - ") + "Bob");
  // The file's lastUserNameL, "Bob", is looked up in the user names, and the folder at the same
  // index is taken.
  EXPECT_EQ(a.currentUserDir, "BobDir");

  // Outside Palm mode the caption is the settings name alone.
  a.NotForPalm = "1";
  EXPECT_EQ(SettingsCaption(), J("別の設定"));
}

TEST(SettingsCommands, CancelledChoiceKeepsTheOldFileJustWritten) {
  TempDir dir;
  WorkDirScope scope(dir.path());
  ResetViewHooks();
  WriteSettingsFile(dir.file("Folivant.ini"), "Alpha", "u");
  App().ProxySet = "changed\t8080\t\t";
  ScriptedDialogs dialogs;
  // An empty choice means the user cancelled, so the function returns false and the view callback
  // must not run.
  dialogs.ExpectOpen({});
  EXPECT_FALSE(ChooseAnotherSettingsFile([] { FAIL() << "view cleared on cancel"; }));
  EXPECT_EQ(App().settingsFilePath, dir.file("Folivant.ini"));
  // The proxy change reached the old file, because the write comes before the file dialog.
  EXPECT_NE(ReadFile(dir.file("Folivant.ini")).find("changed\t8080"), std::string::npos);
}

// A settings file the user made read-only is never written, so it does not
// keep the user from reading another one: the write says it is kept as it
// is, and the choice follows.
TEST(SettingsCommands, AReadOnlyFileLetsTheUserReadAnother) {
  TempDir dir;
  WorkDirScope scope(dir.path());
  ResetViewHooks();
  const std::string other = dir.file("other.ini");
  WriteSettingsFile(other, "Beta", "u");
  WriteSettingsFile(dir.file("Folivant.ini"), "Alpha", "u");
  const std::string kept = ReadFile(dir.file("Folivant.ini"));
  // The file is made read-only, and the next line expects the message that the file cannot be
  // saved, followed by the file choice.
  ASSERT_EQ(::chmod(dir.file("Folivant.ini").c_str(), 0444), 0);
  ScriptedDialogs dialogs;
  dialogs.ExpectMessage("を保存できません");
  dialogs.ExpectOpen({other});
  ASSERT_TRUE(ChooseAnotherSettingsFile([] {}));
  EXPECT_EQ(App().settingsFilePath, other);
  EXPECT_EQ(ReadFile(dir.file("Folivant.ini")), kept);
}

TEST(SettingsCommands, NothingIsLoadedWhenTheCurrentSettingsCannotBeWritten) {
  TempDir dir;
  WorkDirScope scope(dir.path());
  ResetViewHooks();
  ResetApp();
  SetDefaultSettings();
  // The folder "gone" does not exist, so saving fails and the choice is never offered.
  App().settingsFilePath = dir.file("gone/Folivant.ini");
  ScriptedDialogs dialogs;
  dialogs.ExpectMessage("を保存できません");  // no file choice follows
  EXPECT_FALSE(ChooseAnotherSettingsFile([] { FAIL() << "view cleared"; }));
  EXPECT_EQ(App().settingsFilePath, dir.file("gone/Folivant.ini"));
}
