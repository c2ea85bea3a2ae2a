#include "core/EventWait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <thread>

#include "core/AppState.h"
#include "core/MainHooks.h"

namespace {

int& Depth() {
  static int depth = 0;
  return depth;
}

// A close held during the waits and the work goes ahead once the last of
// them has ended, unless a patrol holds it.
void CloseIfHeld() {
  AppState& a = App();
  if (Depth() == 0 && a.closeDeferred && !a.patrolBusy) {
    a.closeDeferred = false;
    RequestMainClose();
  }
}

}  // namespace

void WaitProcessingEvents(double seconds) {
  if (!(seconds > 0)) return;
  const auto span = std::chrono::duration<double>(seconds);
  if (!QCoreApplication::instance()) {
    std::this_thread::sleep_for(span);
    return;
  }
  {
    ++Depth();
    struct Leave {
      ~Leave() { --Depth(); }
    } leave;
    QEventLoop loop;
    QTimer::singleShot(std::chrono::ceil<std::chrono::milliseconds>(span), Qt::PreciseTimer, &loop,
                       &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  }
  CloseIfHeld();
}

LongWorkHold::LongWorkHold() { ++Depth(); }

LongWorkHold::~LongWorkHold() {
  --Depth();
  CloseIfHeld();
}

double PauseLeft(TDateTime since, double seconds) {
  const double left = seconds - (platform::Now() - since) * 86400.0;
  return std::clamp(left, 0.0, seconds);
}

bool EventWaitRunning() { return Depth() > 0; }
