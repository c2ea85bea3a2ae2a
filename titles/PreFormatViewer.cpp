/*
 * A modal viewer shows a title's unformatted text read-only and sends the selection into line
 * edits of the title dialog, found by object name. The constructor builds a menu bar and a context
 * menu from the designer actions and binds each main and popup pair to one handler. Each menu
 * enables its send items as it opens, only when text is selected. The window's close button, Close
 * and Esc all reach FormCloseQuery, which stores the geometry once. OpenPreFormatViewer restores
 * that geometry, copies the main editor's font and runs the viewer only when a title is chosen.
 */
#include "titles/PreFormatViewer.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>

#include "core/AppState.h"
#include "core/MainForm.h"
#include "core/Settings.h"
#include "core/Status.h"
#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "platform/FileIo.h"
#include "platform/LongLineLayout.h"
#include "platform/DialogRunner.h"
#include "platform/UiConventions.h"
#include "titles/PreFormatText.h"
#include "ui_PreFormatViewer.h"

TForm8* Form8 = nullptr;

namespace {

QString Q(const std::string& sjis) { return platform::SjisToQ(sjis); }

// Each CP932 line is converted and joined with '\n', with no newline after the last line.
QString LinesToText(const platform::StringList& lines) {
  QStringList out;
  out.reserve(static_cast<qsizetype>(lines.Count()));
  for (const std::string& l : lines) out << Q(l);
  return out.join('\n');
}

// Puts the text into the read-only view; a line wider than the view can
// place (a page of tens of megabytes on one line) is shown cut.
void Show(QPlainTextEdit* view, QString text) {
  platform::CutTooWideRows(text, *view);
  view->setPlainText(text);
}

const QString kCaption = QStringLiteral("整形前文書");

}  // namespace

TForm8::TForm8(QWidget* target) : QDialog(target), ui_(std::make_unique<Ui::TForm8>()), target_(target) {
  ui_->setupUi(this);
  Ui::TForm8& u = *ui_;
  platform::KeepLongLinesLaidOut(u.RichEdit1);
  // Read-only, but with a caret: the text to send is also chosen with the
  // keyboard (arrows, Shift and Home/End), not with the mouse alone.
  u.RichEdit1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

  // MainMenu1: "ﾌｧｲﾙ(&F)" and "編集(&E)"; PopupMenu1 holds the same send items.
  mainMenu1_ = new QMenuBar(this);
  mainMenu1_->setObjectName("MainMenu1");
  layout()->setMenuBar(mainMenu1_);
  file_ = mainMenu1_->addMenu(QStringLiteral("ﾌｧｲﾙ(&F)"));
  file_->setObjectName("File1");
  file_->addAction(u.Open1);
  file_->addSeparator();
  file_->addAction(u.Close1);
  edit1_ = mainMenu1_->addMenu(QStringLiteral("編集(&E)"));
  edit1_->setObjectName("Edit1");
  popupMenu1_ = new QMenu(this);
  popupMenu1_->setObjectName("PopupMenu1");

  // Separators follow the 2nd, 4th and 6th actions. This groups search 1 and 2, cut-out start and
  // end, and delete start and end, and leaves the last five together.
  auto fill = [](QMenu* m, std::initializer_list<QAction*> items) {
    int i = 0;
    for (QAction* a : items) {
      m->addAction(a);
      ++i;
      if (i == 2 || i == 4 || i == 6) m->addSeparator();
    }
  };
  fill(edit1_, {u.N6, u.N7, u.N1, u.N2, u.N4, u.N5, u.N9, u.N11, u.N12, u.N13, u.N14});
  fill(popupMenu1_, {u.N106, u.N107, u.N1011, u.N102, u.N71, u.N81, u.N109, u.N111, u.N17, u.N18, u.N19});

  // File items pass a null popup. Each trigger runs the handler through RunGuarded.
  auto bind = [this](QAction* main, QAction* popup, void (TForm8::*fn)()) {
    for (QAction* a : {main, popup})
      if (a) connect(a, &QAction::triggered, this, [this, fn] { platform::RunGuarded([this, fn] { (this->*fn)(); }); });
  };
  bind(u.N6, u.N106, &TForm8::N6Click);
  bind(u.N7, u.N107, &TForm8::N7Click);
  bind(u.N1, u.N1011, &TForm8::N1Click);
  bind(u.N2, u.N102, &TForm8::N2Click);
  bind(u.N4, u.N71, &TForm8::N4Click);
  bind(u.N5, u.N81, &TForm8::N5Click);
  bind(u.N11, u.N111, &TForm8::N11Click);
  bind(u.N12, u.N17, &TForm8::N12Click);
  bind(u.N13, u.N18, &TForm8::N13Click);
  bind(u.N14, u.N19, &TForm8::N14Click);
  bind(u.Open1, nullptr, &TForm8::Open1Click);
  bind(u.Close1, nullptr, &TForm8::Close1Click);

  // aboutToShow fires before the menu appears, so the enabling reflects the selection at that
  // moment.
  connect(edit1_, &QMenu::aboutToShow, this, [this] { platform::RunGuarded([this] { Edit1Click(); }); });
  connect(u.RichEdit1, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    platform::RunGuarded([this] { PopupMenu1Popup(); });
    // Qt gives a scroll area's context-menu position in viewport coordinates, hence the mapping
    // from the viewport.
    popupMenu1_->popup(ui_->RichEdit1->viewport()->mapToGlobal(p));
  });
}

