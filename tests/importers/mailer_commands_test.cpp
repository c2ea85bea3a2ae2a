#include <gtest/gtest.h>

#include <filesystem>

#include "core/Helpers.h"
#include "core/Status.h"
#include "docbuild/DocumentList.h"
#include "importers/DroppedFiles.h"
#include "importers/MailImport.h"
#include "importers/MailerCommands.h"
#include "platform/Codec.h"
#include "tests/importers/DbxBuilder.h"
#include "tests/importers/MailParserFixture.h"
#include "tests/support/ScriptedDialogs.h"

using testing_support::ReadFile;
using testing_support::ScriptedDialogs;
using testing_support::WriteFile;
namespace fs = std::filesystem;

namespace {

// The scripted dialogs, keeping what each open dialog was asked to show.
class RecordingDialogs : public ScriptedDialogs {
 public:
  std::vector<platform::FileDialogRequest> requests;
  std::vector<std::string> OpenFiles(const platform::FileDialogRequest& r) override {
    requests.push_back(r);
    return ScriptedDialogs::OpenFiles(r);
  }
};

struct Expected {
  void (*handler)();
  const char* title;  // UTF-8
  const char* filter;
  const char* start;
  const char* end;
  int kind;
  std::string SettingsFields::*folder;
  std::string SettingsFields::*date;
  const char* mailer;
};

const Expected kCommands[] = {
    {&OutlookExpress51Click, "Outlook Express5 ﾒｰﾙ　速攻ｲﾝｽﾄｰﾙ(複数選択可能)",
     "Outlook Express5 ﾒｰﾙ|*.dbx|すべてのﾌｧｲﾙ(*.*)|*.*", "Return-Path:", "", 3, &SettingsFields::OE5MailFolder,
     &SettingsFields::OE5MailDate, "Outlook Express5"},
    {&OutlookExpress5eml1Click, "Outlook Express5 ﾒｰﾙ　速攻ｲﾝｽﾄｰﾙ(複数選択可能)",
     "Outlook Express5 ﾒｰﾙ(*.eml)|*.eml|すべてのﾌｧｲﾙ(*.*)|*.*", "", "", 0, &SettingsFields::InternetMailFolder5,
     &SettingsFields::InternetMailDate5, "Outlook Express5"},
    {&NetscapeS1Click, "Netscape ﾒｰﾙ　速攻ｲﾝｽﾄｰﾙ(複数選択可能)", "Netscape ﾒｰﾙ|*.*|すべてのﾌｧｲﾙ(*.*)|*.*", "From - ",
     "", 0, &SettingsFields::InternetMailFolder1, &SettingsFields::InternetMailDate1, "Netscape"},
    {&BeckyB1Click, "Becky! ﾒｰﾙ　速攻ｲﾝｽﾄｰﾙ(複数選択可能)", "Becky! ﾒｰﾙ(*.mbx)|*.mbx|すべてのﾌｧｲﾙ(*.*)|*.*", "", ".",
     0, &SettingsFields::InternetMailFolder2, &SettingsFields::InternetMailDate2, "Becky!"},
    {&EudraProU1Click, "EudoraPro ﾒｰﾙ　速攻ｲﾝｽﾄｰﾙ(複数選択可能)", "EudoraPro ﾒｰﾙ(*.mbx)|*.mbx|すべてのﾌｧｲﾙ(*.*)|*.*",
     "From ???@???", "", 0, &SettingsFields::InternetMailFolder3, &SettingsFields::InternetMailDate3, "EudoraPro"},
    {&DatulaD1Click, "Datula ﾒｰﾙ　速攻ｲﾝｽﾄｰﾙ(複数選択可能)", "Datula ﾒｰﾙ(*.mbx)|*.mbx|すべてのﾌｧｲﾙ(*.*)|*.*", "", ".",
     1, &SettingsFields::InternetMailFolder4, &SettingsFields::InternetMailDate4, "Datula"},
    {&M8Click, "MyMailer ﾒｰﾙ　速攻ｲﾝｽﾄｰﾙ(複数選択可能)", "MyMailer ﾒｰﾙ(*.mbx)|*.mbx|すべてのﾌｧｲﾙ(*.*)|*.*", "", ".",
     10, &SettingsFields::InternetMailFolder10, &SettingsFields::InternetMailDate10, "MyMailer"},
    {&NotesT1Click, "Notes ﾒｰﾙ　速攻ｲﾝｽﾄｰﾙ(複数選択可能)", "Notes ﾒｰﾙ(*.txt)|*.txt|すべてのﾌｧｲﾙ(*.*)|*.*", "", ".", 2,
     &SettingsFields::NotesMailFolder, &SettingsFields::NotesMailDate, "Notes"},
};

struct CommandFixture : MailParserFixture {
  CommandFixture() {
    AppState& a = App();
    a.MyMailer = "MyMailer\t0\t1\t.\tmbx\tDate:\tFrom:\tSubject:\t";
    a.Mailer = "before";
    fs::create_directories(Path("mail"));
    for (const Expected& e : kCommands) {
      a.*e.folder = platform::Utf8ToSjis(Path("mail"));
      a.*e.date = "2000/01/01/00:00:00";
    }
  }
};

TEST(MailerCommands, TableAsTheDialogAndTheImportSeeIt) {
  CommandFixture fx;
  const std::vector<MailerCommand> table = MailerCommandTable();
  ASSERT_EQ(table.size(), std::size(kCommands));
  for (std::size_t i = 0; i < table.size(); ++i) {
    const Expected& e = kCommands[i];
    SCOPED_TRACE(e.title);
    EXPECT_EQ(table[i].mailerKind, e.kind);
    EXPECT_EQ(table[i].folderKey, e.folder);
    EXPECT_EQ(table[i].dateKey, e.date);
    RecordingDialogs dialogs;
    dialogs.ExpectOpen({});  // cancelled
    mailStartMarker = mailEndMarker = "stale";
    e.handler();
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(platform::SjisToUtf8(dialogs.requests[0].title), e.title);
    EXPECT_EQ(platform::SjisToUtf8(dialogs.requests[0].filter), e.filter);
    EXPECT_EQ(dialogs.requests[0].initialDir, fx.Path("mail"));
    EXPECT_TRUE(dialogs.requests[0].multiSelect);
    EXPECT_EQ(mailStartMarker, e.start);
    EXPECT_EQ(mailEndMarker, e.end);
    // Cancelled: the keys and Mailer stay.
    EXPECT_EQ(App().*e.date, "2000/01/01/00:00:00");
    EXPECT_EQ(App().*e.folder, platform::Utf8ToSjis(fx.Path("mail")));
    EXPECT_EQ(App().Mailer, "before");
  }
}

TEST(MailerCommands, KeysStoredAfterAReadOnly) {
  CommandFixture fx;
  AppState& a = App();
  fs::create_directories(fx.Path("box"));
  const std::string mail = "Date: Mon, 7 Dec 2026 10:00:00\r\nSubject: n\r\n\r\nbody\r\n\r\n.\r\n";
  WriteFile(fx.Path("box/notes.txt"), mail);
  {
    ScriptedDialogs dialogs;
    dialogs.ExpectOpen({fx.Path("box/missing.txt")});
    dialogs.ExpectMessage("missing.txtが読めません");
    NotesT1Click();
  }
  EXPECT_EQ(a.NotesMailDate, "2000/01/01/00:00:00");
  EXPECT_EQ(a.Mailer, "before");
  {
    ScriptedDialogs dialogs;
    dialogs.ExpectOpen({fx.Path("box/notes.txt")});
    WriteFile(fx.Path("box/notes.txt"), "PostedDate:  2026/12/07 10:00:00\r\nSubject: n\r\n\r\nbody\r\n\r\n.\r\n");
    NotesT1Click();
  }
  EXPECT_EQ(a.NotesMailDate, "2026/12/07 10:00:00");
  EXPECT_EQ(a.NotesMailFolder, platform::Utf8ToSjis(fx.Path("box/")));
  EXPECT_EQ(a.Mailer, "Notes");
  // A folder key that names no folder (a path of another system) opens the work folder and keeps its value.
  a.InternetMailFolder2 = "C:\\Mail";
  RecordingDialogs dialogs;
  dialogs.ExpectOpen({});
  BeckyB1Click();
  EXPECT_EQ(dialogs.requests[0].initialDir, fx.work.path());
  EXPECT_EQ(a.InternetMailFolder2, "C:\\Mail");
}

// A mailbox in a folder whose name a Mac wrote (a voiced kana as the kana
// and a combining mark) keeps that folder, with its kana composed as the
// settings file can hold it, and the next import starts in it.
TEST(MailerCommands, AFolderNamedOnAMacIsKeptAndStartedIn) {
  CommandFixture fx;
  AppState& a = App();
  const std::string folder = fx.Path("\xE3\x82\xBF\xE3\x82\x99\xE3\x82\xA6\xE3\x83\xB3");  // タ゛ウン: ダウン taken apart
  fs::create_directories(folder);
  WriteFile(folder + "/notes.txt", "PostedDate:  2026/12/07 10:00:00\r\nSubject: n\r\n\r\nbody\r\n\r\n.\r\n");
  {
    ScriptedDialogs dialogs;
    dialogs.ExpectOpen({folder + "/notes.txt"});
    NotesT1Click();
  }
  EXPECT_EQ(a.NotesMailFolder, platform::Utf8ToSjis(fx.Path("ダウン/")));
  RecordingDialogs dialogs;
  dialogs.ExpectOpen({});
  NotesT1Click();
  EXPECT_EQ(fs::path(dialogs.requests[0].initialDir), fs::path(folder + "/").parent_path());
}

// The HTML list page is written once the import's documents are made, so that
// it lists their pages and their links back to it find their entries.
TEST(MailerCommands, TheHtmlListPageIsWrittenAfterTheImportsDocuments) {
  CommandFixture fx;
  std::vector<std::size_t> listWrites;  // the documents made at each write
  ListHooks().WriteHtmlDocList = [&] { listWrites.push_back(fx.installs.size()); };
  fs::create_directories(fx.Path("box"));
  WriteFile(fx.Path("box/notes.txt"), "PostedDate:  2026/12/07 10:00:00\r\nSubject: n\r\n\r\nbody\r\n\r\n.\r\n"
                                      "PostedDate:  2026/12/08 10:00:00\r\nSubject: m\r\n\r\nbody\r\n\r\n.\r\n");
  {
    ScriptedDialogs dialogs;
    dialogs.ExpectOpen({fx.Path("box/notes.txt")});
    NotesT1Click();
  }
  ListHooks().WriteHtmlDocList = nullptr;
  ASSERT_EQ(fx.installs.size(), 2u);
  ASSERT_FALSE(listWrites.empty());
  EXPECT_EQ(listWrites.back(), 2u);
}

TEST(MailerCommands, MyMailerWithBothMarkerSwitches) {
  CommandFixture fx;
  AppState& a = App();
  a.MyMailer = J("私の\t1\t1\t----\ttxt\t日付：\tFrom:\tSubject:\t本文：\t");
  RecordingDialogs dialogs;
  dialogs.ExpectOpen({});
  M8Click();
  EXPECT_EQ(mailStartMarker, "----");
  EXPECT_EQ(mailEndMarker, "----");
  EXPECT_EQ(a.myMailerDateHeader, J("日付："));
  EXPECT_EQ(a.myMailerBodySeparator, J("本文："));
  EXPECT_EQ(platform::SjisToUtf8(dialogs.requests[0].filter), "私の ﾒｰﾙ(*.txt)|*.txt|すべてのﾌｧｲﾙ(*.*)|*.*");
  // The parser splits by the start marker alone.
  WriteFile(fx.Path("my.txt"), J("----\r\n日付：Mon, 1 Dec 2026 10:00:00\r\n本文：\r\none\r\n----\r\n日付：Mon, 2 Dec 2026 "
                                 "10:00:00\r\n本文：\r\ntwo\r\n"));
  dialogs.ExpectOpen({fx.Path("my.txt")});
  M8Click();
  ASSERT_EQ(fx.installs.size(), 2u);
  EXPECT_EQ(a.InternetMailDate10, "2026/12/02 10:00:00");
  EXPECT_EQ(a.Mailer, J("私の"));
}

// The same mailbox imported again (after a restart too) makes no mail twice:
// the newest one, dated the since-date itself, was made the first time. A
// mail of that same second that came into the box since is new.
TEST(MailerCommands, BeckyTwiceMakesNoMailTwice) {
  CommandFixture fx;
  AppState& a = App();
  a.MailOption = "1\t1\t1\t1\t0\t0\t24\t0\t0\t0\t1\t";
  auto mail = [](int day, const std::string& subject, const std::string& id) {
    return "Date: Mon, " + std::to_string(day) + " Dec 2026 10:00:00\r\nSubject: " + subject + "\r\n" +
           (id.empty() ? "" : "Message-ID: <" + id + "@example.jp>\r\n") + "\r\nbody\r\n.\r\n";
  };
  WriteFile(fx.Path("mail/in.mbx"), mail(1, "d1", "1") + mail(3, "d3", "3") + mail(2, "d2", "2") +
                                         mail(3, "d3b", ""));
  ScriptedDialogs dialogs;
  dialogs.ExpectOpen({fx.Path("mail/in.mbx")});
  BeckyB1Click();
  ASSERT_EQ(fx.installs.size(), 3u);  // d2 is older than d3, taken before it
  EXPECT_EQ(a.InternetMailDate2, "2026/12/03 10:00:00");
  EXPECT_TRUE(a.mailKeysAtSince.empty());  // no other import asks about them
  fx.installs.clear();
  // What the settings file keeps through a restart: the two mails of that date.
  EXPECT_EQ(a.mailerTakenList.Count(), 2u);
  dialogs.ExpectOpen({fx.Path("mail/in.mbx")});
  BeckyB1Click();
  EXPECT_EQ(fx.installs.size(), 0u);
  // Another mail of that second, and a later one.
  WriteFile(fx.Path("mail/in.mbx"), mail(1, "d1", "1") + mail(3, "d3", "3") + mail(3, "d3c", "3c") +
                                         mail(3, "d3b", "") + mail(4, "d4", "4"));
  dialogs.ExpectOpen({fx.Path("mail/in.mbx")});
  BeckyB1Click();
  ASSERT_EQ(fx.installs.size(), 2u);
  EXPECT_NE(fx.installs[0].text.find("Subject: d3c"), std::string::npos);
  EXPECT_NE(fx.installs[1].text.find("Subject: d4"), std::string::npos);
  EXPECT_EQ(a.mailerTakenList.Lines(), std::vector<std::string>{"BeckyB1\t2026/12/04 10:00:00\t" +
                                                                 MailKeyOf({"Message-ID: <4@example.jp>"})});
  // Another mailer's keys are its own: the same mail of that date in a
  // single mail file is new to it, and only the second time already made.
  a.InternetMailDate5 = "2026/12/04 10:00:00";
  WriteFile(fx.Path("mail/one.eml"), mail(4, "d4", "4"));
  for (std::size_t made : {1u, 0u}) {
    fx.installs.clear();
    dialogs.ExpectOpen({fx.Path("mail/one.eml")});
    OutlookExpress5eml1Click();
    EXPECT_EQ(fx.installs.size(), made);
  }
  EXPECT_EQ(a.mailerTakenList.Count(), 2u);
  // A Message-ID folded onto the next line is the same mail; without one the
  // Date, From and Subject lines tell mails apart.
  EXPECT_EQ(MailKeyOf({"Message-ID:", " <4@example.jp>", "X-Status: 1"}), MailKeyOf({"message-id: <4@example.jp>"}));
  EXPECT_NE(MailKeyOf({"Date: x", "Subject: a", "X-Status: 1"}), MailKeyOf({"Date: x", "Subject: b", "X-Status: 1"}));
  EXPECT_EQ(MailKeyOf({"Date: x", "Subject: a", "X-Status: 1"}), MailKeyOf({"Date: x", "Subject: a", "X-Status: 2"}));
}

// ---- the automatic search ----

TEST(AutomaticSearch, SectionsPerFileAndTheResultFile) {
  CommandFixture fx;
  App().MailOption = "0\t0\t1\t0\t0\t0\t24\t0\t0\t0\t1\t";
  DbxBuilder b;
  b.Root(b.Node({{b.Record84(b.Chain("Subject: about tokyo\r\n\r\nsee http://tokyo.example/ tokyo\r\nother\r\n"))}}));
  WriteFile(fx.Path("f.dbx"), b.data);
  DbxBuilder empty;
  empty.Root(empty.Node({}));
  WriteFile(fx.Path("empty.dbx"), empty.data);
  WriteFile(fx.Path("p.html"), platform::ConvertEncoding(
                                   "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=EUC-JP\">"
                                   "</head><body><p>東京の天気</p><p>大阪</p></body></html>",
                                   "UTF-8", "EUC-JP"));
  // A page in EUC-JP with a stray byte, which the code recognition alone
  // takes for another code: it is read in the code its meta tag declares.
  WriteFile(fx.Path("cut.html"),
            "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=EUC-JP\"></head><body><p>" +
                platform::ConvertEncoding("日本語日本語日本語日本語日本語日本語", "UTF-8", "EUC-JP") + "\x80 " +
                platform::ConvertEncoding("東京", "UTF-8", "EUC-JP") + "</p></body></html>");
  WriteFile(fx.Path("blank.html"), "<html><body><script>x</script></body></html>");
  WriteFile(fx.Path("t.txt"), J("東京 tokyo\r\nnothing\r\n"));
  WriteFile(fx.Path("x.doc"), "tokyo");
  WriteFile(fx.Path("accessList.txt"), fx.Path("f.dbx") + "\r\n" + fx.Path("empty.dbx") + "\r\n" + fx.Path("p.html") +
                                           "\r\n" + fx.Path("cut.html") + "\r\n" + fx.Path("blank.html") + "\r\n" + fx.Path("t.txt") + "\r\n" +
                                           fx.Path("gone.txt") + "\r\n" + fx.Path("x.doc") + "\r\n");
  WriteFile(fx.Path("keyword.txt"), J("tokyo\r\n東京\r\n"));
  WriteFile(fx.Path("FindUrl.txt"), "stale tokyo line\r\n");  // never credited to the empty .dbx
  ScriptedDialogs dialogs;
  dialogs.ExpectMessage("empty.dbxが読めません");
  Find1Click();
  const std::string rule(37, '=');
  auto section = [&](const std::string& name) {
    return rule + "\r\n" + platform::Utf8ToSjis(fx.Path(name)) + "\r\n" + rule + "\r\n";
  };
  const std::string expected = section("f.dbx") + "Subject: about tokyo\r\nsee http://tokyo.example/ tokyo\r\n" +
                               section("p.html") + J("東京の天気\r\n") + section("cut.html") +
                               J("日本語日本語日本語日本語日本語日本語 東京\r\n") + section("blank.html") + section("t.txt") +
                               J("東京 tokyo\r\n東京 tokyo\r\n") + section("x.doc");
  EXPECT_EQ(ReadFile(fx.Path("maildataList.txt")), expected);
  EXPECT_EQ(EditorText(), expected);
  EXPECT_FALSE(fs::exists(fx.Path("FindUrl.txt")));

  // An empty keyword list: headings only.
  WriteFile(fx.Path("keyword.txt"), "");
  WriteFile(fx.Path("accessList.txt"), fx.Path("t.txt") + "\r\n");
  Find1Click();
  EXPECT_EQ(ReadFile(fx.Path("maildataList.txt")), section("t.txt"));
  // Without a keyword list nothing happens.
  fs::remove(fx.Path("keyword.txt"));
  fs::remove(fx.Path("maildataList.txt"));
  Find1Click();
  EXPECT_FALSE(fs::exists(fx.Path("maildataList.txt")));
}

// The search of a mailbox builds no document: with the name taken from the
// subject, the next document built of other text was named after the last
// mail searched.
TEST(AutomaticSearch, NamesNoDocumentAfterAMailSearched) {
  CommandFixture fx;
  App().MailOption = "0\t0\t1\t0\t0\t0\t24\t1\t0\t0\t1\t";
  DbxBuilder b;
  b.Root(b.Node({{b.Record84(b.Chain("Subject: about tokyo\r\n\r\nsee tokyo\r\n"))}}));
  WriteFile(fx.Path("f.dbx"), b.data);
  WriteFile(fx.Path("accessList.txt"), fx.Path("f.dbx") + "\r\n");
  WriteFile(fx.Path("keyword.txt"), "tokyo\r\n");
  ScriptedDialogs dialogs;
  Find1Click();
  EXPECT_NE(EditorText().find("see tokyo"), std::string::npos);
  EXPECT_EQ(::Run().nextDocTitle, "");
}

// An import hands over 2000 mails of a mailbox and leaves the rest to the
// next import; the search has no next time. Of a folder of more mails, the
// newest were never searched and their words never found.
TEST(AutomaticSearch, ReadsEveryMailOfALargeMailbox) {
  CommandFixture fx;
  App().MailOption = "0\t0\t1\t0\t0\t0\t24\t0\t0\t0\t1\t";
  constexpr int kMails = 2003;
  DbxBuilder b;
  // Nodes of 100 entries, each node the right child of the last entry of the one before.
  std::vector<std::uint32_t> records;
  for (int i = 0; i < kMails; ++i)
    records.push_back(b.Record84(b.Chain("Subject: mail " + std::to_string(i) + "\r\n\r\n" +
                                         (i == 3 || i >= kMails - 2 ? "needle " : "hay ") + std::to_string(i) +
                                         "\r\n")));
  std::uint32_t child = 0;
  std::int32_t below = 0;
  for (int end = kMails; end > 0; end -= 100) {
    std::vector<DbxBuilder::Entry> entries;
    for (int i = std::max(0, end - 100); i < end; ++i) entries.push_back({records[static_cast<std::size_t>(i)]});
    entries.back().child = child;
    entries.back().childValues = below;
    below += static_cast<std::int32_t>(entries.size());
    child = b.Node(entries);
  }
  b.Root(child);
  WriteFile(fx.Path("big.dbx"), b.data);
  WriteFile(fx.Path("accessList.txt"), fx.Path("big.dbx") + "\r\n");
  WriteFile(fx.Path("keyword.txt"), "needle\r\n");
  ScriptedDialogs dialogs;
  Find1Click();
  const std::string rule(37, '=');
  EXPECT_EQ(ReadFile(fx.Path("maildataList.txt")), rule + "\r\n" + platform::Utf8ToSjis(fx.Path("big.dbx")) + "\r\n" +
                                                       rule + "\r\nneedle 3\r\nneedle 2001\r\nneedle 2002\r\n");
}

// Lists written with an editor of this system are in UTF-8, often with its
// mark. The words were compared byte for byte with the Shift_JIS text of mails
// and pages, so no Japanese word was ever found there; a UTF-8 text file gave
// its lines in UTF-8 among Shift_JIS ones; a marked list lost its first path.
TEST(AutomaticSearch, ListsAndTextFilesInOtherJapaneseCodes) {
  CommandFixture fx;
  App().MailOption = "0\t0\t1\t0\t0\t0\t24\t0\t0\t0\t1\t";
  DbxBuilder b;
  b.Root(b.Node({{b.Record84(b.Chain(
      "Subject: =?ISO-2022-JP?B?GyRCRWw1fhsoQg==?=\r\nContent-Type: text/plain; charset=ISO-2022-JP\r\n\r\n" +
      platform::ConvertEncoding("東京で会議\r\nother\r\n", "UTF-8", "ISO-2022-JP")))}}));
  WriteFile(fx.Path("f.dbx"), b.data);
  WriteFile(fx.Path("utf8.txt"), "東京 utf8\r\n大阪\r\n");
  WriteFile(fx.Path("sjis.txt"), J("東京 sjis\r\n表示ソ\\\r\n"));
  WriteFile(fx.Path("accessList.txt"), "\xEF\xBB\xBF" + fx.Path("utf8.txt") + "\r\n" + fx.Path("sjis.txt") + "\r\n" +
                                           fx.Path("f.dbx") + "\r\n");
  const std::string rule(37, '=');
  auto section = [&](const std::string& name) {
    return rule + "\r\n" + platform::Utf8ToSjis(fx.Path(name)) + "\r\n" + rule + "\r\n";
  };
  const std::string expected = section("utf8.txt") + J("東京 utf8\r\n") + section("sjis.txt") +
                               J("東京 sjis\r\n表示ソ\\\r\n") + section("f.dbx") + J("Subject: 東京\r\n東京で会議\r\n");
  const std::string words = "東京\r\nソ\\\r\n";
  for (const std::string& list : {words, "\xEF\xBB\xBF" + words, platform::Utf8ToSjis(words)}) {
    WriteFile(fx.Path("keyword.txt"), list);
    ScriptedDialogs dialogs;
    Find1Click();
    EXPECT_EQ(ReadFile(fx.Path("maildataList.txt")), expected) << list;
  }
  // A text file and the word list reached through symbolic links are read too.
  fs::rename(fx.Path("keyword.txt"), fx.Path("words.txt"));
  fs::create_symlink(fx.Path("words.txt"), fx.Path("keyword.txt"));
  fs::create_symlink(fx.Path("sjis.txt"), fx.Path("linked.txt"));
  WriteFile(fx.Path("accessList.txt"), fx.Path("linked.txt") + "\r\n");
  Find1Click();
  EXPECT_EQ(ReadFile(fx.Path("maildataList.txt")), section("linked.txt") + J("東京 sjis\r\n表示ソ\\\r\n"));
}

// Files listed in accessList.txt from a folder a Mac named ("ダ" kept as "タ"
// and a combining mark) or named in Shift_JIS bytes (a list and folder kept
// from Windows) are headed and named as the user knows them: no "?" for the
// mark, no "?" for each character of the Windows name.
TEST(AutomaticSearch, FilesNamedOnOtherSystemsAreHeadedAsTheyRead) {
  CommandFixture fx;
  const std::string mac = fx.Path("\xE3\x82\xBF\xE3\x82\x99");
  const std::string win = fx.Path("\x95\x5C\x8E\xA6");  // 表示 in Shift_JIS bytes
  fs::create_directories(mac);
  fs::create_directories(win);
  WriteFile(mac + "/t.txt", J("東京\r\n"));
  WriteFile(win + "/t.txt", J("東京\r\n"));
  WriteFile(fx.Path("accessList.txt"), mac + "/t.txt\r\n" + win + "/t.txt\r\n" + mac + "/gone.dbx\r\n");
  WriteFile(fx.Path("keyword.txt"), J("東京\r\n"));
  ScriptedDialogs dialogs;
  dialogs.ExpectMessage(fx.Path("ダ/gone.dbx") + "が読めません");
  Find1Click();
  const std::string rule(37, '=');
  auto section = [&](const std::string& name) {
    return rule + "\r\n" + platform::Utf8ToSjis(fx.Path(name)) + "\r\n" + rule + "\r\n";
  };
  EXPECT_EQ(EditorText(), section("ダ/t.txt") + J("東京\r\n") + section("表示/t.txt") + J("東京\r\n"));
}

TEST(AutomaticSearch, AnyBytesInTheListsAndBusyPatrol) {
  CommandFixture fx;
  std::string junk(3000, 'x');
  for (std::size_t i = 0; i < junk.size(); i += 7) junk[i] = static_cast<char>(i);
  WriteFile(fx.Path("accessList.txt"), junk + "\r\nC:\\Mail\\inbox.dbx\r\nC:\\a.txt\r\n" + fx.Path("mail") +
                                           "\r\n" + std::string(100000, 'p') + ".txt\r\n");
  WriteFile(fx.Path("keyword.txt"), junk + "\r\n\r\n");
  ScriptedDialogs dialogs;
  dialogs.ExpectMessage("C:\\Mail\\inbox.dbxが読めません");
  Find1Click();
  EXPECT_TRUE(fs::exists(fx.Path("maildataList.txt")));
  // While a patrol runs the commands do nothing.
  App().patrolBusy = true;
  fs::remove(fx.Path("maildataList.txt"));
  Find1Click();
  BeckyB1Click();
  EXPECT_FALSE(fs::exists(fx.Path("maildataList.txt")));
}

// ---- dropped files ----

TEST(DroppedFiles, ExtensionTable) {
  const std::string defaults = "*.txt;*.log";
  const std::pair<const char*, bool> cases[] = {
      {"/a/b/NOTE.TXT", true}, {"/a/page.html", false}, {"/a/noext", false}, {"/a.b/noext", false},
      {"/a/x.t", true},        {"/a/x.log", true},       {"/a/x.", true},    {"/a/x.lo", true},
  };
  for (auto [path, taken] : cases) EXPECT_EQ(DroppedFileTaken(path, defaults), taken) << path;
  EXPECT_FALSE(DroppedFileTaken("/a/x", ""));
  EXPECT_TRUE(DroppedFileTaken("/a/x.HTML", "*.Html"));
}

}  // namespace
