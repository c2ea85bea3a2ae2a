// POP3 reception against a real Dovecot: the layout of "ReceivedMail.txt",
// the ID state over receptions, the status texts, TLS and the password.
#include <dirent.h>

#include <QByteArray>
#include <chrono>
#include <ctime>
#include <memory>
#include <thread>

#include "core/Settings.h"
#include "core/Status.h"
#include "patrol/PatrolRun.h"
#include "platform/Codec.h"
#include "platform/Pop3.h"
#include "titles/MailAccounts.h"
#include "tests/patrol/net/Pop3Fixture.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/net/DovecotServer.h"
#include "tests/support/net/TestServers.h"

namespace {

using pop3_test::Stuffed;
using testing_support::DovecotServer;

constexpr const char* kUser = "taro";
constexpr const char* kPassword = "pa55-w0rd!";

class Pop3DovecotTest : public pop3_test::ReceptionTest {
 protected:
  static void SetUpTestSuite() {
    server_ = std::make_unique<DovecotServer>();
    server_->AddUser(kUser, kPassword);
  }
  // The server is made once for the whole suite and the user added once; every test shares it
  // through this static pointer.
  static void TearDownTestSuite() { server_.reset(); }
  // Each test starts with an empty mailbox for the suite's user and an account pointing at the
  // plain POP3 port. A test that wants POP3S switches the port itself.
  void SetUp() override {
    ReceptionTest::SetUp();
    server_->ClearMailbox(kUser);
    UseAccount("127.0.0.1", server_->pop3Port(), kUser, kPassword);
    // The test CA lets the POP3S connection verify the server's certificate. The
    // untrusted-certificate test clears it to make that check fail.
    PatrolMailPage().caFile = testing_support::TestCertificates::Get().CaFile();
    PatrolMailPage().tlsPort = server_->pop3sPort();
    PatrolMailPage().timeoutMs = 30000;  // Dovecot starts its login processes on demand
  }
  // The unique IDs Dovecot gives the mails now, in message order.
  static std::vector<std::string> ServerIds() {
    // A separate session, outside the reception under test, so the IDs are read straight from the
    // server's UIDL answer.
    platform::Pop3Session pop;
    pop.SetServer("127.0.0.1", server_->pop3Port());
    pop.SetCredentials(kUser, kPassword);
    std::vector<std::string> ids;
    for (const platform::Pop3Listing& l : platform::ParsePop3Listing(pop.Uidl().data)) ids.push_back(l.item);
    return ids;
  }
  // Each number gives a distinct subject and body, so a list of Mail(i) values compared with the
  // file shows exactly which mails were stored and in what order.
  static std::string Mail(int i) {
    return "From: sender@example.com\r\nSubject: note " + std::to_string(i) + "\r\n\r\nbody " +
           std::to_string(i) + "\r\n";
  }
  static std::unique_ptr<DovecotServer> server_;
};

std::unique_ptr<DovecotServer> Pop3DovecotTest::server_;

// "ReceivedMail.txt" with one "." taken from each line that begins with "."
// and the "" "." ending each mail: the mails' bytes.
std::vector<std::string> Unstuffed(const std::string& file) {
  // Splits the file at each CR LF, then rebuilds the mails line by line. For example, the lines
  // "a", "", "." give the mail "a\r\n".
  std::vector<std::string> mails;
  std::string mail;
  std::size_t pos = 0;
  std::vector<std::string> lines;
  while (pos < file.size()) {
    const std::size_t end = file.find("\r\n", pos);
    lines.push_back(file.substr(pos, end - pos));
    pos = end + 2;
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == "." ) {
      // The empty line added "\r\n" to the mail. Dropping those two bytes leaves only the mail's
      // own text, so "a\r\n\r\n" becomes "a\r\n".
      mail.resize(mail.size() - 2);  // the empty line before "."
      mails.push_back(mail);
      mail.clear();
      continue;
    }
    // Only the first of the leading dots is taken away, so "..x" becomes ".x" and ".y" becomes
    // "y".
    mail += (lines[i].rfind(".", 0) == 0 ? lines[i].substr(1) : lines[i]) + "\r\n";
  }
  return mails;
}