TForm8::~TForm8() {
  if (Form8 == this) Form8 = nullptr;
}

void TForm8::ShowTitle(const std::string& sjisTitle, QStatusBar* titleStatus) {
  PreFormatText text = LoadPreFormatText(sjisTitle);
  if (text.found) {
    if (titleStatus) titleStatus->clearMessage();
    setWindowTitle(kCaption + " - " + Q(sjisTitle));
    Show(ui_->RichEdit1, LinesToText(text.lines));
  } else {
    if (titleStatus) titleStatus->showMessage(QStringLiteral("ファイルがありません。"));
    setWindowTitle(kCaption + QStringLiteral(" - ファイルがありません。"));
  }
  // Moving the cursor to the start also drops any selection, so the send items start disabled.
  ui_->RichEdit1->moveCursor(QTextCursor::Start);
}

// ---- enabling ----

void TForm8::EnableSendItems(bool popup) {
  // Both menus hold the same eleven commands. The flag chooses which set of actions is updated.
  const bool on = ui_->RichEdit1->textCursor().hasSelection();
  const Ui::TForm8& u = *ui_;
  if (popup) {
    for (QAction* a : {u.N106, u.N107, u.N1011, u.N102, u.N71, u.N81, u.N109, u.N111, u.N17, u.N18, u.N19})
      a->setEnabled(on);
  } else {
    for (QAction* a : {u.N6, u.N7, u.N1, u.N2, u.N4, u.N5, u.N9, u.N11, u.N12, u.N13, u.N14}) a->setEnabled(on);
  }
}

void TForm8::Edit1Click() { EnableSendItems(false); }
void TForm8::PopupMenu1Popup() { EnableSendItems(true); }

// ---- sending ----

int TForm8::SelectionEndLine() const {
  const QTextCursor c = ui_->RichEdit1->textCursor();
  // selectionEnd is a character position; findBlock turns it into a zero-based text line, not a
  // wrapped row. A selection ending in the fourth line gives 3, so N6 writes 13.
  return ui_->RichEdit1->document()->findBlock(c.selectionEnd()).blockNumber();
}

void TForm8::Send(const char* box) {
  if (!target_) return;
  QLineEdit* edit = target_->findChild<QLineEdit*>(box);
  if (!edit) return;
  QString text = ui_->RichEdit1->textCursor().selectedText();
  // Qt marks line breaks in selectedText with U+2029; they become CRLF in the box.
  text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
  edit->setText(text);
}

