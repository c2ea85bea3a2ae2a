// The connection state and dial-up handling on a scripted service, and the
// system's service on pppd over scripted links, peers and pppd stand-ins.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/Codec.h"
#include "platform/Connection.h"
#include "platform/DialogRunner.h"
#include "platform/PppLinks.h"
#include "tests/support/FakeConnection.h"
#include "tests/support/FakePpp.h"

namespace fs = std::filesystem;
using testing_support::FakeConnection;
using testing_support::FakePpp;

namespace {

// The records a failed hang-up writes, while it lives.
struct ErrorRecords {
  std::vector<std::string> reasons;
  ErrorRecords() {
    platform::DialUpErrorLog() = [this](const std::string& where, const std::string& reason, const std::string&) {
      EXPECT_EQ(where.rfind(J("ﾀﾞｲｱﾙ切断 "), 0), 0u) << where;
      reasons.push_back(reason);
    };
  }
  ~ErrorRecords() { platform::DialUpErrorLog() = nullptr; }
};

// Waits, far longer than any load needs, until done() holds.
template <class F>
bool WaitFor(F done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace

TEST(Connection, StateTextListsTheKindsInOrder) {
  FakeConnection f;
  struct Case {
    unsigned flags;
    const char* text;
  };
  const Case cases[] = {
      {platform::CONNECTION_LAN, "LAN接続 "},
      {platform::CONNECTION_LAN | platform::CONNECTION_PROXY, "LAN接続 PROXY接続 "},
      {platform::CONNECTION_MODEM, "MODEM接続 "},
      {platform::CONNECTION_OFFLINE | platform::CONNECTION_PROXY, "OFFLINE PROXY接続 "},
      {0, ""},
  };
  for (const Case& c : cases) {
    f.flags = c.flags;
    EXPECT_EQ(platform::GetConnectionStateText(), J(c.text)) << c.text;
  }
}

TEST(Connection, ConnectIfNeededOffersTheDialogOnlyWithoutAnyConnectionOnNt) {
  FakeConnection f;
  f.connected = true;
  f.platformId = 2;
  EXPECT_EQ(platform::ConnectIfNeeded(), 0);  // a LAN: no dialog
  f.connected = false;
  f.dial = {{11, false, "ppp0"}, {22, true, "ppp1"}};
  EXPECT_EQ(platform::ConnectIfNeeded(), 0);  // a connected dial-up entry
  EXPECT_EQ(platform::hRasCon, 22u);
  f.dial.clear();
  f.platformId = 1;
  EXPECT_EQ(platform::ConnectIfNeeded(), 0);  // not NT: no dialog
  EXPECT_EQ(f.dialogShown, 0);
  f.platformId = 2;
  EXPECT_EQ(platform::ConnectIfNeeded(), 1);  // dialog closed
  f.dialogConnects = true;
  EXPECT_EQ(platform::ConnectIfNeeded(), 0);  // connected through it
  EXPECT_EQ(f.dialogShown, 2);
  EXPECT_EQ(platform::GetPlatformName(), "Windows NT");
  // Nothing to dial: no dialog that could only be closed, and the run goes on.
  f.dialogConnects = false;
  f.hasPhonebook = false;
  EXPECT_EQ(platform::ConnectIfNeeded(), 0);
  EXPECT_EQ(f.dialogShown, 2);
}

TEST(Connection, HangUpTakesTheFirstConnectedEntryAndWaitsUntilItIsGone) {
  FakeConnection f;
  f.dial = {{1, false, "ppp0"}, {2, true, "ppp1"}, {3, true, "ppp2"}};
  f.validQueriesLeft = 3;
  platform::HangUpRasConnection();
  EXPECT_EQ(f.hungUp, std::vector<platform::RasHandle>{2});
  EXPECT_LT(f.validQueriesLeft, 0);
  f.dial.clear();
  platform::HangUpRasConnection();
  f.enumOk = false;
  f.dial = {{5, true, "ppp0"}};
  platform::HangUpRasConnection();  // a failed enumeration counts as none
  EXPECT_EQ(f.hungUp.size(), 1u);
}

TEST(Connection, AHangUpThatIsRefusedOrNeverEndsIsRecordedAndTheWaitEnds) {
  FakeConnection f;
  ErrorRecords records;
  platform::DialUpTimes& times = platform::DialUpTimeouts();
  const platform::DialUpTimes old = times;
  times.hangUpMs = 200;
  f.dial = {{4, true, "ppp3"}};
  f.validQueriesLeft = 1 << 30;  // the line stays up
  platform::HangUpRasConnection();
  f.hangUpAsked = false;  // nothing could be asked to hang up: no wait
  platform::HangUpRasConnection();
  times = old;
  EXPECT_EQ(f.hungUp.size(), 2u);
  EXPECT_EQ(records.reasons,
            (std::vector<std::string>{J("時間内に回線が切断されませんでした。"), J("回線を切断できませんでした。")}));
}

// ---------------------------------------------------------------------------
// The system's service

TEST(PppConnection, LinksGiveTheStateWordsAndTheFirstConnectedPppLine) {
  FakePpp ppp;  // no proxy variables
  using L = platform::NetLink;
  struct Case {
    const char* what;
    std::vector<L> links;
    const char* text;
    platform::RasHandle line;
  };
  const Case cases[] = {
      {"a LAN", {{"lo", 1, true, true, false, true}, {"eth0", 2, true, false, false, true}}, "LAN接続 ", 0},
      {"ppp links in order",
       {{"ppp0", 3, false, false, true, true}, {"ppp1", 4, true, false, true, true}, {"ppp2", 5, true, false, true, true}},
       "MODEM接続 ", 4},
      {"a LAN and a line", {{"eth0", 2, true, false, false, true}, {"ppp0", 3, true, false, true, true}},
       "LAN接続 MODEM接続 ", 3},
      {"a ppp link still without an address", {{"ppp0", 3, true, false, true, false}}, "OFFLINE ", 0},
      {"a tunnel is no dial-up line", {{"tun0", 6, true, false, true, true}}, "MODEM接続 ", 0},
      {"a LAN that is down", {{"eth0", 2, false, false, false, true}}, "OFFLINE ", 0},
  };
  for (const Case& c : cases) {
    platform::SetNetLinkSource([&] { return c.links; });
    EXPECT_EQ(platform::GetConnectionStateText(), J(c.text)) << c.what;
    platform::FindRasConnection();
    EXPECT_EQ(platform::hRasCon, c.line) << c.what;
  }
  EXPECT_EQ(platform::GetPlatformName(), "Windows NT");
}

TEST(PppConnection, OnlyPeerFilesAreOfferedAndWithoutPeersOrPonNoDialogIsShown) {
  FakePpp ppp;
  ModalDialogRunner() = [](QDialog&) { ADD_FAILURE() << "a phone book was shown"; };
  // Offline with nothing to dial: no dialog, and the patrol goes on (its
  // fetches then fail, saying why) instead of ending without a word.
  EXPECT_EQ(platform::ConnectIfNeeded(), 0);

  ppp.AddPeer("isp");
  ppp.AddPeer("work line");
  ppp.AddPeer(".hidden");
  ppp.AddPeer("-option");
  fs::create_directory(ppp.Peers() + "/folder");
  fs::create_symlink(ppp.Peers() + "/isp", ppp.Peers() + "/alias");
  fs::create_symlink(ppp.Peers() + "/gone", ppp.Peers() + "/dangling");
  EXPECT_EQ(platform::ListPppPeers(), (std::vector<std::string>{"alias", "isp", "work line"}));
  EXPECT_FALSE(platform::IsPppPeer("-option"));

  fs::remove(ppp.Path("bin/pon"));
  setenv("PATH", ppp.Path("bin").c_str(), 1);  // no pon anywhere
  EXPECT_EQ(platform::ConnectIfNeeded(), 0);

  platform::SetPppPeersFolder(ppp.Path("missing"));
  EXPECT_TRUE(platform::ListPppPeers().empty());
  ModalDialogRunner() = nullptr;
}

// The hang-up of a line: poff for the peer its pppd was called with or that
// this program dialled, else the pppd of its pid file ended; a pid file that
// names no pppd is never acted on.
TEST(PppConnection, HangUpFindsThePeerOrThePppdOfTheLine) {
  enum class PidFile { None, OwnName, LinkName, NotPppd };
  struct Case {
    const char* what;
    PidFile pidFile;
    const char* calledWith;  // the stand-in pppd's peer; none without a pppd
    const char* dialled;
    const char* poffLog;
    bool gone;
    const char* record;
  };
  const Case cases[] = {
      {"the pppd's own pid file", PidFile::OwnName, "isp", "", "1|isp\n", true, nullptr},
      {"a link-named pid file", PidFile::LinkName, "isp", "", "1|isp\n", true, nullptr},
      {"called with no peer of the book: ended", PidFile::OwnName, "elsewhere", "", "", true, nullptr},
      {"the peer dialled here", PidFile::None, nullptr, "isp", "1|isp\n", true, nullptr},
      {"nothing known", PidFile::None, nullptr, "", "", false, "回線を切断できませんでした。"},
      {"a pid file of another program", PidFile::NotPppd, nullptr, "", "", false, "回線を切断できませんでした。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakePpp ppp;
    ErrorRecords records;
    ppp.AddPeer("isp");
    const std::string link = "'" + ppp.Path("link") + "'";
    ppp.Script("sbin/pppd", "trap \"rm -f " + link + "; exit 0\" TERM\n: > " + link + "\nwhile :; do sleep 0.05; done\n");
    platform::ChildCommand pppd;
    pid_t pid = 0;
    struct Killer {
      const pid_t& pid;
      ~Killer() {
        if (pid) kill(pid, SIGKILL);  // the stand-in never outlives its case
      }
    } killer{pid};
    if (c.calledWith) {
      ASSERT_TRUE(pppd.Start(ppp.Path("sbin/pppd"), {"call", c.calledWith}));
      pid = pppd.pid();
      ASSERT_TRUE(WaitFor([&] { return ppp.LinkUp(); }));
    } else {
      ppp.SetLink(true);
    }
    if (c.pidFile == PidFile::OwnName) testing_support::WriteFile(ppp.Run() + "/ppp0.pid", std::to_string(pid) + "\n");
    if (c.pidFile == PidFile::LinkName)
      testing_support::WriteFile(ppp.Run() + "/ppp-work.pid", std::to_string(pid) + "\nppp0\n");
    if (c.pidFile == PidFile::NotPppd)
      testing_support::WriteFile(ppp.Run() + "/ppp0.pid", std::to_string(getpid()) + "\n");
    platform::RememberDialledPeer("ppp0", c.dialled);

    platform::HangUpRasConnection();
    EXPECT_EQ(ppp.LinkUp(), !c.gone);
    EXPECT_EQ(ppp.PoffLog(), c.poffLog);
    EXPECT_EQ(records.reasons.size(), c.record ? 1u : 0u);
    if (c.record && !records.reasons.empty()) {
      EXPECT_EQ(records.reasons[0], J(c.record));
    }
    EXPECT_EQ(platform::DialledPeer("ppp0"), "");  // forgotten once hung up
    if (pid) {
      kill(pid, SIGKILL);
      EXPECT_TRUE(WaitFor([&] { return pppd.Finished(); }));
      pid = 0;
    }
  }
}

TEST(PppConnection, APoffThatLeavesTheLineUpIsRecordedAfterTheWait) {
  FakePpp ppp;
  ErrorRecords records;
  ppp.AddPeer("isp");
  ppp.PoffStuck();
  ppp.SetLink(true);
  platform::RememberDialledPeer("ppp0", "isp");
  platform::DialUpTimeouts().hangUpMs = 200;
  platform::HangUpRasConnection();
  EXPECT_EQ(ppp.WaitForPoffLog(), "1|isp\n");  // poff may still be starting
  EXPECT_EQ(records.reasons, std::vector<std::string>{J("時間内に回線が切断されませんでした。")});
}
