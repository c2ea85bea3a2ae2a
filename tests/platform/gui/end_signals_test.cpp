// SIGTERM, SIGHUP and SIGINT reach the event loop as calls, one per signal;
// a signal ignored when the program starts stays ignored.
#include <gtest/gtest.h>

#include <signal.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include "platform/EndSignals.h"
#include "tests/support/GuiApp.h"

namespace {

void WaitForCalls(const int& calls, int wanted) {
  const QDeadlineTimer deadline(600000);
  while (calls < wanted && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
}

bool Ignored(int signal) {
  struct sigaction now {};
  return sigaction(signal, nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
}

}  // namespace

TEST(EndSignals, TermHangUpAndInterruptEachCallOnceFromTheEventLoop) {
  GuiApp();
  // The suite itself may run as a background job, which starts with SIGINT
  // ignored; the program started from a terminal has it as the default.
  for (int signal : {SIGTERM, SIGHUP, SIGINT})
    if (Ignored(signal)) ::signal(signal, SIG_DFL);
  int calls = 0;
  platform::CallOnEndSignals([&] { ++calls; });
  ASSERT_EQ(::raise(SIGTERM), 0);  // the process goes on
  ASSERT_EQ(::raise(SIGHUP), 0);
  ASSERT_EQ(::raise(SIGINT), 0);
  EXPECT_EQ(calls, 0);  // never from the handler itself
  WaitForCalls(calls, 3);
  EXPECT_EQ(calls, 3);
  // A second Ctrl+C ends the process at once.
  struct sigaction after {};
  ASSERT_EQ(sigaction(SIGINT, nullptr, &after), 0);
  EXPECT_EQ(after.sa_handler, SIG_DFL);
  platform::CallOnEndSignals({});
}

// Started under nohup (SIGHUP ignored) or as a shell's background job (SIGINT
// ignored), the program outlives the terminal and its Ctrl+C.
TEST(EndSignals, SignalsIgnoredAtTheStartStayIgnored) {
  GuiApp();
  struct sigaction oldHangUp {}, oldInterrupt {}, ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ASSERT_EQ(sigaction(SIGHUP, &ignore, &oldHangUp), 0);
  ASSERT_EQ(sigaction(SIGINT, &ignore, &oldInterrupt), 0);
  int calls = 0;
  platform::CallOnEndSignals([&] { ++calls; });
  EXPECT_TRUE(Ignored(SIGHUP));
  EXPECT_TRUE(Ignored(SIGINT));
  ASSERT_EQ(::raise(SIGHUP), 0);
  ASSERT_EQ(::raise(SIGINT), 0);
  ASSERT_EQ(::raise(SIGTERM), 0);
  // The three bytes would be read in one go: once SIGTERM's call has come,
  // any call of the others has come too.
  WaitForCalls(calls, 1);
  QCoreApplication::processEvents();
  EXPECT_EQ(calls, 1);
  platform::CallOnEndSignals({});
  sigaction(SIGHUP, &oldHangUp, nullptr);
  sigaction(SIGINT, &oldInterrupt, nullptr);
}
