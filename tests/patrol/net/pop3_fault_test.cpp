// POP3 reception against a scripted server: drops, stalls, refusals and bad
// replies keep every mail received whole and nothing else.
#include <QTimer>
#include <dirent.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <optional>

#include "core/Settings.h"
#include "core/ViewHooks.h"
#include "docbuild/InstallPipeline.h"
#include "importers/MailParser.h"
#include "platform/Codec.h"
#include "platform/Pop3.h"
#include "tests/patrol/net/Pop3Fixture.h"
#include "tests/support/GuiApp.h"

namespace {

using pop3_test::ScriptedPop3;
using pop3_test::Stuffed;
using Fault = ScriptedPop3::Fault;

std::string Mail(int i) {
  return "Subject: mail " + std::to_string(i) + "\r\nFrom: a@example.com\r\n\r\nbody " + std::to_string(i) +
         "\r\n.dot line\r\n" + std::string(300 * i, 'x') + "\r\n";
}

class Pop3FaultTest : public pop3_test::ReceptionTest {
 protected:
  void SetUp() override {
    ReceptionTest::SetUp();
    for (int i = 1; i <= 5; ++i) server_.AddMail("id" + std::to_string(i), Mail(i));
    UseAccount("127.0.0.1", server_.port(), "user", "secret");
    PatrolMailPage().unreadOnly = true;
    App().messageIdList.Add("old1");
    App().messageIdList.Add("old2");
  }
  std::string Mails(std::initializer_list<int> numbers) {
    std::vector<std::string> mails;
    for (int i : numbers) mails.push_back(Mail(i));
    return Stuffed(mails);
  }
  ScriptedPop3 server_;
};

struct FaultCase {
  const char* name;
  Fault fault;
  int faultAt;
  std::initializer_list<int> first;   // mails stored by the faulty reception
  std::initializer_list<int> second;  // and by the next, healthy one
};

TEST_F(Pop3FaultTest, AFaultKeepsTheWholeMailsAndTheNextReceptionBringsTheRestOnce) {
  const FaultCase cases[] = {
      {"drop in RETR 3", Fault::DropInRetr, 3, {1, 2}, {3, 4, 5}},
      {"stall in RETR 3", Fault::StallInRetr, 3, {1, 2}, {3, 4, 5}},
      {"stall in UIDL", Fault::StallInUidl, 0, {}, {1, 2, 3, 4, 5}},
      {"stall in the greeting", Fault::StallGreeting, 0, {}, {1, 2, 3, 4, 5}},
      {"login refused", Fault::LoginRefused, 0, {}, {1, 2, 3, 4, 5}},
      {"-ERR to RETR 3", Fault::RetrRefused, 3, {1, 2, 4, 5}, {3}},
      {"no POP3 server", Fault::Garbage, 0, {}, {1, 2, 3, 4, 5}},
      {"-ERR to USER", Fault::UserRefused, 0, {}, {1, 2, 3, 4, 5}},
      {"drop in LIST", Fault::DropInList, 0, {}, {1, 2, 3, 4, 5}},
      {"drop in UIDL", Fault::DropInUidl, 0, {}, {1, 2, 3, 4, 5}},
      {"RETR 3 without its ending line", Fault::NoDotInRetr, 3, {1, 2}, {3, 4, 5}},
      {"drop in TOP 3", Fault::DropInTop, 3, {1, 2}, {3, 4, 5}},
      {"reset in RETR 3", Fault::ResetInRetr, 3, {1, 2}, {3, 4, 5}},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    App().messageIdList = platform::StringList({"old1", "old2"});
    std::filesystem::remove(ReceivedPath());
    server_.SetFault(c.fault, c.faultAt);
    // A server that stalls says nothing more: only the time-out ends the wait,
    // long enough for the mails before the stall on a loaded machine.
    const bool stall = c.fault == Fault::StallInRetr || c.fault == Fault::StallInUidl;
    PatrolMailPage().timeoutMs = stall                                                          ? 5000
                                 : c.fault == Fault::StallGreeting || c.fault == Fault::Garbage ? 1000
                                                                                                 : 60000;
    const int before = server_.connections();
    const std::size_t commandsBefore = server_.Commands().size();
    EXPECT_TRUE(ReceivePop3Mail(false));
    if (stall) {
      // The stalled command ends with its connection: a QUIT on it would be
      // waited for as long again, with the window frozen.
      const std::vector<std::string> commands = server_.Commands();
      EXPECT_EQ(std::count(commands.begin() + static_cast<std::ptrdiff_t>(commandsBefore), commands.end(), "QUIT"), 0);
    }
    EXPECT_EQ(server_.connections() - before, c.fault == Fault::RetrRefused ? 2 : 1);
    std::vector<std::string> ids;
    for (int i : c.first) ids.push_back("id" + std::to_string(i));
    // No session: the file of the last reception stays as it was.
    const bool noSession = c.fault == Fault::StallGreeting || c.fault == Fault::LoginRefused ||
                           c.fault == Fault::Garbage || c.fault == Fault::UserRefused;
    if (c.fault != Fault::RetrRefused) {
      // Received whole before the fault: the file and the IDs hold those, then the old IDs.
      EXPECT_EQ(Received(), noSession ? "<missing>" : Mails(c.first));
      ids.push_back("old1");
      ids.push_back("old2");
      EXPECT_NE(PatrolMailPage().statusLine1.find("127.0.0.1"), std::string::npos);
      EXPECT_FALSE(PatrolMailPage().statusLine2.empty());
    } else {
      EXPECT_EQ(Received(), Mails(c.first));
    }
    EXPECT_EQ(Ids(), ids);

    server_.SetFault(Fault::None);
    PatrolMailPage().timeoutMs = 60000;
    EXPECT_TRUE(ReceivePop3Mail(false));
    EXPECT_EQ(Received(), Mails(c.second));
    EXPECT_EQ(Ids(), std::vector<std::string>({"id1", "id2", "id3", "id4", "id5"}));
  }
}

TEST_F(Pop3FaultTest, OneConnectionPerReceptionWithoutDeletingAndWithoutThePasswordInAnyCommand) {
  ASSERT_TRUE(ReceivePop3Mail(false));
  EXPECT_EQ(server_.connections(), 1);
  EXPECT_EQ(Received(), Mails({1, 2, 3, 4, 5}));
  for (const std::string& command : server_.Commands()) {
    EXPECT_NE(command.substr(0, 4), "DELE");
  }
  EXPECT_EQ(server_.Commands().back(), "QUIT");
  EXPECT_EQ(PatrolMailPage().Edit2, "secret");
}

TEST_F(Pop3FaultTest, CancelAfterTheSecondOfFiveKeepsTwoMailsAndTheOldIds) {
  // Cancelled as the third mail is asked for: that one is not taken.
  PatrolMailPage().onStatus = [this](int line, const std::string& text) {
    if (line == 2 && text.rfind("(3/5)", 0) == 0) cancelled_ = true;
  };
  ASSERT_TRUE(ReceivePop3Mail(false));
  EXPECT_EQ(Received(), Mails({1, 2}));
  EXPECT_EQ(Ids(), std::vector<std::string>({"id1", "id2", "old1", "old2"}));
  EXPECT_EQ(App().receivedIdList.Lines(), Ids());
}

TEST_F(Pop3FaultTest, BadListingsNeitherCrashNorLoseMails) {
  struct Case {
    const char* name;
    std::string uidl;
    std::vector<std::string> ids;
  } cases[] = {
      {"lines without an ID", "1\r\n2 \r\n3 id3\r\nx y\r\n4 id4\r\n5 id5\r\n", {"id3", "id4", "id5"}},
      {"duplicate IDs", "1 id1\r\n2 id1\r\n3 id3\r\n4 id4\r\n5 id5\r\n", {"id1", "id1", "id3", "id4", "id5"}},
      {"fewer IDs than mails", "1 id1\r\n", {"id1"}},
      {"a number listed twice", "1 \r\n1 id1\r\n1 idX\r\n2 id2\r\n3 id3\r\n4 id4\r\n5 id5\r\n",
       {"id1", "id2", "id3", "id4", "id5"}},
      {"an ID with a NUL byte", std::string("1 i\0d\r\n2 id2\r\n", 14), {"id2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App().messageIdList.Clear();
    server_.SetUidlLines(c.uidl);
    ASSERT_TRUE(ReceivePop3Mail(false));
    EXPECT_EQ(Received(), Mails({1, 2, 3, 4, 5}));
    EXPECT_EQ(Ids(), c.ids);
  }
}

// Blanks typed or pasted around the server or the port cannot be seen in the
// boxes; the account still reaches its server.
TEST_F(Pop3FaultTest, BlanksAroundTheServerAndThePortAreLeftOut) {
  App().mailAccountList = platform::StringList({"test\t 127.0.0.1  \t " + std::to_string(server_.port()) +
                                                " \tuser\t" + ScramblePassword(false, "secret") + "\t1"});
  ASSERT_TRUE(ReceivePop3Mail(false));
  EXPECT_TRUE(PatrolMailPage().failure.empty()) << PatrolMailPage().failure;
  EXPECT_EQ(Received(), Mails({1, 2, 3, 4, 5}));
  EXPECT_EQ(PatrolMailPage().statusLine1, "127.0.0.1" + J("への接続を切断しました。"));
}

// A password copied with the end of its line, or a line break pasted into
// the box, is stored as it came. A line break ends a POP3 command: what
// followed it went to the server as a command of its own ("DELE 1" deleted
// a mail at QUIT), and a trailing one made an empty command after PASS.
TEST_F(Pop3FaultTest, LineBreaksInTheUserIdOrPasswordNeverReachTheServerAsCommands) {
  for (const std::string password : {"secret\r\n", "secret\r\nDELE 1", "sec\nDELE 2\rret", "secret\n\n"}) {
    SCOPED_TRACE(password);
    server_.ClearCommands();
    App().messageIdList.Clear();
    App().mailAccountList = platform::StringList({"test\t127.0.0.1\t" + std::to_string(server_.port()) +
                                                  "\tuser\t" + ScramblePassword(false, password) + "\t1"});
    ASSERT_TRUE(ReceivePop3Mail(false));
    EXPECT_TRUE(PatrolMailPage().failure.empty()) << PatrolMailPage().failure;
    EXPECT_EQ(Received(), Mails({1, 2, 3, 4, 5}));
    const std::vector<std::string> commands = server_.Commands();
    ASSERT_GE(commands.size(), 3u);
    EXPECT_EQ(commands[1], "USER user");
    EXPECT_EQ(commands[2], "PASS ***");
    for (const std::string& command : commands) {
      EXPECT_NE(command.substr(0, 4), "DELE");
      EXPECT_FALSE(command.empty());
    }
  }
}

// Two accounts, on one host, whose servers give one ID to different mails.
// Each account's received IDs stay its own through switches, a restart, a
// rename and the other account's deletion.
TEST_F(Pop3FaultTest, EachAccountKeepsItsReceivedIdsThroughSwitchesAndARestart) {
  ScriptedPop3 other;
  other.AddMail("id1", Mail(6));
  other.AddMail("b7", Mail(7));
  const auto account = [](const std::string& name, int port, const std::string& user) {
    return name + "\t127.0.0.1\t" + std::to_string(port) + "\t" + user + "\t" + ScramblePassword(false, "secret") +
           "\t0";
  };
  App().mailAccountList =
      platform::StringList({account("first", server_.port(), "user"), account("second", other.port(), "hanako")});
  const auto receive = [this](int index) {
    PatrolMailPage().accountIndex = index;
    EXPECT_TRUE(ReceivePop3Mail(false));
    EXPECT_TRUE(PatrolMailPage().failure.empty()) << PatrolMailPage().failure;
    return Received();
  };
  EXPECT_EQ(receive(0), Mails({1, 2, 3, 4, 5}));
  EXPECT_EQ(receive(1), Mails({6, 7}));  // "id1" of this server is another mail
  EXPECT_EQ(receive(0), "");
  EXPECT_EQ(receive(1), "");

  // The next day.
  App().settingsFilePath = dir_.path() + "/Folivant.ini";
  ASSERT_TRUE(SaveSettings());
  ResetApp();
  App().settingsFilePath = dir_.path() + "/Folivant.ini";
  LoadSettings();
  PatrolMailPage().unreadOnly = true;
  EXPECT_EQ(receive(0), "");
  EXPECT_EQ(receive(1), "");
  server_.AddMail("id8", Mail(8));
  EXPECT_EQ(receive(0), Mails({8}));

  // Another user ID typed for the account received last keeps its IDs; a
  // refused login of the other account changes none.
  App().mailAccountList =
      platform::StringList({account("first", server_.port(), "user2"), account("second", other.port(), "hanako")});
  EXPECT_EQ(receive(0), "");
  other.SetFault(Fault::LoginRefused);
  PatrolMailPage().accountIndex = 1;
  EXPECT_TRUE(ReceivePop3Mail(false));
  EXPECT_FALSE(PatrolMailPage().failure.empty());
  other.SetFault(Fault::None);
  EXPECT_EQ(receive(0), "");
  EXPECT_EQ(receive(1), "");

  // A new name is the same mailbox; a deleted account's IDs are not kept.
  App().mailAccountList = platform::StringList({account("renamed", server_.port(), "user2")});
  EXPECT_EQ(receive(0), "");
  EXPECT_EQ(ComposeSettingsText().find("b7"), std::string::npos);
  App().mailAccountList.Add(account("second", other.port(), "hanako"));
  EXPECT_EQ(receive(1), Mails({6, 7}));

  // The account received last deleted: a new account on that server, with
  // another user ID, takes none of the deleted one's IDs.
  App().mailAccountList =
      platform::StringList({account("renamed", server_.port(), "user2"), account("third", other.port(), "jiro")});
  EXPECT_EQ(receive(1), Mails({6, 7}));
  EXPECT_EQ(receive(0), "");
}

// A server that gives no unique IDs: a mail is known by its Message-ID, so
// that "未読のみ受信" does not bring it again at every reception.
TEST_F(Pop3FaultTest, AServerWithoutUniqueIdsKnowsMailsByTheirMessageId) {
  const std::string one = "Message-ID: <one@example.com>\r\nSubject: one\r\n\r\nbody 1\r\n";
  const std::string two = "Subject: two\r\nmessage-id:\r\n <two@example.com>\r\n\r\nbody 2\r\n";
  const std::string three = "Subject: three\r\n\r\nMessage-ID: <not-a-header@example.com>\r\n";
  const std::string four = "Message-Id: <four@example.com>\r\n\r\nbody 4\r\n";
  for (const Fault fault : {Fault::NoUidl, Fault::NoUidlNoTop}) {
    SCOPED_TRACE(fault == Fault::NoUidl ? "no UIDL" : "no UIDL and no TOP");
    ScriptedPop3 server;
    for (const std::string& mail : {one, two, three}) server.AddMail("unused", mail);
    server.SetFault(fault);
    UseAccount("127.0.0.1", server.port(), "user", "secret");
    App().messageIdList.Clear();
    ASSERT_TRUE(ReceivePop3Mail(false));
    EXPECT_TRUE(PatrolMailPage().failure.empty()) << PatrolMailPage().failure;
    EXPECT_EQ(Received(), Stuffed({one, two, three}));
    EXPECT_EQ(Ids(), std::vector<std::string>({"<one@example.com>", "<two@example.com>"}));

    server.AddMail("unused", four);
    ASSERT_TRUE(ReceivePop3Mail(false));
    EXPECT_EQ(Received(), Stuffed({three, four}));  // a mail without an ID still comes each time
    EXPECT_EQ(Ids(), std::vector<std::string>({"<one@example.com>", "<two@example.com>", "<four@example.com>"}));
  }
}

TEST_F(Pop3FaultTest, NoAccountNoSelectionOrABadPortSendsNothing) {
  struct Case {
    const char* name;
    std::string port;
    int index;
  } cases[] = {
      {"no selection", std::to_string(server_.port()), -1}, {"index past the list", "110", 3},
      {"port not a number", "11o", 0},  {"port 0", "0", 0},
      {"port too large", "65536", 0},   {"negative port", "-1", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App().mailAccountList = platform::StringList({"test\t127.0.0.1\t" + c.port + "\tuser\t" +
                                                  ScramblePassword(false, "secret") + "\t1"});
    PatrolMailPage().accountIndex = c.index;
    PatrolMailPage().receivedMailCount = 7;
    EXPECT_TRUE(ReceivePop3Mail(false));
    EXPECT_EQ(PatrolMailPage().receivedMailCount, 0);
    EXPECT_FALSE(PatrolMailPage().statusLine1.empty());
  }
  App().mailAccountList.Clear();
  PatrolMailPage().accountIndex = 0;
  EXPECT_TRUE(ReceivePop3Mail(false));
  EXPECT_EQ(server_.connections(), 0);
  EXPECT_EQ(Ids(), std::vector<std::string>({"old1", "old2"}));
}

}  // namespace

namespace {

TEST_F(Pop3FaultTest, AFailedSaveKeepsTheOldIdsAndSaysSo) {
  std::filesystem::remove_all(dir_.path() + "/01");
  platform::WriteFileAtomic(dir_.path() + "/01", "not a folder");  // the file cannot be written
  ASSERT_TRUE(ReceivePop3Mail(false));
  EXPECT_EQ(Ids(), std::vector<std::string>({"old1", "old2"}));
  EXPECT_EQ(App().receivedIdList.Lines(), Ids());
  EXPECT_EQ(PatrolMailPage().receivedMailCount, 0);
  EXPECT_NE(PatrolMailPage().statusLine2.find("ReceivedMail.txt"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(Pop3FaultTest, AMailDeletedAfterTheListingMovesNoIdOntoAnotherMail) {
  // The next session numbers the mails after the deleted one anew; an ID
  // stands for the mail stored under it, and a mail seen before is still
  // told apart from the one that took its number.
  struct Case {
    const char* name;
    Fault fault;
    int deleted;
    std::vector<std::string> known;
    std::initializer_list<int> stored;
    std::vector<std::string> ids;
  } cases[] = {
      {"third of five", Fault::DeletedInSession, 3, {}, {1, 2, 4, 5}, {"id1", "id2", "id4", "id5"}},
      {"the last one", Fault::DeletedInSession, 5, {}, {1, 2, 3, 4}, {"id1", "id2", "id3", "id4"}},
      {"before a mail seen already", Fault::DeletedInSession, 2, {"id1", "id3"}, {4, 5},
       {"id1", "id3", "id4", "id5"}},
      {"a server without TOP", Fault::NoTop, 0, {}, {1, 2, 3, 4, 5}, {"id1", "id2", "id3", "id4", "id5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App().messageIdList = platform::StringList(c.known);
    server_.SetFault(c.fault, c.deleted);
    const int before = server_.connections();
    ASSERT_TRUE(ReceivePop3Mail(false));
    EXPECT_EQ(Received(), Mails(c.stored));
    EXPECT_EQ(Ids(), c.ids);
    EXPECT_TRUE(PatrolMailPage().failure.empty());
    EXPECT_EQ(server_.connections() - before, 2);  // the one after the -ERR answer
    // Nothing is left to come: the next reception takes no mail.
    ASSERT_TRUE(ReceivePop3Mail(false));
    EXPECT_EQ(Received(), "");
    EXPECT_EQ(Ids(), c.ids);
  }
}

TEST_F(Pop3FaultTest, BadListLinesBringEachListedMailOnce) {
  struct Case {
    const char* name;
    std::string list;
    std::initializer_list<int> stored;
    std::vector<std::string> ids;
  } cases[] = {
      {"a number listed twice", "1 10\r\n1 10\r\n2 10\r\n", {1, 2}, {"id1", "id2"}},
      {"lines without a size and lines that are no listing", "1\r\nabc\r\n0 5\r\n-2 5\r\n3\r\n", {1, 3},
       {"id1", "id3"}},
      {"a number the server does not have", "1 10\r\n7 10\r\n2 10\r\n", {1, 2}, {"id1", "id2"}},
      {"a number too long to read", "99999999999 1\r\n4 10\r\n", {4}, {"id4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App().messageIdList.Clear();
    server_.SetListLines(c.list);
    ASSERT_TRUE(ReceivePop3Mail(false));
    EXPECT_EQ(Received(), Mails(c.stored));
    EXPECT_EQ(Ids(), c.ids);
  }
}

TEST_F(Pop3FaultTest, CancelDuringAWaitForTheServerEndsItAtOnce) {
  GuiApp();  // the cancel comes from an event of the wait
  struct Case {
    const char* name;
    Fault fault;
    int faultAt;
    const char* command;  // the cancel comes once the server has this command
    std::initializer_list<int> stored;
  } cases[] = {
      {"the greeting", Fault::StallGreeting, 0, nullptr, {}},
      {"the third mail", Fault::StallInRetr, 3, "RETR 3", {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App().messageIdList = platform::StringList({"old1", "old2"});
    std::filesystem::remove(ReceivedPath());
    server_.SetFault(c.fault, c.faultAt);
    cancelled_ = false;
    // Far above the test's run time: only the cancel ends the wait.
    PatrolMailPage().timeoutMs = 600000;
    const int before = server_.connections();
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      const std::vector<std::string> commands = server_.Commands();
      if (c.command ? std::find(commands.begin(), commands.end(), c.command) != commands.end()
                    : server_.connections() > before)
        cancelled_ = true;
    });
    timer.start();
    ASSERT_TRUE(ReceivePop3Mail(false));
    timer.stop();
    EXPECT_TRUE(cancelled_);
    // A cancel is no failure: no reason, the mails before it kept, the old IDs too.
    EXPECT_TRUE(PatrolMailPage().failure.empty());
    EXPECT_EQ(PatrolMailPage().statusLine1, "127.0.0.1" + J("への接続を切断しました。"));
    std::vector<std::string> ids;
    for (int i : c.stored) ids.push_back("id" + std::to_string(i));
    ids.push_back("old1");
    ids.push_back("old2");
    EXPECT_EQ(Ids(), ids);
    EXPECT_EQ(Received(), c.faultAt ? Mails(c.stored) : "<missing>");
    if (!c.faultAt) EXPECT_EQ(PatrolMailPage().receivedMailCount, 0);
  }
}

// A server that never answers QUIT: the mails are all in, and the wait for
// that answer runs events like any other, so Cancel ends it at once.
TEST_F(Pop3FaultTest, AQuitNeverAnsweredWaitsWithEventsRunningAndCancelEndsIt) {
  GuiApp();
  server_.SetFault(Fault::NoQuitAnswer);
  PatrolMailPage().timeoutMs = 60000;
  QTimer timer;
  timer.setInterval(20);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    const std::vector<std::string> commands = server_.Commands();
    if (std::find(commands.begin(), commands.end(), "QUIT") != commands.end()) cancelled_ = true;
  });
  timer.start();
  ASSERT_TRUE(ReceivePop3Mail(false));
  timer.stop();
  EXPECT_TRUE(cancelled_);
  EXPECT_TRUE(PatrolMailPage().failure.empty());
  EXPECT_EQ(Received(), Mails({1, 2, 3, 4, 5}));
  EXPECT_EQ(Ids(), std::vector<std::string>({"id1", "id2", "id3", "id4", "id5", "old1", "old2"}));
  const std::vector<std::string> commands = server_.Commands();
  EXPECT_EQ(std::count(commands.begin(), commands.end(), "QUIT"), 1);
  EXPECT_EQ(server_.connections(), 1);
}

}  // namespace

namespace {

// Odd mails from the server through the reception and the import: each
// becomes one document with its text, none breaks the others.
using Pop3MailTextTest = pop3_test::ReceptionTest;

TEST_F(Pop3MailTextTest, OddMailsEachBecomeADocumentWithTheirText) {
  struct Case {
    const char* name;
    std::string mail;
    std::vector<std::string> has;  // lines or pieces of the document (UTF-8)
    std::string hasNot;
  } cases[] = {
      {"no closing boundary",
       "Subject: cut\r\nContent-Type: multipart/mixed; boundary=\"XX\"\r\n\r\npre\r\n--XX\r\n"
       "Content-Type: text/plain\r\n\r\npart one\r\n",
       {"part one"}, "pre"},
      {"an unknown charset", "Subject: unknown\r\nContent-Type: text/plain; charset=x-unknown-77\r\n\r\nhello\r\n",
       {"hello"}, ""},
      {"a header and no body", "Subject: head only\r\nFrom: a@example.com\r\n", {"Subject: head only"}, ""},
      {"an empty mail", "", {}, ""},
      {"only an attachment",
       "Subject: attached\r\nContent-Type: multipart/mixed; boundary=B\r\n\r\n--B\r\n"
       "Content-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n\r\nQUJDRA==\r\n--B--\r\n",
       {"Subject: attached"}, "QUJD"},
      {"8-bit header bytes", "Subject: \xE6\x97\xA5\xE6\x9C\xAC\r\nFrom: a@example.com\r\n\r\nbody\r\n",
       {"Subject: 日本", "body"}, ""},
      {"lines starting with dots", "Subject: dots\r\n\r\n..two\r\n.\r\n...\r\nend\r\n",
       {"\r\n..two\r\n.\r\n...\r\nend\r\n"}, ""},
      {"bare LF line ends", "Subject: lf\nFrom: a@example.com\n\nline1\n.\nline2\r\n", {"\r\nline1\r\n.\r\nline2\r\n"},
       ""},
  };
  ScriptedPop3 server;
  for (std::size_t i = 0; i < std::size(cases); ++i) server.AddMail("m" + std::to_string(i), cases[i].mail);
  UseAccount("127.0.0.1", server.port(), "user", "secret");
  ASSERT_TRUE(ReceivePop3Mail(false));
  EXPECT_TRUE(PatrolMailPage().failure.empty());
  EXPECT_EQ(Ids().size(), std::size(cases));

  std::vector<std::string> documents;
  MailParserHooks().Install = [&documents](int) {
    documents.push_back(platform::SjisToUtf8(EditorText()));
    return 1;
  };
  MailParserHooks().Wait = [](double) {};
  App().MailOption = "0\t0\t1\t0\t0\t0\t24\t0\t0\t0\t1\t0\t";  // the subject on top, every mail
  ASSERT_TRUE(ImportReceivedMail());
  MailParserHooks() = MailParserCalls{};
  ASSERT_EQ(documents.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    for (const std::string& piece : cases[i].has) EXPECT_NE(documents[i].find(piece), std::string::npos) << documents[i];
    if (!cases[i].hasNot.empty()) EXPECT_EQ(documents[i].find(cases[i].hasNot), std::string::npos) << documents[i];
  }
}

// With "unread only", a mail whose document was not made (a full or
// read-only disk) is not taken as received: the next reception brings it
// alone, and the mails that were made stay received.
TEST_F(Pop3MailTextTest, AMailWhoseDocumentWasNotMadeComesAgain) {
  ScriptedPop3 server;
  for (int i = 1; i <= 3; ++i)
    server.AddMail("id" + std::to_string(i), "Subject: mail " + std::to_string(i) + "\r\n\r\nbody\r\n");
  UseAccount("127.0.0.1", server.port(), "user", "secret");
  PatrolMailPage().unreadOnly = true;
  App().MailOption = "0\t0\t1\t0\t0\t0\t24\t0\t0\t0\t1\t0\t";  // every mail
  std::vector<std::string> made;
  bool failedOnce = false;
  MailParserHooks().Install = [&](int) {
    const std::string text = EditorText();
    if (text.find("mail 2") != std::string::npos && !failedOnce) {
      CountFailedInstall();  // the first try of mail 2 fails
      failedOnce = true;
      made.push_back("failed");
      return 0;
    }
    made.push_back(text.substr(text.find("mail "), 6));
    return 1;
  };
  MailParserHooks().Wait = [](double) {};
  for (int reception = 1; reception <= 2; ++reception) {
    ASSERT_TRUE(ReceivePop3Mail(false));
    ASSERT_TRUE(ImportReceivedMail());
  }
  MailParserHooks() = MailParserCalls{};
  EXPECT_EQ(made, (std::vector<std::string>{"mail 1", "failed", "mail 3", "mail 2"}));
  EXPECT_EQ(Ids(), (std::vector<std::string>{"id1", "id2", "id3"}));
  EXPECT_EQ(App().receivedIdList.Lines(), Ids());
}

// With "複数ﾒｰﾙを１ﾌｧｲﾙ" the mails of a reception wait in one combined
// document. When that document cannot be made (a full disk), its mails are
// not taken as received nor their dates as passed: the next reception brings
// them again. Before, the mails were lost for every later reception.
TEST_F(Pop3MailTextTest, MailsOfACombinedDocumentNotMadeComeAgain) {
  ScriptedPop3 server;
  for (int i = 1; i <= 2; ++i)
    server.AddMail("id" + std::to_string(i), "Date: Thu, 02 May 2024 1" + std::to_string(i) +
                                                 ":00:00 +0900\r\nSubject: mail " + std::to_string(i) +
                                                 "\r\n\r\nbody\r\n");
  UseAccount("127.0.0.1", server.port(), "user", "secret");
  PatrolMailPage().unreadOnly = true;
  App().MailOption = "0\t0\t1\t1\t0\t0\t24\t0\t1\t0\t1\t0\t";  // since the last import, combined
  App().pop3InstallDate = kFirstPop3InstallDate;
  std::vector<std::string> documents;
  int combinedBuilds = 0;
  // The pipeline's part: a mail goes into the combined list, which becomes
  // one document; its first build fails.
  MailParserHooks().Install = [&](int mode) {
    AppState& a = App();
    if (mode == 3) {
      a.combinedMailList.Add(EditorText());
      return 1;
    }
    if (a.combinedMailList.Empty()) return 0;
    const std::string text = a.combinedMailList.Text();
    a.combinedMailList.Clear();
    if (++combinedBuilds == 1) {
      CountFailedInstall();
      return 0;
    }
    documents.push_back(text);
    return 1;
  };
  MailParserHooks().Wait = [](double) {};
  for (int reception = 1; reception <= 2; ++reception) {
    ASSERT_TRUE(ReceivePop3Mail(false));
    ASSERT_TRUE(ImportReceivedMail());
    InstallCombinedReceivedMail();
    if (reception == 1) {
      EXPECT_TRUE(Ids().empty());
      EXPECT_TRUE(App().receivedIdList.Empty());
      EXPECT_EQ(App().pop3InstallDate, kFirstPop3InstallDate);
    }
  }
  MailParserHooks() = MailParserCalls{};
  ASSERT_EQ(documents.size(), 1u);
  EXPECT_NE(documents[0].find("mail 1"), std::string::npos);
  EXPECT_NE(documents[0].find("mail 2"), std::string::npos);
  EXPECT_EQ(Ids(), (std::vector<std::string>{"id1", "id2"}));
  EXPECT_NE(App().pop3InstallDate, kFirstPop3InstallDate);
  // A third reception has nothing new, and an empty combined list builds nothing.
  ASSERT_TRUE(ReceivePop3Mail(false));
  ASSERT_TRUE(ImportReceivedMail());
  InstallCombinedReceivedMail();
  EXPECT_EQ(documents.size(), 1u);
  EXPECT_EQ(Ids(), (std::vector<std::string>{"id1", "id2"}));
}

// With "keep only mails since the last import", each account is read
// against its own date: a mail of the second account is not passed over
// because the first account had a newer one.
TEST_F(Pop3MailTextTest, EachAccountHasItsOwnSinceDate) {
  ScriptedPop3 first, second;
  first.AddMail("a1", "Date: Thu, 02 May 2024 10:00:00 +0900\r\nSubject: mail A\r\n\r\nbody\r\n");
  second.AddMail("b1", "Date: Wed, 01 May 2024 10:00:00 +0900\r\nSubject: mail B\r\n\r\nbody\r\n");
  App().mailAccountList = platform::StringList(
      {"A\t127.0.0.1\t" + std::to_string(first.port()) + "\tuser\t" + ScramblePassword(false, "x") + "\t1",
       "B\t127.0.0.1\t" + std::to_string(second.port()) + "\thanako\t" + ScramblePassword(false, "y") + "\t0"});
  PatrolMailPage().unreadOnly = true;
  App().MailOption = "0\t0\t1\t1\t0\t0\t24\t0\t0\t0\t1\t0\t";  // since the last import
  App().pop3InstallDate = kFirstPop3InstallDate;
  std::vector<std::string> made;
  MailParserHooks().Install = [&made](int) {
    const std::string text = EditorText();
    made.push_back(text.substr(text.find("mail "), 6));
    return 1;
  };
  MailParserHooks().Wait = [](double) {};
  for (const int account : {0, 1, 0, 1}) {
    PatrolMailPage().accountIndex = account;
    ASSERT_TRUE(ReceivePop3Mail(false));
    ASSERT_TRUE(ImportReceivedMail());
  }
  MailParserHooks() = MailParserCalls{};
  EXPECT_EQ(made, (std::vector<std::string>{"mail A", "mail B"}));
}

}  // namespace

namespace {

// Every descriptor the process may have is taken: no socket can be made.
void TakeEveryDescriptor() {
  int highest = 2;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (dirent* entry = readdir(d)) highest = std::max(highest, std::atoi(entry->d_name));
    closedir(d);
  }
  const rlimit limit{static_cast<rlim_t>(highest + 1), static_cast<rlim_t>(highest + 1)};
  setrlimit(RLIMIT_NOFILE, &limit);
  while (dup(0) >= 0) {
  }
}

// With no file descriptor left the reception fails saying so, as a web fetch
// does, not as a server that cannot be reached.
TEST_F(Pop3FaultTest, NoDescriptorLeftForTheConnectionIsToldAsSuch) {
  // Run in a child, whose descriptors can all be taken. Cold: the network
  // library starts up in the reception and cannot make its handles. Warm: it
  // started before, and the session's socket cannot be opened.
  for (const bool warm : {false, true}) {
    SCOPED_TRACE(warm ? "warm" : "cold");
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(out[0]);
      platform::Pop3Reply list;
      std::optional<platform::Pop3Session> pop;
      if (warm) {
        pop.emplace();
        pop->SetServer("127.0.0.1", server_.port());
        pop->SetCredentials("user", "secret");
      }
      TakeEveryDescriptor();
      if (pop) list = pop->List();
      ReceivePop3Mail(false);
      // Compared here: text conversion itself may lack a descriptor.
      const std::string& reason = PatrolMailPage().statusLine2;
      const std::string line = (pop ? std::to_string(static_cast<int>(list.failure)) + " " : std::string()) +
                               (reason == J("開いているファイルが多すぎます。") ? "files"
                                : reason == J("サーバーに接続できません。")      ? "connect"
                                : reason == J("接続が切れました。")              ? "dropped"
                                                                                  : "other: " + reason);
      const ssize_t written = write(out[1], line.data(), line.size());
      _exit(written == static_cast<ssize_t>(line.size()) ? 0 : 1);
    }
    close(out[1]);
    std::string line;
    char buffer[256];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) line.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string failure = std::to_string(static_cast<int>(platform::Pop3Failure::OutOfFiles)) + " ";
    EXPECT_EQ(line, (warm ? failure : std::string()) + "files");
  }
  EXPECT_EQ(server_.connections(), 0);
}

}  // namespace