TEST_F(Pop3DovecotTest, MailsArriveDotStuffedWithTheirBytesOverPop3AndPop3s) {
  // Converted to Shift_JIS, so this mail carries non-UTF-8 bytes that the file must hold
  // unchanged.
  const std::string sjisBody = platform::Utf8ToSjis("本文の行です。表示\\ソフト\r\n");
  const std::vector<std::string> mails = {
      "From: a@example.com\r\nSubject: =?ISO-2022-JP?B?GyRCJUYlOSVIGyhC?=\r\n\r\nfirst\r\n",
      "From: b@example.com\r\nSubject: dots\r\n\r\n.\r\n..x\r\n.y\r\nend\r\n",
      "From: c@example.com\r\nSubject: sjis\r\nContent-Type: text/plain; charset=Shift_JIS\r\n\r\n" + sjisBody,
      "From: d@example.com\r\nSubject: big\r\n\r\n" + [] {
        // Adds lines of 78 bytes (76 letters plus CR LF) until the body reaches 5 << 20 =
        // 5,242,880 bytes. That takes 67,217 lines, or 5,242,926 bytes.
        std::string big;
        while (big.size() < (5u << 20)) big += std::string(76, 'a' + static_cast<char>(big.size() % 26)) + "\r\n";
        return big;
      }(),
  };
  // The mails are added once and received twice, first over plain POP3 and then over POP3S.
  for (const std::string& mail : mails) server_->AddMail(kUser, mail);
  for (const bool tls : {false, true}) {
    SCOPED_TRACE(tls ? "pop3s" : "pop3");
    statuses_.clear();
    // Clearing the known IDs lets the second pass receive all four mails again.
    App().messageIdList.Clear();
    UseAccount("127.0.0.1", tls ? server_->pop3sPort() : server_->pop3Port(), kUser, kPassword);
    std::vector<std::string> shown;
    SetStatusSink([&shown](const std::string& text) { shown.push_back(text); });
    ASSERT_TRUE(ReceivePop3Mail(false));
    SetStatusSink({});
    const std::string file = Received();
    EXPECT_TRUE(file == Stuffed(mails));
    EXPECT_TRUE(Unstuffed(file) == mails);
    EXPECT_EQ(Ids(), ServerIds());
    EXPECT_EQ(PatrolMailPage().receivedMailCount, 4);
    const std::vector<std::string> expected = {
        "1:127.0.0.1" + J("へ接続します。"),
        "1:" + J("接続しました。"),
        "1:" + J("メール受信中・・・"),
        "2:(1/4)" + J("テスト"),
        "1:" + J("メール受信中・・・"),
        "2:(2/4)dots",
        "1:" + J("メール受信中・・・"),
        "2:(3/4)sjis",
        "1:" + J("メール受信中・・・"),
        "2:(4/4)big",
        "1:" + J("メール受信を終了しました。"),
        "1:127.0.0.1" + J("への接続を切断しました。"),
    };
    EXPECT_EQ(statuses_, expected);
    // The sink sees the two lines joined: its third text is the first mail's "receiving" line, a
    // space, then that mail's count and subject.
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[2], J("メール受信中・・・") + " (1/4)" + J("テスト"));
  }
  // Both receptions left every mail on the server.
  EXPECT_EQ(server_->MailCount(kUser), mails.size());
}

