#include "output/PocketPcProgress.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QThread>
#include <QWindow>

#include "platform/Codec.h"
#include "ui_PocketPcProgress.h"

TFormActiveSync* FormActiveSync = nullptr;

TFormActiveSync::TFormActiveSync(QWidget* owner) : QDialog(owner), ui_(new Ui::TFormActiveSync) {
  ui_->setupUi(this);
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  ui_->Label1->clear();
  if (owner) move(owner->geometry().center() - rect().center());
}

TFormActiveSync::~TFormActiveSync() { delete ui_; }

QLabel* TFormActiveSync::Label1() const { return ui_->Label1; }

void TFormActiveSync::ShowOnScreen() {
  show();
  // Events other than the user's input, until the window is exposed (it is
  // then painted); a window system that never shows it is waited for a few
  // seconds at most. The caller holds the main window's close meanwhile.
  QElapsedTimer waited;
  waited.start();
  const QWindow* window = windowHandle();
  while (window && !window->isExposed() && waited.elapsed() < 3000) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!window->isExposed()) QThread::msleep(5);
  }
}

void TFormActiveSync::ShowText(const std::string& text) {
  ui_->Label1->setText(platform::SjisToQ(text));
  ui_->Label1->repaint();
}
