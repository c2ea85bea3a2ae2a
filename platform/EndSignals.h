// An end of the process asked from outside (SIGTERM, SIGHUP: the session
// ending, a service manager or a kill stopping the program) reaches the event
// loop as a call, so that the program can close as through its close box and
// store what it holds.
#pragma once
#include <functional>

namespace platform {

// From now on SIGTERM and SIGHUP call onEnd from the event loop of the
// QCoreApplication (which must exist), once per signal. Called again, the new
// call replaces the old one.
void CallOnEndSignals(std::function<void()> onEnd);

}  // namespace platform
