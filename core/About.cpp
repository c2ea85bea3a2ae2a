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
  ui_->Version->setText(platform::SjisToQ(App().versionText));
  ui_->Copyright->setText(QString::fromUtf8(kAboutLine));
}

void TAboutBox::Label1DblClick() { QDesktopServices::openUrl(QUrl("mailto:" + ui_->Label1->text())); }

void TAboutBox::Label2DblClick() { QDesktopServices::openUrl(QUrl(ui_->Label2->text())); }

bool TAboutBox::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::MouseButtonRelease || e->type() == QEvent::MouseButtonDblClick) {
    if (watched == ui_->Label1) Label1DblClick();
    if (watched == ui_->Label2) Label2DblClick();
    return e->type() == QEvent::MouseButtonDblClick;
  }
  return QDialog::eventFilter(watched, e);
}
