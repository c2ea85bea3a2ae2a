// The Internet connection state and the dial-up connection a patrol needs:
// whether a connection exists, which kinds are up, the phone-book dialog that
// dials when none is, and the dial-up line to hang up after a patrol. The
// state comes from a small service that tests replace. The system's service
// reads the network interfaces (a LAN is one that is up with an address, a
// modem a point-to-point one) and dials through pppd: its dial-up lines are
// the ppp links, the phone book lists the peers of /etc/ppp/peers and dials
// with pon, and a line is hung up with poff (or its pppd ended through its pid
// file). Linux counts as the NT family, where the phone book is offered.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// The flags of the connection state.
inline constexpr unsigned CONNECTION_MODEM = 0x01, CONNECTION_LAN = 0x02, CONNECTION_PROXY = 0x04,
                          CONNECTION_OFFLINE = 0x20;

using RasHandle = std::uintptr_t;

class ConnectionService {
 public:
  virtual ~ConnectionService() = default;
  // The state flags; connected tells whether the system reports a connection.
  virtual unsigned ConnectedState(bool& connected) = 0;
  // The dial-up connections in enumeration order, each with whether it is in
  // the connected state; false when the enumeration failed.
  struct DialConnection {
    RasHandle handle = 0;
    bool connected = false;
    std::string name;  // what a record of a failed hang-up calls it
  };
  virtual bool EnumDialConnections(std::vector<DialConnection>& out) = 0;
  // 0, 1 or 2 for the platform identifiers named by GetPlatformName; -1 for any other.
  virtual int PlatformId() = 0;
  // The system's dial-up dialog; true when the user connected.
  virtual bool PhonebookDialog() = 0;
  // False when there is nothing the dialog could dial (no peer set up, or no
  // way to dial one): it is then not offered.
  virtual bool HasPhonebook() { return true; }
  // Asks the line to hang up; false when nothing could be asked to.
  virtual bool HangUp(RasHandle handle) = 0;
  // True while the handle still names a connection.
  virtual bool HandleValid(RasHandle handle) = 0;
};

// The service in use: the system's until tests install another (not owned;
// nullptr restores the system's).
ConnectionService& CurrentConnectionService();
void InstallConnectionService(ConnectionService* service);

// The dial-up connection found by the last FindRasConnection; 0 when none.
extern RasHandle hRasCon;

// "Windows 3.1", "Windows 95", "Windows NT" for the identifiers 0, 1, 2; "" else.
std::string GetPlatformName();
void FindRasConnection();
// The kinds of connection up as blank-terminated words: "LAN接続 ", "MODEM接続 ",
// "OFFLINE ", "PROXY接続 " in this order (CP932).
std::string GetConnectionStateText();
// 1 when the user was offered the dial-up dialog and did not connect; 0 else,
// also when there is no connection and nothing to dial: the patrol then goes on
// and its fetches fail, each saying why.
int ConnectIfNeeded();
bool ShowPhonebookDialog();
// Hangs up the connected dial-up entry, if any, and returns when it is gone:
// the wait yields the processor between queries and repaints the windows
// (no user input), and gives up after DialUpTimeouts().hangUpMs with a record
// through DialUpErrorLog.
void HangUpRasConnection();

// How long a dial waits for its link and a hang-up for the link to go, in
// milliseconds. Tests shorten them.
struct DialUpTimes {
  int connectMs = 90000;
  int hangUpMs = 30000;
};
DialUpTimes& DialUpTimeouts();

// Where a line that would not hang up is recorded (the error log): the
// record's three lines. Empty: nowhere.
using DialUpErrorSink = std::function<void(const std::string&, const std::string&, const std::string&)>;
DialUpErrorSink& DialUpErrorLog();

}  // namespace platform