void TForm8::N6Click() {
  Send("Edit6");
  // The range is written whenever the title dialog has Edit7, even if Edit6 was not found.
  if (QLineEdit* range = target_ ? target_->findChild<QLineEdit*>("Edit7") : nullptr)
    range->setText(QString::number(SearchRangeFor(SelectionEndLine())));
}

void TForm8::N7Click() {
  Send("Edit26");
  // A range box holding "abc" counts as 0 and is replaced by line + 10.
  if (QLineEdit* range = target_ ? target_->findChild<QLineEdit*>("Edit7") : nullptr)
    range->setText(Q(RaisedSearchRange(platform::QToSjis(range->text()), SelectionEndLine())));
}

void TForm8::N1Click() { Send("Edit2"); }
void TForm8::N2Click() { Send("Edit3"); }
void TForm8::N4Click() { Send("Edit8"); }
void TForm8::N5Click() { Send("Edit9"); }
void TForm8::N11Click() { Send("Edit18"); }
void TForm8::N12Click() { Send("Edit19"); }
void TForm8::N13Click() { Send("Edit20"); }
void TForm8::N14Click() { Send("Edit21"); }

// ---- file menu ----

void TForm8::Open1Click() {
  platform::FileDialogRequest r;
  r.title = J("ﾌｧｲﾙを開く");
  r.filter = J("テキストファイル(txt)|*.txt|すべてのファイル|*.*");
  r.initialDir = platform::JoinPath(workDir, "02");
  const std::vector<std::string> chosen = platform::CurrentDialogs().OpenFiles(r);
  // Cancelling, or an empty name, leaves the view and caption as they were.
  if (chosen.empty() || chosen.front().empty()) return;
  platform::StringList lines;
  lines.LoadFromFile(chosen.front());
  Show(ui_->RichEdit1, LinesToText(lines));
  setWindowTitle(kCaption + " - " + QFileInfo(QString::fromStdString(chosen.front())).fileName());
}

void TForm8::Close1Click() { close(); }

void TForm8::FormCloseQuery() {
  // The base closeEvent can call reject itself, so both paths may run for one close. The flag
  // stores the geometry once.
  if (stored_) return;
  stored_ = true;
  AppState& a = App();
  // OpenPreFormatViewer reads this stored geometry back to place the next viewer.
  a.size_F8 = ComposeControlGeometry(x(), y(), width(), height(), false);
  TestLogStr("MainForm->size_F8", a.size_F8);
}

void TForm8::closeEvent(QCloseEvent* e) {
  platform::RunGuarded([this] { FormCloseQuery(); });
  QDialog::closeEvent(e);
  // Accepted after the base handler, so the window closes even if the base ignored the event.
  e->accept();
}

void TForm8::reject() {
  platform::RunGuarded([this] { FormCloseQuery(); });
  QDialog::reject();
}

// ---- opening ----

void OpenPreFormatViewer(QWidget& titleDialog) {
  // The viewer lives on the stack, with the title dialog as its parent and its send target. It is
  // destroyed when this function returns.
  TForm8 viewer(&titleDialog);
  Form8 = &viewer;
  Geometry g;
  // An empty or unreadable stored geometry falls back to default placement.
  if (!App().size_F8.empty() && ReadGeometry(App().size_F8, g)) {
    const QRect bounds = platform::RestoredWindowBounds(&viewer, QRect(g.left, g.top, g.width, g.height));
    viewer.move(bounds.topLeft());
    viewer.resize(bounds.size());
  } else {
    platform::PlaceUnstoredWindow(&viewer);
  }
  // The font matches the main editor's view.
  if (MainForm) viewer.ui()->RichEdit1->setFont(MainForm->RichEdit1()->font());

  QComboBox* titles = titleDialog.findChild<QComboBox*>("ComboBox2");
  // Index -1 means no title is chosen; the viewer is then destroyed without being shown.
  if (titles && titles->currentIndex() > -1) {
    const std::string name = platform::QToSjis(titles->itemText(titles->currentIndex()));
    viewer.ShowTitle(name, titleDialog.findChild<QStatusBar*>("StatusBar1"));
    RunModalDialog(viewer);
  }
  Form8 = nullptr;
}
