#include "output/PocketPcProgress.h"

#include <QLabel>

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

void TFormActiveSync::ShowText(const std::string& text) {
  ui_->Label1->setText(platform::SjisToQ(text));
  ui_->Label1->repaint();
}
