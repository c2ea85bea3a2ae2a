// SIGTERM and SIGHUP reach the event loop as calls, one per signal.
#include <gtest/gtest.h>

#include <signal.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include "platform/EndSignals.h"
#include "tests/support/GuiApp.h"

TEST(EndSignals, TermAndHangUpEachCallOnceFromTheEventLoop) {
  GuiApp();
  int calls = 0;
  platform::CallOnEndSignals([&] { ++calls; });
  ASSERT_EQ(::raise(SIGTERM), 0);  // the process goes on
  ASSERT_EQ(::raise(SIGHUP), 0);
  EXPECT_EQ(calls, 0);  // never from the handler itself
  const QDeadlineTimer deadline(600000);
  while (calls < 2 && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
  EXPECT_EQ(calls, 2);
  platform::CallOnEndSignals({});
}
