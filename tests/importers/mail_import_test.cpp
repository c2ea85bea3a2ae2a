#include <gtest/gtest.h>

#include <filesystem>

#include "core/Helpers.h"
#include "core/Status.h"
#include "docbuild/InstallPipeline.h"
#include "importers/MailImport.h"
#include "tests/docbuild/InstallFixture.h"
#include "tests/docbuild/PalmDocReference.h"
#include "tests/importers/DbxBuilder.h"
#include "tests/importers/MailParserFixture.h"
#include "tests/importers/MailTestUtil.h"
#include "tests/support/FailingAllocations.h"
#include "tests/support/ScriptedDialogs.h"

using testing_support::ReadFile;
using testing_support::ScriptedDialogs;
using testing_support::WriteFile;
namespace fs = std::filesystem;

namespace {

std::string Mail(int day, const std::string& subject) {
  return "Date: Mon, " + std::to_string(day) + " Dec 2026 10:00:00\r\nSubject: " + subject + "\r\n\r\nbody\r\n.\r\n";
}

TEST(ImportMailFiles, UnreadableFileInTheMiddleAndOneStatus) {
  MailParserFixture fx;
  mailEndMarker = ".";
  App().lastUserNameL = "Taro";
  WriteFile(fx.Path("a.mbx"), Mail(1, "a1") + Mail(2, "a2"));
  fs::create_directories(fx.Path("sub"));
  WriteFile(fx.Path("sub/c.mbx"), Mail(3, "c1"));
  ScriptedDialogs dialogs;
  dialogs.ExpectOpen({fx.Path("a.mbx"), fx.Path("missing.mbx"), fx.Path("sub/c.mbx")});
  dialogs.ExpectMessage(fx.Path("missing.mbx") + "が読めません");
  EXPECT_TRUE(ImportMailFiles(0));
  EXPECT_EQ(fx.installs.size(), 3u);
  EXPECT_EQ(StatusText(), "Taro" + J("へｲﾝｽﾄｰﾙ終了(ﾒｰﾙ数=3)"));
  EXPECT_EQ(lastMailFolder, fx.Path("sub/"));
  EXPECT_TRUE(MailOpenDialog().multiSelect);
}

// Of two files of one import, the first one's mail not made: the newer mail
// of the second file does not raise the since-date past it.
TEST(ImportMailFiles, AMailNotMadeHoldsTheSinceDateForTheNextFiles) {
  MailParserFixture fx;
  mailEndMarker = ".";
  App().MailOption = "1\t1\t1\t1\t0\t0\t24\t0\t0\t0\t1\t0\t";
  App().MailInstallDate = "2026/11/15 00:00:00";
  WriteFile(fx.Path("a.mbx"), Mail(2, "not made"));
  WriteFile(fx.Path("b.mbx"), Mail(5, "made"));
  int calls = 0;
  MailParserHooks().Install = [&](int) {
    if (++calls > 1) return 1;
    CountFailedInstall();
    return 0;
  };
  ScriptedDialogs dialogs;
  dialogs.ExpectOpen({fx.Path("a.mbx"), fx.Path("b.mbx")});
  EXPECT_TRUE(ImportMailFiles(0));
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(App().MailInstallDate, "2026/12/02 10:00:00");
}

// Mailboxes chosen together (the folders of one mail program) are each read
// against the since-date the import began with: a file whose new mails are
// older than the newest of the file before it keeps them.
TEST(ImportMailFiles, FilesChosenTogetherAreEachReadAgainstTheStartingDate) {
  MailParserFixture fx;
  mailEndMarker = ".";
  App().MailOption = "1\t1\t1\t1\t0\t0\t24\t0\t0\t0\t1\t0\t";
  App().MailInstallDate = "2026/12/03 00:00:00";
  WriteFile(fx.Path("inbox.mbx"), Mail(1, "old") + Mail(10, "inbox new"));
  WriteFile(fx.Path("lists.mbx"), Mail(2, "old too") + Mail(5, "lists new"));
  ScriptedDialogs dialogs;
  dialogs.ExpectOpen({fx.Path("inbox.mbx"), fx.Path("lists.mbx")});
  EXPECT_TRUE(ImportMailFiles(0));
  ASSERT_EQ(fx.installs.size(), 2u);
  EXPECT_NE(fx.installs[0].text.find("inbox new"), std::string::npos);
  EXPECT_NE(fx.installs[1].text.find("lists new"), std::string::npos);
  EXPECT_EQ(App().MailInstallDate, "2026/12/10 10:00:00");
  // The next import brings only what is new since the newest of them: the
  // newest, of that date itself, was made already.
  WriteFile(fx.Path("lists.mbx"), Mail(5, "lists new") + Mail(11, "lists newer"));
  ScriptedDialogs again;
  again.ExpectOpen({fx.Path("inbox.mbx"), fx.Path("lists.mbx")});
  EXPECT_TRUE(ImportMailFiles(0));
  ASSERT_EQ(fx.installs.size(), 3u);
  EXPECT_NE(fx.installs[2].text.find("lists newer"), std::string::npos);
  EXPECT_EQ(App().MailInstallDate, "2026/12/11 10:00:00");
}

// A mail of the second file not made holds the date below the newest mail of
// the first file too, so that the next import offers it again.
TEST(ImportMailFiles, AMailNotMadeInALaterFileHoldsTheDateOfTheEarlierOnes) {
  MailParserFixture fx;
  mailEndMarker = ".";
  App().MailInstallDate = "2026/12/01 00:00:00";
  WriteFile(fx.Path("inbox.mbx"), Mail(10, "inbox new"));
  WriteFile(fx.Path("lists.mbx"), Mail(5, "not made"));
  int calls = 0;
  MailParserHooks().Install = [&](int) {
    if (++calls == 1) return 1;
    CountFailedInstall();
    return 0;
  };
  ScriptedDialogs dialogs;
  dialogs.ExpectOpen({fx.Path("inbox.mbx"), fx.Path("lists.mbx")});
  EXPECT_TRUE(ImportMailFiles(0));
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(App().MailInstallDate, "2026/12/05 10:00:00");
}

// A since-date far ahead of the clock (a clock once set years ahead when the
// mails the user sent were dated, then put right) held back every later mail
// until that year. The import now reads it as the present: the mails that
// come after it are made, and the date goes on from them.
TEST(ImportMailFiles, ASinceDateFarAheadOfTheClockComesBackToThePresent) {
  MailParserFixture fx;  // the clock at 2026/12/14 09:00
  mailEndMarker = ".";
  App().MailInstallDate = "2031/12/01 10:00:00";
  App().mailKeysAtSince = {"a mail of that date"};
  WriteFile(fx.Path("a.mbx"), Mail(13, "before the correction"));
  ScriptedDialogs dialogs;
  dialogs.ExpectOpen({fx.Path("a.mbx")});
  EXPECT_TRUE(ImportMailFiles(0));
  EXPECT_TRUE(fx.installs.empty());
  EXPECT_EQ(App().MailInstallDate, "2026/12/14 09:00:00");
  EXPECT_TRUE(App().mailKeysAtSince.empty());
  // A day later: the new mail is made.
  fx.now += 1.5;
  WriteFile(fx.Path("a.mbx"), Mail(13, "before the correction") + Mail(15, "after the correction"));
  ScriptedDialogs again;
  again.ExpectOpen({fx.Path("a.mbx")});
  EXPECT_TRUE(ImportMailFiles(0));
  ASSERT_EQ(fx.installs.size(), 1u);
  EXPECT_NE(fx.installs[0].text.find("after the correction"), std::string::npos);
  EXPECT_EQ(App().MailInstallDate, "2026/12/15 10:00:00");
}

TEST(ImportMailFiles, CancelAndMissingReceivedMail) {
  MailParserFixture fx;
  App().MailInstallDate = "2010/01/01 00:00:00";
  ShowStatus("before");
  {
    ScriptedDialogs dialogs;
    dialogs.ExpectOpen({});
    EXPECT_FALSE(ImportMailFiles(0));
  }
  EXPECT_EQ(StatusText(), "before");
  EXPECT_EQ(App().MailInstallDate, "2010/01/01 00:00:00");
  {
    ScriptedDialogs dialogs;
    dialogs.ExpectMessage("01/ReceivedMail.txt" + std::string("が読めません"));
    EXPECT_FALSE(ImportMailFiles(20));
  }
  EXPECT_FALSE(ImportMailFiles(25));  // no such kind: nothing read, no dialog
  fs::create_directories(fx.Path("01"));
  WriteFile(fx.Path("01/ReceivedMail.txt"), Mail(1, "r"));
  mailEndMarker = ".";
  EXPECT_TRUE(ImportMailFiles(20));
  EXPECT_EQ(fx.installs.size(), 1u);
}

TEST(ImportMailFiles, WorkFilesStayOnlyInDebugMode) {
  for (bool debug : {false, true}) {
    MailParserFixture fx(debug);
    DbxBuilder b;
    b.Root(b.Node({{b.Record84(b.Chain("Subject: x\r\n\r\nbody\r\n"))}}));
    WriteFile(fx.Path("f.dbx"), b.data);
    WriteFile(fx.Path("d.mbx"), "Subject: d\r\n\r\nbody\r\n.\r\n");
    WriteFile(fx.Path("d.idx"), "x\t0\t1\t\r\n");
    platform::StringList lines;
    EXPECT_TRUE(LoadMailbox(3, lines, fx.Path("f.dbx")));
    EXPECT_TRUE(LoadMailbox(1, lines, fx.Path("d.mbx")));
    EXPECT_EQ(fs::exists(fx.Path("OE5temp.txt")), debug);
    EXPECT_EQ(fs::exists(fx.Path("DatulaTemp.txt")), debug);
    WriteFile(fx.Path("n.txt"), "a\r\n\f\r\nb");
    EXPECT_TRUE(LoadMailbox(2, lines, fx.Path("n.txt")));
    EXPECT_EQ(fs::exists(fx.Path("Notes.txt")), debug);
    EXPECT_EQ(fs::exists(fx.Path("Notes1.txt")), debug);
  }
}

// A .dbx whose work copy cannot be written whole (a full disk) imports no
// mail: the messages converted before the failure, the last one cut short,
// would be installed and move the since-date past the cut one for good.
TEST(ImportMailFiles, ADbxCutShortByAFullDiskImportsNothing) {
  MailParserFixture fx;
  mailStartMarker = "Return-Path:";
  App().MailInstallDate = "2026/11/01 00:00:00";
  DbxBuilder b;
  std::vector<DbxBuilder::Entry> entries;
  for (int day = 1; day <= 4; ++day)
    entries.push_back({b.Record84(b.Chain("Return-Path: <a@example.com>\r\n" + Mail(day, "m" + std::to_string(day)) +
                                          std::string(700, 'x') + "\r\n"))});
  b.Root(b.Node(entries));
  WriteFile(fx.Path("f.dbx"), b.data);
  ScriptedDialogs dialogs;
  dialogs.ExpectOpen({fx.Path("f.dbx")});
  // The message names the work file that could not be written, not the
  // mailbox, which was read well.
  dialogs.ExpectMessage(fx.Path("OE5temp.txt") + "を保存できませんでした。");
  {
    testing_support::FileSizeLimit limit(2000);  // room for two of the four messages
    EXPECT_FALSE(ImportMailFiles(3));
  }
  EXPECT_TRUE(fx.installs.empty());
  EXPECT_EQ(App().MailInstallDate, "2026/11/01 00:00:00");
  EXPECT_FALSE(fs::exists(fx.Path("OE5temp.txt")));
}

// The work copy of a Datula or own-mailer mailbox that cannot be written (a
// full disk) is named in the message. Before, the mailbox itself was called
// unreadable.
TEST(ImportMailFiles, AWorkCopyThatCannotBeWrittenIsNamed) {
  MailParserFixture fx;
  const std::string mail = "Subject: one\r\n\r\nbody\r\n.\r\n";
  WriteFile(fx.Path("Box.mbx"), mail + std::string(512 - mail.size(), '\0'));
  WriteFile(fx.Path("Box.idx"), "a\t0\t1\t\r\n");
  WriteFile(fx.Path("Own.mbx"), "Subject: two\r\n\r\nbody\r\n");
  const struct {
    int kind;
    const char* mailbox;
    const char* work;
  } cases[] = {{kMailDatula, "Box.mbx", "DatulaTemp.txt"}, {kMailMyMailer, "Own.mbx", "MyMailerMail.txt"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mailbox);
    ScriptedDialogs dialogs;
    dialogs.ExpectOpen({fx.Path(c.mailbox)});
    dialogs.ExpectMessage(fx.Path(c.work) + "を保存できませんでした。");
    {
      testing_support::FileSizeLimit limit(8);
      EXPECT_FALSE(ImportMailFiles(c.kind));
    }
    EXPECT_TRUE(fx.installs.empty());
  }
}

// A mailbox in a folder a Mac named ("ダ" kept as "タ" and a combining mark)
// that cannot be read is named as the user knows it, not with a "?" for the
// mark.
TEST(ImportMailFiles, AMailboxAMacNamedIsNamedAsItReads) {
  MailParserFixture fx;
  mailEndMarker = ".";
  const std::string mac = fx.Path("\xE3\x82\xBF\xE3\x82\x99");
  fs::create_directories(mac);
  ScriptedDialogs dialogs;
  dialogs.ExpectOpen({mac + "/\xE3\x82\xAB\xE3\x82\x99.mbx"});  // ガ.mbx, not there
  dialogs.ExpectMessage(fx.Path("ダ/ガ.mbx") + "が読めません");
  ImportMailFiles(0);
}

// A mailbox that memory runs out on (a huge file on a small machine) is not
// called unreadable: the box names the cause, and no mail counts as taken.
TEST(ImportMailFiles, MemoryRunningOutIsNotBlamedOnTheFile) {
  MailParserFixture fx;
  mailEndMarker = ".";
  std::string box;
  for (int i = 0; box.size() < (std::size_t{2} << 20); ++i) box += Mail(1 + i % 28, "s" + std::to_string(i));
  WriteFile(fx.Path("big.mbx"), box);
  ScriptedDialogs dialogs;
  dialogs.ExpectOpen({fx.Path("big.mbx")});
  dialogs.ExpectMessage("メモリを確保できませんでした。");
  {
    testing_support::LargeAllocationsFail fail(std::size_t{1} << 20);
    ImportMailFiles(0);
  }
  for (const std::string& shown : dialogs.shown()) EXPECT_EQ(shown.find("が読めません"), std::string::npos) << shown;
}

TEST(ImportMailFiles, EmptyDbxIsUnreadable) {
  MailParserFixture fx;
  DbxBuilder b;
  b.Root(b.Node({}));
  WriteFile(fx.Path("e.dbx"), b.data);
  ScriptedDialogs dialogs;
  dialogs.ExpectOpen({fx.Path("e.dbx")});
  dialogs.ExpectMessage("e.dbxが読めません");
  EXPECT_FALSE(ImportMailFiles(3));
}

// Through the real install pipeline and the fake Palm Desktop.
TEST(ImportMailFiles, JapaneseMultipartMailBecomesADocument) {
  InstallFixture fx;
  MailParserHooks() = MailParserCalls{};
  App().MailOption = "1\t1\t1\t0\t0\t0\t24\t1\t0\t0\t1\t";
  mailStartMarker = "From - ";
  mailEndMarker.clear();
  const std::string mail =
      "From - x\r\nDate: Thu, 3 Feb 2011 01:02:03 +0900\r\nFrom: =?ISO-2022-JP?B?" +
      mailtest::Base64(mailtest::Jis("山田")) + "?= <y@example.jp>\r\nSubject: =?ISO-2022-JP?B?" +
      mailtest::Base64(mailtest::Jis("会議の件")) +
      "?=\r\nMIME-Version: 1.0\r\nContent-Type: multipart/alternative; boundary=\"zz\"\r\n\r\n"
      "--zz\r\nContent-Type: text/plain; charset=ISO-2022-JP\r\n\r\n" +
      mailtest::Jis("明日は休みです。") + "\r\n--zz\r\nContent-Type: text/html; charset=ISO-2022-JP\r\n\r\n<html>" +
      mailtest::Jis("明日") + "</html>\r\n--zz--\r\n";
  WriteFile(fx.Path("inbox"), mail);
  ScriptedDialogs dialogs;
  dialogs.ExpectOpen({fx.Path("inbox")});
  EXPECT_TRUE(ImportMailFiles(0));
  const std::string pdb = ReadFile(fx.PdbPath(J("会議の件")));
  ASSERT_FALSE(pdb.empty());
  const std::string text = palmdoc_ref::DecodeText(palmdoc_ref::ParsePdb(pdb));
  const std::size_t date = text.find("Date: Thu, 3 Feb 2011 01:02:03 +0900\n");
  ASSERT_NE(date, std::string::npos) << platform::SjisToUtf8(text);
  EXPECT_EQ(text.find("From: " + J("山田") + " <y@example.jp>\n"), text.find('\n', date) + 1);
  EXPECT_NE(text.find("Subject: " + J("会議の件")), std::string::npos);
  EXPECT_NE(text.find(J("明日は休みです。")), std::string::npos);
  mailStartMarker.clear();
}

}  // namespace