TEST_F(Pop3DovecotTest, TheIdStateDecidesWhichMailsAreReceived) {
  for (int i = 1; i <= 3; ++i) server_->AddMail(kUser, Mail(i));
  const std::vector<std::string> ids = ServerIds();
  ASSERT_EQ(ids.size(), 3u);
  // known is the stored ID list before the reception. received lists the Mail numbers expected in
  // the file, in order.
  struct Case {
    const char* name;
    bool unreadOnly;
    std::vector<std::string> known;
    std::vector<int> received;  // mail numbers in the file
  } cases[] = {
      {"two of three seen", true, {ids[0], ids[2]}, {2}},
      {"unread-only off", false, {ids[0], ids[1], ids[2]}, {1, 2, 3}},
      {"first reception", true, {}, {1, 2, 3}},
      {"all read", true, {ids[2], ids[1], ids[0]}, {}},
      {"an ID stored with CR LF", true, {ids[0] + "\r\n", ids[1], ids[2]}, {}},
      {"IDs of mails gone from the server", true, {"gone1", ids[1]}, {1, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App().messageIdList = platform::StringList(c.known);
    PatrolMailPage().unreadOnly = c.unreadOnly;
    ASSERT_TRUE(ReceivePop3Mail(false));
    std::vector<std::string> mails;
    for (int i : c.received) mails.push_back(Mail(i));
    EXPECT_EQ(Received(), Stuffed(mails));
    // Whatever the known list held (other order, CR LF, IDs no longer on the server), the stored
    // IDs afterwards are exactly the server's, in message order.
    EXPECT_EQ(Ids(), ids);
    EXPECT_EQ(App().receivedIdList.Lines(), ids);
  }
}

TEST_F(Pop3DovecotTest, AnEmptyMailboxWritesNoFileAndKeepsTheIds) {
  App().messageIdList = platform::StringList({"a", "b"});
  ASSERT_TRUE(ReceivePop3Mail(false));
  // "<missing>" from Received() means no file was written.
  EXPECT_EQ(Received(), "<missing>");
  EXPECT_EQ(Ids(), std::vector<std::string>({"a", "b"}));
  EXPECT_TRUE(App().receivedIdList.Empty());
  EXPECT_EQ(PatrolMailPage().statusLine1, J("メールはありません。"));
  EXPECT_EQ(PatrolMailPage().receivedMailCount, 0);
}

TEST_F(Pop3DovecotTest, AnUntrustedCertificateStoresNothingAndKeepsTheIds) {
  server_->AddMail(kUser, Mail(1));
  UseAccount("127.0.0.1", server_->pop3sPort(), kUser, kPassword);
  PatrolMailPage().caFile.clear();  // the test CA is not among the system's roots
  App().messageIdList = platform::StringList({"a"});
  // The reception still returns true: a failure is told through the status lines, not the return
  // value.
  ASSERT_TRUE(ReceivePop3Mail(false));
  EXPECT_EQ(Received(), "<missing>");
  EXPECT_EQ(Ids(), std::vector<std::string>({"a"}));
  EXPECT_EQ(PatrolMailPage().statusLine2, J("サーバーの証明書を確認できません。"));
}

TEST_F(Pop3DovecotTest, AWrongPasswordIsAFailureWithAClearReason) {
  server_->AddMail(kUser, Mail(1));
  UseAccount("127.0.0.1", server_->pop3Port(), kUser, "not-the-password");
  ASSERT_TRUE(ReceivePop3Mail(false));
  EXPECT_EQ(Received(), "<missing>");
  EXPECT_EQ(PatrolMailPage().statusLine2, J("ユーザーIDかパスワードが違います。"));
}

TEST_F(Pop3DovecotTest, AServerNamedInJapaneseIsReachedUnderItsAsciiName) {
  server_->AddMail(kUser, Mail(1));
  // The name servers know the name only in its ASCII form.
  const std::string port = std::to_string(server_->pop3Port());
  // Maps the ASCII form of the name, with the server's port, to the local address, so only that
  // form can reach the server.
  PatrolMailPage().resolve = {"xn--4dkua4c.example.jp:" + port + ":127.0.0.1"};
  const std::string name = J("メール.example.jp");
  struct Case {
    const char* server;
    std::string port;
  } cases[] = {
      {"メール.example.jp", port},
      {"メール．ＥＸＡＭＰＬＥ．ｊｐ", port},
      {"メール。example。jp", port},
      {"　メール.example.jp　 ", " " + port + J("　")},
      {"メール.example.jp", [&port] {  // full-width digits
         std::string wide;
         // Each ASCII digit becomes two bytes, 0x82 then 0x4F plus the digit, so '0' gives 0x82
         // 0x4F and '7' gives 0x82 0x56.
         for (char c : port) wide += "\x82" + std::string(1, static_cast<char>(0x4F + c - '0'));
         return wide;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.server);
    // Tab-separated account fields: name, server, port, user, scrambled password, and a final
    // flag.
    App().mailAccountList = platform::StringList(std::vector<std::string>{
        "jp\t" + J(c.server) + "\t" + c.port + "\t" + kUser + "\t" + ScramblePassword(false, kPassword) + "\t1"});
    PatrolMailPage().accountIndex = 0;
    ASSERT_TRUE(ReceivePop3Mail(false));
    EXPECT_EQ(Received(), Stuffed({Mail(1)}));
    EXPECT_EQ(PatrolMailPage().failure, "");
    // Removing the file makes the next case's Received() show only that case's reception.
    std::filesystem::remove(ReceivedPath());
  }
  // As typed, the name is what the status line shows.
  EXPECT_EQ(PatrolMailPage().statusLine1, name + J("への接続を切断しました。"));
}

TEST_F(Pop3DovecotTest, UserIdsAndPasswordsWithSymbolsLogInAfterTheSettingsFile) {
  const struct {
    const char* user;
    std::string password;
  } users[] = {
      {"yamada.taro@example.jp", "p:a@s\\s w%\"'"},
      {"hanako", J("表示ソフト\\")},  // trail bytes '\\'
      {"jiro_3", " pass word "},
      {"saburo", J("ﾊﾟｽﾜｰﾄﾞ＠：ＡＢＣ")},
  };
  // Clearing first makes account index i match users[i].
  App().mailAccountList.Clear();
  for (const auto& u : users) {
    server_->AddUser(u.user, u.password);
    server_->ClearMailbox(u.user);
    server_->AddMail(u.user, Mail(1));
    App().mailAccountList.Add(ComposeAccount(
        AccountFields{u.user, "127.0.0.1", std::to_string(server_->pop3Port()), u.user, u.password, false}));
  }
  App().settingsFilePath = dir_.file("Folivant.ini");
  ASSERT_TRUE(SaveSettings());
  // Clearing before the load means the count below can only come from the settings file.
  App().mailAccountList.Clear();
  LoadSettings();
  ASSERT_EQ(App().mailAccountList.Count(), std::size(users));
  for (std::size_t i = 0; i < std::size(users); ++i) {
    SCOPED_TRACE(users[i].user);
    PatrolMailPage().accountIndex = static_cast<int>(i);
    ASSERT_TRUE(ReceivePop3Mail(false));
    EXPECT_EQ(PatrolMailPage().failure, "");
    EXPECT_EQ(Received(), Stuffed({Mail(1)}));
  }
}

// A user added just after a login logs in at once. The server reads its
// users again only in a later second than it last read them, so a login in
// the same second as the one before it was refused as a wrong password.
// This test starts at a fresh second so that both logins fall in one.
TEST_F(Pop3DovecotTest, AUserAddedJustAfterALoginLogsInAtOnce) {
  // Waits for the clock to change second. The login below and the new user's login then fall in
  // one second, the case where a stale user list would refuse the second.
  const std::time_t begun = std::time(nullptr);
  while (std::time(nullptr) == begun) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // This login through ServerIds makes the server read its users; the mailbox is empty after
  // SetUp.
  ASSERT_TRUE(ServerIds().empty());  // a login: the server has read its users
  server_->AddUser("shiro", "shiro-pw");
  server_->AddMail("shiro", Mail(1));
  UseAccount("127.0.0.1", server_->pop3Port(), "shiro", "shiro-pw");
  ASSERT_TRUE(ReceivePop3Mail(false));
  EXPECT_EQ(PatrolMailPage().failure, "");
  EXPECT_EQ(Received(), Stuffed({Mail(1)}));
}

TEST_F(Pop3DovecotTest, AFailedReceptionIsAMessageOnlyInARunByHand) {
  server_->AddMail(kUser, Mail(1));
  UseAccount("127.0.0.1", server_->pop3Port(), kUser, "not-the-password");
  const PatrolStages saved = Stages();
  // Only the two mail stages run in the patrol, and the saved stages come back at the end of the
  // test.
  Stages() = PatrolStages{};
  Stages().ReceivePop3Mail = [](PatrolState&, bool offline) { return ReceivePop3Mail(offline); };
  Stages().ImportReceivedMail = [](PatrolState&) { return ImportReceivedMail(); };
  const char* failed = "127.0.0.1とのメール受信に失敗しました。";
  const char* reason = "ユーザーIDかパスワードが違います。";
  for (const bool byHand : {true, false}) {
    SCOPED_TRACE(byHand ? "by hand" : "automatic");
    // Removing the log first means any reason found in it was written by this run.
    std::filesystem::remove(dir_.file("ErrLog.txt"));
    {
      // The dialogs object lives only inside this block. By hand, exactly one message with the
      // failure and its reason is expected; automatic runs expect none.
      testing_support::ScriptedDialogs dialogs;
      if (byHand) dialogs.ExpectMessage(std::string(failed) + "\n" + reason);
      PatrolState state;
      state.mailReception = true;
      RunPatrol(state, PatrolRunView{}, byHand);
      EXPECT_EQ(dialogs.shown().size(), byHand ? 1u : 0u);
    }
    EXPECT_NE(testing_support::ReadFile(dir_.file("ErrLog.txt")).find(J(reason)), std::string::npos);
    // Both kinds of run leave the failure and its reason in the status text.
    EXPECT_EQ(StatusText(), J(failed) + " " + J(reason));
  }
  Stages() = saved;
}

TEST_F(Pop3DovecotTest, OfflineAndImportUseTheFileLeftBefore) {
  server_->AddMail(kUser, Mail(1));
  // Offline, no connection is made. With no file from an earlier reception, the count is 0.
  EXPECT_TRUE(ReceivePop3Mail(true));
  EXPECT_EQ(PatrolMailPage().receivedMailCount, 0);
  EXPECT_TRUE(ImportReceivedMail());
  ASSERT_TRUE(ReceivePop3Mail(false));
  EXPECT_EQ(PatrolMailPage().statusLine1, "127.0.0.1" + J("への接続を切断しました。"));
  EXPECT_TRUE(ReceivePop3Mail(true));
  EXPECT_EQ(PatrolMailPage().receivedMailCount, 1);
  // An old install date lets the import take the mail.
  App().pop3InstallDate = "2000/01/01/00:00:00";
  EXPECT_TRUE(ImportReceivedMail());
  EXPECT_EQ(App().Mailer, J("メール受信"));
}

}  // namespace

namespace {

// Every file under the folder, read whole.
void CollectFiles(const std::string& folder, std::vector<std::string>& contents) {
  // Files that cannot be read count as empty strings, so they are still checked but cannot match.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) contents.push_back(platform::ReadWholeFile(entry.path().string()).value_or(""));
}

TEST_F(Pop3DovecotTest, InDebugModeNoFileOfTheWorkFolderHoldsThePassword) {
  server_->AddMail(kUser, Mail(1));
  const bool oldDebug = debugMode;
  // Debug mode is on for both receptions, the successful one and the refused one.
  debugMode = true;
  UseAccount("127.0.0.1", server_->pop3Port(), kUser, kPassword);
  ASSERT_TRUE(ReceivePop3Mail(false));
  UseAccount("127.0.0.1", server_->pop3Port(), kUser, "wrong-one");  // the failure path logs too
  ASSERT_TRUE(ReceivePop3Mail(false));
  debugMode = oldDebug;
  // NUL, user, NUL, password: the SASL PLAIN message. Its base64 form below is what would go out
  // in an AUTH PLAIN command.
  const std::string plain = std::string("\0", 1) + kUser + std::string("\0", 1) + kPassword;
  const std::string base64 = QByteArray::fromStdString(plain).toBase64().toStdString();
  std::vector<std::string> files;
  CollectFiles(dir_.path(), files);
  ASSERT_FALSE(files.empty());
  for (const std::string& content : files) {
    EXPECT_EQ(content.find(kPassword), std::string::npos);
    EXPECT_EQ(content.find("wrong-one"), std::string::npos);
    EXPECT_EQ(content.find(base64), std::string::npos);
  }
  // The status texts collected during both receptions must not show the password either.
  for (const std::string& status : statuses_) EXPECT_EQ(status.find(kPassword), std::string::npos);
}

}  // namespace
