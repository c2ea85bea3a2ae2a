#include "docbuild/PalmPreview.h"

#include <QAction>
#include <QPlainTextEdit>

#include "core/AppState.h"
#include "platform/Dialogs.h"
#include "platform/LongLineLayout.h"
#include "ui_PalmPreview.h"

TForm3::TForm3(const QString& text, const QFont& font, QWidget* parent)
    : QDialog(parent), ui_(new Ui::TForm3), text_(text), font_(font) {
  ui_->setupUi(this);
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  ui_->RichEdit1->setTabChangesFocus(false);
  // A text of very long lines stays quick to scroll and select in.
  platform::KeepLongLinesLaidOut(ui_->RichEdit1);
  connect(ui_->S1, &QAction::triggered, this, [this] { platform::RunGuarded([this] { S1Click(); }); });
  connect(ui_->L1, &QAction::triggered, this, [this] { platform::RunGuarded([this] { L1Click(); }); });
  connect(ui_->Close1, &QAction::triggered, this, [this] { Close1Click(); });
}

TForm3::~TForm3() { delete ui_; }

void TForm3::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Loaded once: the window is shown again when it comes back from being
  // minimised, and loading again would throw the reader back to the top of
  // the text (and lay a long text out anew).
  if (loaded_) return;
  loaded_ = true;
  platform::RunGuarded([this] { FormShow(); });
}

void TForm3::SetFontSize(int points) {
  ui_->RichEdit1->setUpdatesEnabled(false);
  QFont f = font_;
  f.setPointSize(points);
  ui_->RichEdit1->setFont(f);
  ui_->RichEdit1->document()->setDefaultFont(f);
  ui_->RichEdit1->setUpdatesEnabled(true);
}

namespace {

// Whether the text holds a run of more than `most` characters with no place
// to break a line: no blank or line end, and no Japanese character (after
// each of which a line may break).
bool HasLongUnbrokenRun(const QString& text, qsizetype most) {
  qsizetype run = 0;
  for (const QChar c : text) {
    if (c.isSpace() || c.unicode() >= 0x3000) {
      run = 0;
    } else if (++run > most) {
      return true;
    }
  }
  return false;
}

}  // namespace

void TForm3::FormShow() {
  // Laying out a line that cannot be broken at a word (a data file or a
  // packed script: tens of thousands of characters without a blank) takes
  // time that grows with the square of its length, and froze the program for
  // minutes or hours. Such a text is wrapped at the right edge wherever it
  // reaches it, as the handheld wraps a word longer than its screen.
  if (HasLongUnbrokenRun(text_, kLongestUnbrokenRun)) ui_->RichEdit1->setWordWrapMode(QTextOption::WrapAnywhere);
  SetFontSize(12);
  ui_->RichEdit1->clear();
  // A line of megabytes (a page kept on one line) is laid out whole before
  // the page is drawn, for a minute and more: it is shown cut, with a note of
  // what is left out, as the main editor shows it. The preview is read only.
  QString shown = text_;
  platform::CutTooLongWrappedLines(shown);
  ui_->RichEdit1->setPlainText(shown);
  if (App().unit3Font != 0) L1Click();
  else S1Click();
}

void TForm3::S1Click() {
  ui_->S1->setChecked(true);
  ui_->L1->setChecked(false);
  App().unit3Font = 0;
  setWindowTitle(QStringLiteral("表示確認 - ﾌｫﾝﾄ小"));
  SetFontSize(12);
}

void TForm3::L1Click() {
  ui_->L1->setChecked(true);
  ui_->S1->setChecked(false);
  App().unit3Font = 1;
  setWindowTitle(QStringLiteral("表示確認 - ﾌｫﾝﾄ大"));
  SetFontSize(16);
}

void TForm3::Close1Click() { close(); }

void K2Click(QWidget* owner, const QString& text, const QFont& font) {
  TForm3 form(text, font, owner);
  if (owner) form.move(owner->frameGeometry().topLeft() + QPoint(20, 20));
  form.exec();
}
