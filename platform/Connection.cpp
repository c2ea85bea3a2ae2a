/*
 * Tracks and ends the dial-up line through a replaceable ConnectionService. The system service
 * reads link state from the network interfaces and the proxy environment variables, and drives
 * pppd links through pon, poff or a signal. FindRasConnection stores the first connected dial-up
 * line's handle in hRasCon and its name for the failure log. HangUpRasConnection calls it first,
 * and ConnectIfNeeded calls it only when the system reports no connection. A service given to
 * InstallConnectionService replaces the system one for every later call.
 */
#include "platform/Connection.h"

#include <signal.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/Codec.h"
#include "platform/DateTime.h"
#include "platform/PhonebookDialog.h"
#include "platform/PppLinks.h"

namespace platform {

// Zero means no connected dial-up line was found; only FindRasConnection sets it.
RasHandle hRasCon = 0;

namespace {

// The name of the line hRasCon names.
std::string& FoundName() {
  static std::string name;
  return name;
}

// The system's state from the network interfaces and the proxy variables of
// the environment; the dial-up lines are the links of pppd.
class SystemConnectionService : public ConnectionService {
 public:
  // A link counts only when it is up, not loopback and holds an address; a point-to-point link
  // counts as a modem line, any other as LAN. Example: no usable links and http_proxy set gives
  // OFFLINE|PROXY, and connected is still true.
  unsigned ConnectedState(bool& connected) override {
    unsigned flags = 0;
    for (const NetLink& l : ListNetLinks()) {
      if (!l.up || l.loopback || !l.hasAddress) continue;
      flags |= l.pointToPoint ? CONNECTION_MODEM : CONNECTION_LAN;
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
    for (const NetLink& l : ListNetLinks())
      if (IsPppLink(l)) out.push_back({l.index, IsConnectedPppLink(l), l.name});
    return true;
  }
  // Two makes GetPlatformName report "Windows NT", the only platform on which ConnectIfNeeded
  // offers the phonebook.
  int PlatformId() override { return 2; }
  bool PhonebookDialog() override { return RunPppPhonebook(); }
  bool HasPhonebook() override { return !ListPppPeers().empty() && !FindOnPath("pon").empty(); }
  // poff for the peer of the link's pppd (or the peer this program dialled
  // for it); without one, the pppd of its pid file is ended.
  bool HangUp(RasHandle handle) override {
    std::string name;
    for (const NetLink& l : ListNetLinks())
      if (l.index == handle) name = l.name;
    if (name.empty()) return false;
    const PppProcess pppd = FindPppProcess(name);
    std::string peer = pppd.peer;
    if (peer.empty()) {
      peer = DialledPeer(name);
      if (!IsPppPeer(peer)) peer.clear();
    }
    // The remembered peer is forgotten before the hang-up is tried, so a failed poff or kill still
    // leaves none remembered for this line's name.
    RememberDialledPeer(name, {});
    if (!peer.empty() && RunPoff(peer)) return true;
    // The fallback when there is no peer or poff fails; false when no pppd process was found.
    return pppd.pid > 0 && kill(pppd.pid, SIGTERM) == 0;
  }
  bool HandleValid(RasHandle handle) override {
    ReapEndedCommands();
    for (const NetLink& l : ListNetLinks())
      if (l.index == handle && IsConnectedPppLink(l)) return true;
    return false;
  }
};

// Null until InstallConnectionService is called; installing null restores the system service.
ConnectionService*& Installed() {
  static ConnectionService* s = nullptr;
  return s;
}

void RecordHangUpFailure(const std::string& reason) {
  // Without a sink a failure goes unrecorded; each entry names the line FindRasConnection found
  // last and stamps the current time.
  if (!DialUpErrorLog()) return;
  DialUpErrorLog()(J("ﾀﾞｲｱﾙ切断 ") + FoundName(), reason,
                   FormatDateTime("yyyy/mm/dd hh:nn:ss", Now()));
}

}  // namespace

ConnectionService& CurrentConnectionService() {
  static SystemConnectionService system;
  return Installed() ? *Installed() : system;
}

void InstallConnectionService(ConnectionService* service) { Installed() = service; }

DialUpTimes& DialUpTimeouts() {
  static DialUpTimes times;
  return times;
}

DialUpErrorSink& DialUpErrorLog() {
  static DialUpErrorSink sink;
  return sink;
}

std::string GetPlatformName() {
  switch (CurrentConnectionService().PlatformId()) {
    case 0: return "Windows 3.1";
    case 1: return "Windows 95";
    case 2: return "Windows NT";
    default: return {};
  }
}

void FindRasConnection() {
  // The earlier result is cleared first, so a failed enumeration or no connected line leaves
  // hRasCon at 0 and the name empty; the first connected entry wins.
  hRasCon = 0;
  FoundName().clear();
  std::vector<ConnectionService::DialConnection> list;
  if (!CurrentConnectionService().EnumDialConnections(list)) return;
  for (const auto& c : list) {
    if (c.connected) {
      hRasCon = c.handle;
      FoundName() = c.name;
      return;
    }
  }
}

std::string GetConnectionStateText() {
  bool connected = false;
  const unsigned flags = CurrentConnectionService().ConnectedState(connected);
  std::string text;
  // Each set flag adds its word and a space in this fixed order; LAN plus proxy gives "LAN接続
  // PROXY接続 " in CP932.
  if (flags & CONNECTION_LAN) text += J("LAN接続 ");
  if (flags & CONNECTION_MODEM) text += J("MODEM接続 ");
  if (flags & CONNECTION_OFFLINE) text += "OFFLINE ";
  if (flags & CONNECTION_PROXY) text += J("PROXY接続 ");
  return text;
}

// Returns 1 only when the phonebook dialog was shown and returned false; every other path,
// including an existing connection or dial-up line, returns 0.
int ConnectIfNeeded() {
  bool connected = false;
  CurrentConnectionService().ConnectedState(connected);
  if (connected) return 0;
  FindRasConnection();
  const std::string platform = GetPlatformName();
  if (hRasCon != 0) return 0;
  if (platform != "Windows NT") return 0;
  // A dialog with nothing to dial could only be closed: the run would end
  // without a word, its dialog locked.
  if (!CurrentConnectionService().HasPhonebook()) return 0;
  return ShowPhonebookDialog() ? 0 : 1;
}

bool ShowPhonebookDialog() { return CurrentConnectionService().PhonebookDialog(); }

void HangUpRasConnection() {
  FindRasConnection();
  if (hRasCon == 0) return;
  ConnectionService& service = CurrentConnectionService();
  if (!service.HangUp(hRasCon)) {
    RecordHangUpFailure(J("回線を切断できませんでした。"));
    return;
  }
  QElapsedTimer waited;
  waited.start();
  // Polls every 10 ms until the link drops or hangUpMs passes, running queued events other than
  // user input meanwhile when an application exists.
  while (service.HandleValid(hRasCon)) {
    if (waited.elapsed() >= DialUpTimeouts().hangUpMs) {
      RecordHangUpFailure(J("時間内に回線が切断されませんでした。"));
      return;
    }
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace platform
