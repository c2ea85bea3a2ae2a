#include "platform/Connection.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <cstdlib>
#include <thread>

#include "platform/Codec.h"

namespace platform {

RasHandle hRasCon = 0;

namespace {

// The system's state: a LAN is a non-loopback interface that is up and has an
// address, a modem a point-to-point one; offline is neither; the proxy flag
// follows the system's proxy variables. There are no dial-up entries.
class SystemConnectionService : public ConnectionService {
 public:
  unsigned ConnectedState(bool& connected) override {
    unsigned flags = 0;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) {
      for (ifaddrs* i = list; i; i = i->ifa_next) {
        if (!i->ifa_addr || !(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
        const int family = i->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        flags |= (i->ifa_flags & IFF_POINTOPOINT) ? CONNECTION_MODEM : CONNECTION_LAN;
      }
      freeifaddrs(list);
    }
    if (!(flags & (CONNECTION_LAN | CONNECTION_MODEM))) flags |= CONNECTION_OFFLINE;
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                             "ALL_PROXY"}) {
      const char* v = std::getenv(name);
      if (v && *v) flags |= CONNECTION_PROXY;
    }
    connected = (flags & (CONNECTION_LAN | CONNECTION_MODEM | CONNECTION_PROXY)) != 0;
    return flags;
  }
  bool EnumDialConnections(std::vector<DialConnection>& out) override {
    out.clear();
    return true;
  }
  int PlatformId() override { return -1; }
  bool PhonebookDialog() override { return false; }
  void HangUp(RasHandle) override {}
  bool HandleValid(RasHandle) override { return false; }
};

ConnectionService*& Installed() {
  static ConnectionService* s = nullptr;
  return s;
}

}  // namespace

ConnectionService& CurrentConnectionService() {
  static SystemConnectionService system;
  return Installed() ? *Installed() : system;
}

void InstallConnectionService(ConnectionService* service) { Installed() = service; }

std::string GetPlatformName() {
  switch (CurrentConnectionService().PlatformId()) {
    case 0: return "Windows 3.1";
    case 1: return "Windows 95";
    case 2: return "Windows NT";
    default: return {};
  }
}

void FindRasConnection() {
  hRasCon = 0;
  std::vector<ConnectionService::DialConnection> list;
  if (!CurrentConnectionService().EnumDialConnections(list)) return;
  for (const auto& c : list) {
    if (c.connected) {
      hRasCon = c.handle;
      return;
    }
  }
}

std::string GetConnectionStateText() {
  bool connected = false;
  const unsigned flags = CurrentConnectionService().ConnectedState(connected);
  std::string text;
  if (flags & CONNECTION_LAN) text += J("LAN接続 ");
  if (flags & CONNECTION_MODEM) text += J("MODEM接続 ");
  if (flags & CONNECTION_OFFLINE) text += "OFFLINE ";
  if (flags & CONNECTION_PROXY) text += J("PROXY接続 ");
  return text;
}

int ConnectIfNeeded() {
  bool connected = false;
  CurrentConnectionService().ConnectedState(connected);
  if (connected) return 0;
  FindRasConnection();
  const std::string platform = GetPlatformName();
  if (hRasCon != 0) return 0;
  if (platform != "Windows NT") return 0;
  return ShowPhonebookDialog() ? 0 : 1;
}

bool ShowPhonebookDialog() { return CurrentConnectionService().PhonebookDialog(); }

void HangUpRasConnection() {
  FindRasConnection();
  if (hRasCon == 0) return;
  ConnectionService& service = CurrentConnectionService();
  service.HangUp(hRasCon);
  while (service.HandleValid(hRasCon)) std::this_thread::yield();
}

}  // namespace platform
