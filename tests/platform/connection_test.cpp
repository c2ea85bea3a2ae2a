// The connection state and dial-up handling on a scripted service.
#include <gtest/gtest.h>

#include "platform/Codec.h"
#include "platform/Connection.h"
#include "tests/support/FakeConnection.h"

using testing_support::FakeConnection;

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
  f.dial = {{11, false}, {22, true}};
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
}

TEST(Connection, HangUpTakesTheFirstConnectedEntryAndWaitsUntilItIsGone) {
  FakeConnection f;
  f.dial = {{1, false}, {2, true}, {3, true}};
  f.validQueriesLeft = 3;
  platform::HangUpRasConnection();
  EXPECT_EQ(f.hungUp, std::vector<platform::RasHandle>{2});
  EXPECT_LT(f.validQueriesLeft, 0);
  f.dial.clear();
  platform::HangUpRasConnection();
  f.enumOk = false;
  f.dial = {{5, true}};
  platform::HangUpRasConnection();  // a failed enumeration counts as none
  EXPECT_EQ(f.hungUp.size(), 1u);
}

TEST(Connection, TheSystemServiceNeverDials) {
  // No dial-up entries and no platform name: a patrol never sees a dialog.
  EXPECT_EQ(platform::GetPlatformName(), "");
  EXPECT_EQ(platform::ConnectIfNeeded(), 0);
  platform::HangUpRasConnection();
  EXPECT_EQ(platform::hRasCon, 0u);
  const std::string text = platform::GetConnectionStateText();
  EXPECT_TRUE(text.find("LAN") != std::string::npos || text.find("MODEM") != std::string::npos ||
              text.find("OFFLINE") != std::string::npos);
}
