/*
 * Checks that PaintFirstShowOnOneThread sets the global thread pool's maximum to 1 at once and
 * keeps it there for the window's first paint. It then gives the previous count back afterwards,
 * or when the window is destroyed without having been shown.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPainter>
#include <QThreadPool>
#include <QWidget>
#include <vector>

#include "platform/FirstPaint.h"
#include "tests/support/GuiApp.h"

namespace {

// A window that notes the pool's thread count each time it is painted.
class PaintProbe : public QWidget {
 public:
  std::vector<int> counts;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), Qt::white);
    counts.push_back(QThreadPool::globalInstance()->maxThreadCount());
  }
};

TEST(FirstPaint, WindowIsFirstPaintedOnOneThreadAndThePoolGetsItsCountBack) {
  GuiApp();
  QThreadPool* pool = QThreadPool::globalInstance();
  const int own = pool->maxThreadCount();
  pool->setMaxThreadCount(5);
  {
    PaintProbe window;
    window.resize(300, 200);
    platform::PaintFirstShowOnOneThread(&window);
    EXPECT_EQ(pool->maxThreadCount(), 1);
    window.show();
    const QDeadlineTimer deadline(600000);
    // The count comes back through the event loop after the show, so events are processed until it
    // returns, giving up after 600000 ms.
    while (pool->maxThreadCount() != 5 && !deadline.hasExpired())
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    EXPECT_EQ(pool->maxThreadCount(), 5);
    ASSERT_FALSE(window.counts.empty());
    EXPECT_EQ(window.counts.front(), 1);
    // Later paints have the pool as it was.
    window.counts.clear();
    window.repaint();
    ASSERT_FALSE(window.counts.empty());
    EXPECT_EQ(window.counts.back(), 5);
  }
  // Restores what the pool had before the test, since the global pool outlives it.
  pool->setMaxThreadCount(own);
}

TEST(FirstPaint, WindowDeletedBeforeItWasShownGivesTheCountBack) {
  GuiApp();
  QThreadPool* pool = QThreadPool::globalInstance();
  const int own = pool->maxThreadCount();
  pool->setMaxThreadCount(5);
  {
    QWidget window;
    platform::PaintFirstShowOnOneThread(&window);
    EXPECT_EQ(pool->maxThreadCount(), 1);
  }
  // Destroying the window at the end of the scope gave the count back.
  EXPECT_EQ(pool->maxThreadCount(), 5);
  pool->setMaxThreadCount(own);
}

}  // namespace
