// An end of the process asked from outside (SIGTERM, SIGHUP, SIGINT: the
// session ending, a service manager or a kill stopping the program, Ctrl+C in
// the terminal it was started from) reaches the event loop as a call, so that
// the program can close as through its close box and store what it holds.
#pragma once
#include <functional>

namespace platform {

// From now on SIGTERM, SIGHUP and SIGINT call onEnd from the event loop of the
// QCoreApplication (which must exist), once per signal; a second SIGINT ends
// the process as without the call. A signal that is ignored at the first call
// (SIGHUP under nohup, SIGINT in a background job) stays ignored. Called
// again, the new call replaces the old one.
void CallOnEndSignals(std::function<void()> onEnd);

}  // namespace platform
