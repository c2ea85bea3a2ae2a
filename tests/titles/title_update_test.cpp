// Title update from templates in its three modes, without a window.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "core/AppState.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSupport.h"
#include "tests/titles/TitleToolsTestUtil.h"
#include "titles/TitleUpdate.h"

using testing_support::ReadFile;
using testing_support::ScriptedDialogs;
using testing_support::TempDir;
using testing_support::WorkDirScope;
using testing_support::WriteFile;
using title_tools_test::F;
using title_tools_test::Rec;

namespace {

// Answers the confirmations in order and keeps their texts (UTF-8).
struct ScriptedConfirm {
  std::deque<int> answers;
  std::vector<std::string> texts;
  std::function<int(const std::string&)> Fn() {
    return [this](const std::string& text) {
      texts.push_back(platform::SjisToUtf8(text));
      if (answers.empty()) {
        ADD_FAILURE() << "unexpected confirmation: " << texts.back();
        return static_cast<int>(kKoshinStop);
      }
      const int a = answers.front();
      answers.pop_front();
      return a;
    };
  }
};

void WriteLines(const std::string& path, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  WriteFile(path, text);
}

platform::StringList ReadLines(const std::string& path) {
  platform::StringList l;
  l.LoadFromFile(path);
  return l;
}

// Registered titles and a template file for the title update (mode 1).
struct Mode1 {
  TempDir dir;
  WorkDirScope scope{dir.path()};
  std::string tpl = dir.file("Template.tpl");
  platform::StringList titles;
  Mode1() {
    titles.Add(Rec{"A", "1", "http://a/", "2020/01/01 00:00:00", "", "me", "x"}.Line());  // older: asked
    titles.Add(Rec{"B", "1", "http://b/", "2022/01/01 00:00:00"}.Line());                 // newer: kept
    titles.Add(Rec{"C", "1", "http://c/"}.Line());                                          // no date: asked
    titles.Add(Rec{"Dx", "1", "http://d/", "2030/01/01 00:00:00", "", "", "", "o"}.Line()); // same key: asked
    titles.Add(Rec{"E", "1", "http://e/", "2020.01.01"}.Line());                            // "." date: asked
    titles.Add(Rec{"F", "1", "http://f/", "2020/01/01 00:00:00"}.Line());                 // template without date
    titles.Add(Rec{"G", "1", "http://g/"}.Line());                                          // both without date
    titles.Add(Rec{"H", "1", "http://h/"}.Line());                                          // no template
    WriteLines(tpl, {"; templates", Rec{"A", "1", "http://a2/", "2021/01/01 00:00:00"}.Template(),
                     Rec{"B", "1", "http://b2/", "2021/01/01 00:00:00"}.Template(),
                     Rec{"C", "1", "http://c2/", "2021/01/01 00:00:00"}.Template(),
                     Rec{"D", "1", "http://d/", "2019/01/01 00:00:00", "", "", "", "o"}.Template(),
                     Rec{"E", "1", "http://e2/", "2021/01/01 00:00:00"}.Template(),
                     Rec{"F", "1", "http://f2/"}.Template(), Rec{"G", "1", "http://g2/"}.Template()});
    WriteFile(dir.file("Folivant.ini"), "Version=0.43\r\n");
  }
};

// Answers the first question with "yes to all" and the closing one with yes.
struct YesToAll {
  ScriptedConfirm confirm;
  ScriptedDialogs dialogs;
  TitleUpdateRun run{1};
  explicit YesToAll(const char* closing) {
    confirm.answers = {kKoshinYesToAll};
    dialogs.ExpectMessage(closing, platform::IDYES);
    run.confirm = confirm.Fn();
  }
};

TEST(TitleUpdate, ByDateAndKeyWithYesNoAndYesToAllThenSaveWithABackupCopy) {
  Mode1 m;
  const platform::StringList before = m.titles;
  ScriptedConfirm confirm;
  confirm.answers = {kKoshinYes, kKoshinNo, kKoshinYesToAll};
  ScriptedDialogs dialogs;
  dialogs.ExpectMessage("3件更新されました。\n\n内容を保存しますか？", platform::IDYES);
  TitleUpdateRun run(1);
  run.confirm = confirm.Fn();
  EXPECT_EQ(run.Run(m.tpl, m.titles, ""), 3);

  ASSERT_EQ(confirm.texts.size(), 3u);
  EXPECT_EQ(confirm.texts[0],
            "Aを更新しますか？\r\n\r\n<登録済み内容>\r\nA\r\nhttp://a/\r\n2020/01/01 00:00:00\r\n\r\n"
            "<更新指定内容>\r\nA\r\nhttp://a2/\r\n2021/01/01 00:00:00\r\n");
  EXPECT_NE(confirm.texts[1].find("Cを更新しますか？"), std::string::npos);
  EXPECT_NE(confirm.texts[2].find("Dxを更新しますか？"), std::string::npos);

  ASSERT_EQ(m.titles.Count(), before.Count());
  // A: the template's settings, the user's login kept.
  EXPECT_EQ(F(m.titles[0], 31), "http://a2/");
  EXPECT_EQ(F(m.titles[0], 60), "me");
  EXPECT_EQ(F(m.titles[0], 61), "x");
  EXPECT_EQ(m.titles[1], before[1]);
  EXPECT_EQ(m.titles[2], before[2]);  // answered No
  EXPECT_EQ(TitleNameOf(m.titles[3]), "D");  // Yes to all on the key match
  EXPECT_EQ(F(m.titles[4], 31), "http://e2/");  // replaced after Yes to all without a question
  for (std::size_t i : {5u, 6u, 7u}) EXPECT_EQ(m.titles[i], before[i]);

  // The settings file stays; the backup is a copy of it.
  EXPECT_EQ(ReadFile(m.dir.file("Folivant.ini")), "Version=0.43\r\n");
  EXPECT_EQ(ReadFile(m.dir.file("FolivantBak.ini")), "Version=0.43\r\n");
}

// Patrol knows its titles by name: a title given its template's name (found
// by its address) stays selected, and only when the update is saved.
TEST(TitleUpdate, ARenamedTitleStaysSelectedForPatrol) {
  AppState& a = App();
  const std::string web = a.CheckedWeb, startWeb = a.savedCheckedWeb;
  for (const int save : {platform::IDNO, platform::IDYES}) {
    Mode1 m;
    m.titles.Add(Rec{J("表示"), "1", "http://s/"}.Line());
    WriteLines(m.tpl, {Rec{J("表示ソ"), "1", "http://s/", "2021/01/01 00:00:00"}.Template(),
                       Rec{"D", "1", "http://d/", "2019/01/01 00:00:00", "", "", "", "o"}.Template()});
    a.CheckedWeb = "3\tDx\tB\t" + J("表示") + "\t";
    a.savedCheckedWeb = "1\tDx";
    ScriptedConfirm confirm;
    confirm.answers = {kKoshinYesToAll};
    ScriptedDialogs dialogs;
    dialogs.ExpectMessage("2件更新されました。", save);
    TitleUpdateRun run(1);
    run.confirm = confirm.Fn();
    run.Run(m.tpl, m.titles, "");
    if (save == platform::IDNO) {
      EXPECT_EQ(a.CheckedWeb, "3\tDx\tB\t" + J("表示") + "\t");
      EXPECT_EQ(a.savedCheckedWeb, "1\tDx");
    } else {
      EXPECT_EQ(TitleNameOf(m.titles[3]), "D");
      EXPECT_EQ(TitleNameOf(m.titles[8]), J("表示ソ"));
      EXPECT_EQ(a.CheckedWeb, "3\tD\tB\t" + J("表示ソ") + "\t");
      EXPECT_EQ(a.savedCheckedWeb, "1\tD");
    }
  }
  a.CheckedWeb = web;
  a.savedCheckedWeb = startWeb;
}

// A damaged template line without a name is no title. Found by the address of
// a registered title it must not take that title's name away, nor its patrol
// selection.
TEST(TitleUpdate, ATemplateWithoutANameIsPassedBy) {
  AppState& a = App();
  const std::string web = a.CheckedWeb;
  Mode1 m;
  const platform::StringList before = m.titles;
  a.CheckedWeb = "2\tA\tB";
  WriteLines(m.tpl, {Rec{"", "1", "http://a/", "2029/01/01 00:00:00"}.Template(),
                     "Seikei=\t1\thttp://b/", "Seikei="});
  {
    ScriptedConfirm confirm;
    ScriptedDialogs dialogs;
    dialogs.ExpectMessage("更新対象はありませんでした。");
    TitleUpdateRun run(1);
    run.confirm = confirm.Fn();
    EXPECT_EQ(run.Run(m.tpl, m.titles, ""), 0);
    EXPECT_TRUE(confirm.texts.empty());
  }
  EXPECT_EQ(m.titles.Lines(), before.Lines());
  EXPECT_EQ(a.CheckedWeb, "2\tA\tB");
  a.CheckedWeb = web;
}

// A template file saved in UTF-8 updates the titles in Shift_JIS.
TEST(TitleUpdate, AUtf8TemplateFileIsReadInShiftJis) {
  Mode1 m;
  WriteFile(m.tpl, platform::SjisToUtf8(Rec{J("ﾆｭｰｽ表示"), "1", "http://h/"}.Template() + "\r\n"));
  ScriptedConfirm confirm;
  confirm.answers = {kKoshinYes};
  ScriptedDialogs dialogs;
  dialogs.ExpectMessage("1件更新されました。", platform::IDYES);
  TitleUpdateRun run(1);
  run.confirm = confirm.Fn();
  EXPECT_EQ(run.Run(m.tpl, m.titles, ""), 1);
  EXPECT_EQ(TitleNameOf(m.titles[7]), J("ﾆｭｰｽ表示"));
}

// A template file that is there but cannot be read is said as such, not
// taken for one without newer templates; nothing is compared or written.
TEST(TitleUpdate, ATemplateFileThatCannotBeReadIsSaid) {
  for (int mode : {1, 3}) {
    SCOPED_TRACE(mode);
    Mode1 m;
    std::remove(m.tpl.c_str());
    ASSERT_EQ(symlink("/proc/self/mem", m.tpl.c_str()), 0);  // a file whose reading fails
    const platform::StringList before = m.titles;
    ScriptedConfirm confirm;
    ScriptedDialogs dialogs;
    dialogs.ExpectMessage("Template.tplを読めませんでした。", platform::IDOK);
    TitleUpdateRun run(mode);
    run.confirm = confirm.Fn();
    EXPECT_EQ(run.Run(m.tpl, m.titles, ""), 0);
    EXPECT_TRUE(confirm.texts.empty());
    EXPECT_EQ(m.titles.Lines(), before.Lines());
    EXPECT_FALSE(platform::FileExists(m.dir.file("FolivantBak.ini")));
    struct stat st {};
    ASSERT_EQ(lstat(m.tpl.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
  }
}

TEST(TitleUpdate, AnExistingBackupStays) {
  Mode1 m;
  WriteFile(m.dir.file("FolivantBak.ini"), "first backup");
  YesToAll update("4件更新されました。");
  EXPECT_EQ(update.run.Run(m.tpl, m.titles, ""), 4);
  EXPECT_EQ(update.confirm.texts.size(), 1u);
  EXPECT_EQ(ReadFile(m.dir.file("FolivantBak.ini")), "first backup");
  EXPECT_EQ(ReadFile(m.dir.file("Folivant.ini")), "Version=0.43\r\n");
}

// A settings file that came as "FOLIVANT.INI" is the one the program reads
// and writes: it is the one backed up.
TEST(TitleUpdate, TheBackupIsOfASettingsFileNamedInOtherCase) {
  Mode1 m;
  std::filesystem::rename(m.dir.file("Folivant.ini"), m.dir.file("FOLIVANT.INI"));
  YesToAll update("4件更新されました。");
  EXPECT_EQ(update.run.Run(m.tpl, m.titles, ""), 4);
  EXPECT_EQ(ReadFile(m.dir.file("FolivantBak.ini")), "Version=0.43\r\n");
  EXPECT_EQ(ReadFile(m.dir.file("FOLIVANT.INI")), "Version=0.43\r\n");
}

// On a disk too full for a copy, the backup is made all the same, and the
// settings written at the close leave it as it was. Before, no backup was made
// and nothing said so.
TEST(TitleUpdate, TheBackupIsMadeOnAFullDisk) {
  Mode1 m;
  YesToAll update("4件更新されました。");
  {
    testing_support::FileSizeLimit full(4);
    EXPECT_EQ(update.run.Run(m.tpl, m.titles, ""), 4);
  }
  EXPECT_EQ(ReadFile(m.dir.file("FolivantBak.ini")), "Version=0.43\r\n");
  ASSERT_TRUE(platform::WriteFileAtomic(m.dir.file("Folivant.ini"), "Version=0.43\r\nSeikei=new\r\n", 0600));
  EXPECT_EQ(ReadFile(m.dir.file("FolivantBak.ini")), "Version=0.43\r\n");
}

TEST(TitleUpdate, StopEndsTheLoopAndNoToSaveKeepsEverything) {
  {
    // Stop on the first question: nothing counted.
    Mode1 m;
    const platform::StringList before = m.titles;
    ScriptedConfirm confirm;
    confirm.answers = {kKoshinStop};
    ScriptedDialogs dialogs;
    dialogs.ExpectMessage("更新対象はありませんでした。");
    TitleUpdateRun run(1);
    run.confirm = confirm.Fn();
    EXPECT_EQ(run.Run(m.tpl, m.titles, ""), 0);
    EXPECT_EQ(m.titles, before);
    EXPECT_FALSE(platform::FileExists(m.dir.file("FolivantBak.ini")));
  }
  {
    // Yes, then Stop: the change counted so far is offered; No throws it away.
    Mode1 m;
    const platform::StringList before = m.titles;
    ScriptedConfirm confirm;
    confirm.answers = {kKoshinYes, kKoshinStop};
    ScriptedDialogs dialogs;
    dialogs.ExpectMessage("1件更新されました。", platform::IDNO);
    TitleUpdateRun run(1);
    run.confirm = confirm.Fn();
    EXPECT_EQ(run.Run(m.tpl, m.titles, ""), 0);
    EXPECT_EQ(confirm.texts.size(), 2u);  // Dx was never asked
    EXPECT_EQ(m.titles, before);
    EXPECT_FALSE(platform::FileExists(m.dir.file("FolivantBak.ini")));
  }
}

TEST(TitleUpdate, TemplateUpdateNeverWritesTheUsersLoginIntoTheFile) {
  TempDir dir;
  WorkDirScope scope(dir.path());
  const std::string tpl = dir.file("Template.tpl");
  WriteLines(tpl, {"; header", Rec{"T1", "1", "http://t1/", "2021/01/01 00:00:00"}.Template(),
                   Rec{"T2", "F", "http://t2/", "2020/01/01 00:00:00", "", "?"}.Template()});
  platform::StringList titles;
  titles.Add(Rec{"T1", "1", "http://t1new/", "", "", "me", "secret"}.Line());  // no date: asked
  titles.Add(Rec{"T2", "F", "http://t2new/", "2022/01/01 00:00:00", "", "you", "pw"}.Line());
  const platform::StringList before = titles;
  ScriptedConfirm confirm;
  confirm.answers = {kKoshinYes, kKoshinYes};
  ScriptedDialogs dialogs;
  dialogs.ExpectMessage("2件更新されました。\n\nTemplate.tplを保存しますか？", platform::IDYES);
  TitleUpdateRun run(3);
  run.confirm = confirm.Fn();
  EXPECT_EQ(run.Run(tpl, titles, ""), 2);
  EXPECT_EQ(titles, before);  // the registered titles are never changed here

  const platform::StringList lines = ReadLines(tpl);
  ASSERT_EQ(lines.Count(), 3u);
  EXPECT_EQ(lines[0], "; header");
  for (std::size_t i : {1u, 2u}) {
    EXPECT_EQ(F(lines[i], 60), "?");
    EXPECT_EQ(F(lines[i], 61), "");
  }
  EXPECT_EQ(F(lines[1], 31), "http://t1new/");
  EXPECT_EQ(F(lines[2], 31), "http://t2new/");
  EXPECT_EQ(ReadFile(tpl).find("secret"), std::string::npos);
  EXPECT_EQ(ReadFile(tpl).find("me\t"), std::string::npos);
}

// A template file kept elsewhere through a link takes the update where the
// link leads, and the link stays; a template file made read-only keeps its
// text and the save is reported.
TEST(TitleUpdate, TemplateUpdateWritesThroughALinkAndKeepsAReadOnlyFile) {
  TempDir dir;
  WorkDirScope scope(dir.path());
  const std::string old = Rec{"T1", "1", "http://t1/", "2021/01/01 00:00:00"}.Template();
  platform::StringList titles;
  titles.Add(Rec{"T1", "1", "http://t1new/"}.Line());  // no date: asked
  {
    const std::string shared = dir.file("shared");
    ASSERT_EQ(::mkdir(shared.c_str(), 0755), 0);
    const std::string kept = shared + "/Template.tpl";
    WriteLines(kept, {old});
    const std::string tpl = dir.file("Template.tpl");
    ASSERT_EQ(::symlink(kept.c_str(), tpl.c_str()), 0);
    ScriptedDialogs dialogs;
    dialogs.ExpectMessage("1件更新されました。\n\nTemplate.tplを保存しますか？", platform::IDYES);
    ScriptedConfirm confirm;
    confirm.answers = {kKoshinYes};
    TitleUpdateRun run(3);
    run.confirm = confirm.Fn();
    EXPECT_EQ(run.Run(tpl, titles, ""), 1);
    struct stat st {};
    ASSERT_EQ(::lstat(tpl.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    const platform::StringList lines = ReadLines(kept);
    ASSERT_EQ(lines.Count(), 1u);
    EXPECT_EQ(F(lines[0], 31), "http://t1new/");
  }
  {
    const std::string tpl = dir.file("ReadOnly.tpl");
    WriteLines(tpl, {old});
    ASSERT_EQ(::chmod(tpl.c_str(), 0444), 0);
    ScriptedDialogs dialogs;
    dialogs.ExpectMessage("1件更新されました。\n\nReadOnly.tplを保存しますか？", platform::IDYES)
        .ExpectMessage("ReadOnly.tplを保存できませんでした。");
    ScriptedConfirm confirm;
    confirm.answers = {kKoshinYes};
    TitleUpdateRun run(3);
    run.confirm = confirm.Fn();
    EXPECT_EQ(run.Run(tpl, titles, ""), 0);
    EXPECT_EQ(ReadFile(tpl), old + "\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(tpl.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
  }
}

TEST(TitleUpdate, TemplateAdditionFromPastedLines) {
  TempDir dir;
  WorkDirScope scope(dir.path());
  const std::string tpl = dir.file("Template.tpl");
  const std::string t1 = Rec{"T1", "1", "http://t1/", "2021/01/01 00:00:00"}.Template();
  WriteLines(tpl, {t1, Rec{"T2", "1", "http://t2/"}.Template(), "; trailer"});
  const std::string pasted =
      "New1\thttp://n1/\r\n"       // new: asked after the last template, Yes
      "http://x\thttp://y\r\n"     // title begins with http: ignored
      "NoTab\r\n"                  // no URL: ignored
      "Ftp\tftp://f/\r\n"          // URL without http: ignored
      "\thttp://t2/\r\n"            // no title: ignored
      "T1\thttp://other/\r\n"      // same name: no change
      "Renamed\thttp://t2/\r\n"    // same key as T2: confirmation, Yes
      "New1\thttp://n1b/\r\n";     // not compared with the line added before: asked again, No
  platform::StringList titles;
  ScriptedConfirm confirm;
  confirm.answers = {kKoshinYes};
  ScriptedDialogs dialogs;
  dialogs.ExpectMessage("New1を追加しますか？", platform::IDYES)
      .ExpectMessage("New1を追加しますか？", platform::IDNO)
      .ExpectMessage("2件更新されました。\n\n内容を保存しますか？", platform::IDYES);
  TitleUpdateRun run(4);
  run.confirm = confirm.Fn();
  EXPECT_EQ(run.Run(tpl, titles, pasted), 2);
  ASSERT_EQ(confirm.texts.size(), 1u);
  EXPECT_EQ(confirm.texts[0].rfind("T2を更新しますか？", 0), 0u);

  const platform::StringList lines = ReadLines(tpl);
  ASSERT_EQ(lines.Count(), 4u);
  EXPECT_EQ(lines[0], t1);
  EXPECT_EQ(lines[1], PastedLineRecord("Renamed", "http://t2/"));
  EXPECT_EQ(lines[2], "; trailer");
  EXPECT_EQ(lines[3], PastedLineRecord("New1", "http://n1/"));
  EXPECT_TRUE(titles.Empty());
}

TEST(TitleUpdate, TemplateAdditionCancelAndEmptyFile) {
  TempDir dir;
  WorkDirScope scope(dir.path());
  const std::string tpl = dir.file("Template.tpl");
  {
    // Cancel in the addition question ends the loop.
    WriteLines(tpl, {Rec{"T1", "1", "http://t1/"}.Template()});
    platform::StringList titles;
    ScriptedDialogs dialogs;
    dialogs.ExpectMessage("N1を追加しますか？", platform::IDCANCEL).ExpectMessage("更新対象はありませんでした。");
    TitleUpdateRun run(4);
    EXPECT_EQ(run.Run(tpl, titles, "N1\thttp://1/\r\nN2\thttp://2/\r\n"), 0);
  }
  {
    // An empty template file offers nothing.
    WriteFile(tpl, "");
    platform::StringList titles;
    ScriptedDialogs dialogs;
    dialogs.ExpectMessage("更新対象はありませんでした。");
    TitleUpdateRun run(4);
    EXPECT_EQ(run.Run(tpl, titles, "N1\thttp://1/\r\n"), 0);
    EXPECT_EQ(ReadFile(tpl), "");
  }
}

TEST(TitleUpdate, PastedRecordHasTheFieldsOfAnOrdinaryWebTitle) {
  const std::string r = PastedLineRecord(J("天気"), "http://w/");
  EXPECT_EQ(std::count(r.begin(), r.end(), '\t'), 57);
  EXPECT_EQ(F(r, 1), "Seikei=" + J("天気"));
  EXPECT_EQ(F(r, 14), "20");
  EXPECT_EQ(F(r, 20), "4");
  EXPECT_EQ(F(r, 26), "2");
  EXPECT_EQ(F(r, 30), "1");
  EXPECT_EQ(F(r, 31), "http://w/");
  for (int n = 40; n <= 46; ++n) EXPECT_EQ(F(r, n), "1") << n;
  EXPECT_EQ(F(r, 57), "");
  EXPECT_EQ(RecordsFromPastedText("HTTP://x\thttp://y\r\nName\tHTTPS://z\r\n").Count(), 1u);
}

}  // namespace

namespace {

// The question names the titles as they stand: 泄 and 餃 become 0x14 0x14
// only in a database name inside a .pdb.
TEST(TitleUpdate, TheQuestionShowsNamesWith泄And餃) {
  const KoshinKeys o = KoshinKeysOf(Rec{J("餃子の店"), "1", "http://g/"}.Template());
  const KoshinKeys n = KoshinKeysOf(Rec{J("泄の店"), "1", "http://g/"}.Template());
  EXPECT_EQ(o.name, J("餃子の店"));
  EXPECT_NE(o.name, KoshinKeysOf(Rec{"\x14\x14" + J("子の店")}.Template()).name);
  EXPECT_EQ(platform::SjisToUtf8(UpdateQuestionText(o, n)),
            "餃子の店を更新しますか？\r\n\r\n<登録済み内容>\r\n餃子の店\r\nhttp://g/\r\n\r\n<更新指定内容>\r\n泄の店\r\n"
            "http://g/\r\n");
}

}  // namespace
