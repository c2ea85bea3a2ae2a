/*
 * A modal confirmation that the title update run opens for each question. SetText fills the memo,
 * and each button passes its answer code to Answer. Answer stores the code, copies it to the open
 * title update dialog and accepts. Until a button is pressed, the answer stays No.
 */
#include "titles/UpdateConfirmDialog.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "titles/TitleUpdate.h"
#include "titles/TitleUpdateDialog.h"
#include "ui_UpdateConfirmDialog.h"

TFormKoshinKakunin* FormKoshinKakunin = nullptr;

TFormKoshinKakunin::TFormKoshinKakunin(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ui_(std::make_unique<Ui::TFormKoshinKakunin>()),
      answer_(kKoshinNo) {
  ui_->setupUi(this);
  FormKoshinKakunin = this;
  connect(ui_->Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(ui_->Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(ui_->Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
  connect(ui_->Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
}

TFormKoshinKakunin::~TFormKoshinKakunin() {
  if (FormKoshinKakunin == this) FormKoshinKakunin = nullptr;
}

void TFormKoshinKakunin::SetText(const std::string& text) {
  QString t = platform::SjisToQ(text);
  // CR LF pairs become single newlines, so each line break shows once.
  t.replace("\r\n", "\n");
  ui_->Memo1->setPlainText(t);
}

void TFormKoshinKakunin::Answer(int code) {
  answer_ = code;
  // The caller's confirm callback later writes answer() to the same field, so both values agree.
  if (FormTitleKoshin) FormTitleKoshin->koshinAnswer = code;
  accept();
}

void TFormKoshinKakunin::Button1Click() { Answer(kKoshinYes); }
void TFormKoshinKakunin::Button2Click() { Answer(kKoshinYesToAll); }
void TFormKoshinKakunin::Button3Click() { Answer(kKoshinNo); }
void TFormKoshinKakunin::Button4Click() { Answer(kKoshinStop); }
