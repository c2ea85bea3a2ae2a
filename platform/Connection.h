// The Internet connection state and the dial-up connection a patrol needs:
// whether a connection exists, which kinds are up, and the dial-up entry to
// hang up after a patrol. The state comes from a small service that tests
// replace; the system's service reads the network interfaces and has no
// dial-up entries and no phone-book dialog, so nothing is ever dialled or hung
// up here.
#pragma once
#include <cstdint>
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
  };
  virtual bool EnumDialConnections(std::vector<DialConnection>& out) = 0;
  // 0, 1 or 2 for the platform identifiers named by GetPlatformName; -1 for any other.
  virtual int PlatformId() = 0;
  // The system's dial-up dialog; true when the user connected.
  virtual bool PhonebookDialog() = 0;
  virtual void HangUp(RasHandle handle) = 0;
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
// 1 when the user was offered the dial-up dialog and did not connect; 0 else.
int ConnectIfNeeded();
bool ShowPhonebookDialog();
// Hangs up the connected dial-up entry, if any, and returns when it is gone.
void HangUpRasConnection();

}  // namespace platform
