#include "platform/FirstPaint.h"

#include <QEvent>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace platform {

namespace {

// Watches the window until its first exposure has been painted. The window's
// QWindow exists only once the window is being shown, so the watch starts on
// the widget's show and moves to its QWindow there.
class FirstExposureWatch : public QObject {
 public:
  FirstExposureWatch(QWidget* window, int threads) : QObject(window), widget_(window), threads_(threads) {}
  // A window deleted before it was ever on screen gives the count back too.
  ~FirstExposureWatch() override {
    if (!restored_) QThreadPool::globalInstance()->setMaxThreadCount(threads_);
  }

  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == widget_ && e->type() == QEvent::Show && !window_) {
      widget_->removeEventFilter(this);
      window_ = widget_->windowHandle();
      if (!window_) {
        Restore();
        return false;
      }
      window_->installEventFilter(this);
    } else if (watched == window_ && e->type() == QEvent::Expose && window_->isExposed()) {
      window_->removeEventFilter(this);
      // The exposure is painted when its event has been handled: the count
      // comes back after that.
      QTimer::singleShot(0, this, [this] { Restore(); });
    }
    return false;
  }

 private:
  void Restore() {
    if (!restored_) QThreadPool::globalInstance()->setMaxThreadCount(threads_);
    restored_ = true;
    deleteLater();
  }

  QPointer<QWidget> widget_;
  QPointer<QWindow> window_;
  int threads_;
  bool restored_ = false;
};

}  // namespace

void PaintFirstShowOnOneThread(QWidget* window) {
  QThreadPool* pool = QThreadPool::globalInstance();
  auto* watch = new FirstExposureWatch(window, pool->maxThreadCount());
  pool->setMaxThreadCount(1);
  window->installEventFilter(watch);
}

}  // namespace platform
