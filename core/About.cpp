#include "core/About.h"

#include <QDesktopServices>
#include <QEvent>
#include <QUrl>

#include "core/AppState.h"
#include "platform/Codec.h"
#include "ui_AboutBox.h"

const char* const kAboutLine = "Copyright (C) Folivant developers";

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent), ui_(new Ui::TAboutBox) {
  ui_->setupUi(this);
  ui_->Label1->setStatusTip(QString());
  ui_->Label1->installEventFilter(this);
  ui_->Label2->installEventFilter(this);
  connect(ui_->OKButton, &QPushButton::clicked, this, &QDialog::accept);
  FormShow();
}

TAboutBox::~TAboutBox() { delete ui_; }

void TAboutBox::FormShow() {
  // versionText is CP932 text, so it is converted from Shift JIS rather than read as UTF-8.
  ui_->Version->setText(platform::SjisToQ(App().versionText));
  ui_->Copyright->setText(QString::fromUtf8(kAboutLine));
}

void TAboutBox::Label1DblClick() { QDesktopServices::openUrl(QUrl("mailto:" + ui_->Label1->text())); }

void TAboutBox::Label2DblClick() { QDesktopServices::openUrl(QUrl(ui_->Label2->text())); }

bool TAboutBox::eventFilter(QObject* watched, QEvent* e) {
  if (watched != ui_->Label1 && watched != ui_->Label2) return QDialog::eventFilter(watched, e);
  // A click opens the address when the button comes up. A double click
  // brings a second press and release: that release opens nothing more.
  if (e->type() == QEvent::MouseButtonDblClick) {
    doubleClickRelease_ = true;
    return true;
  }
  if (e->type() == QEvent::MouseButtonRelease) {
    if (doubleClickRelease_) {
      doubleClickRelease_ = false;
      // This is the release that follows the double-click event, so it is eaten and nothing opens
      // again.
      return true;
    }
    if (watched == ui_->Label1) Label1DblClick();
    else Label2DblClick();
    // The address opens, and the release still goes on to the label (false), since only a single
    // click's own release reaches this point.
    return false;
  }
  return QDialog::eventFilter(watched, e);
}
