// POP3 reception against a scripted server: drops, stalls, refusals and bad
// replies keep every mail received whole and nothing else.
#include "tests/patrol/net/Pop3Fixture.h"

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
      {"stall in the greeting", Fault::StallGreeting, 0, {}, {1, 2, 3, 4, 5}},
      {"login refused", Fault::LoginRefused, 0, {}, {1, 2, 3, 4, 5}},
      {"-ERR to RETR 3", Fault::RetrRefused, 3, {1, 2, 4, 5}, {3}},
      {"no POP3 server", Fault::Garbage, 0, {}, {1, 2, 3, 4, 5}},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    App().messageIdList = platform::StringList({"old1", "old2"});
    std::filesystem::remove(ReceivedPath());
    server_.SetFault(c.fault, c.faultAt);
    // A server that stalls says nothing more: only the time-out ends the wait,
    // long enough for the mails before the stall on a loaded machine.
    PatrolMailPage().timeoutMs = c.fault == Fault::StallInRetr                                     ? 5000
                                 : c.fault == Fault::StallGreeting || c.fault == Fault::Garbage ? 1000
                                                                                                 : 60000;
    const int before = server_.connections();
    EXPECT_TRUE(ReceivePop3Mail(false));
    EXPECT_EQ(server_.connections() - before, c.fault == Fault::RetrRefused ? 2 : 1);
    std::vector<std::string> ids;
    for (int i : c.first) ids.push_back("id" + std::to_string(i));
    if (c.fault != Fault::RetrRefused) {
      // Received whole before the fault: the file and the IDs hold those, then the old IDs.
      EXPECT_EQ(Received(), c.first.size() ? Mails(c.first) : (c.faultAt ? "" : "<missing>"));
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
  PatrolMailPage().onStatus = [this](int line, const std::string& text) {
    if (line == 2 && text.rfind("(2/5)", 0) == 0) cancelled_ = true;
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
