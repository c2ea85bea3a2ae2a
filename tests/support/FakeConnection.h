// A scripted connection service: the state, dial-up entries and phone-book
// answer the test sets, the hang-ups it records. It is the service in use
// for as long as it lives.
#pragma once
#include <vector>

#include "platform/Connection.h"

namespace testing_support {

struct FakeConnection : platform::ConnectionService {
  unsigned flags = 0;
  bool connected = false;
  bool enumOk = true;
  std::vector<DialConnection> dial;
  int platformId = -1;
  bool dialogConnects = false;
  bool hasPhonebook = true;
  int dialogShown = 0;
  std::vector<platform::RasHandle> hungUp;
  int validQueriesLeft = 0;  // how many status queries still find the line up
  bool hangUpAsked = true;   // what HangUp answers

  FakeConnection() { platform::InstallConnectionService(this); }
  ~FakeConnection() override { platform::InstallConnectionService(nullptr); }
  FakeConnection(const FakeConnection&) = delete;
  FakeConnection& operator=(const FakeConnection&) = delete;

  // A dial-up line that is up, as on a machine that dialled in.
  void DialUp() {
    flags = platform::CONNECTION_MODEM;
    connected = true;
    dial = {{7, true, "ppp0"}};
    platformId = 2;
  }
  // A LAN and no dial-up entry.
  void Lan() {
    flags = platform::CONNECTION_LAN;
    connected = true;
    dial.clear();
    platformId = 2;
  }

  unsigned ConnectedState(bool& c) override {
    c = connected;
    return flags;
  }
  bool EnumDialConnections(std::vector<DialConnection>& out) override {
    out = dial;
    return enumOk;
  }
  int PlatformId() override { return platformId; }
  bool PhonebookDialog() override {
    ++dialogShown;
    return dialogConnects;
  }
  bool HasPhonebook() override { return hasPhonebook; }
  bool HangUp(platform::RasHandle h) override {
    hungUp.push_back(h);
    return hangUpAsked;
  }
  bool HandleValid(platform::RasHandle) override { return validQueriesLeft-- > 0; }
};

}  // namespace testing_support
