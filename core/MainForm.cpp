#include "core/MainForm.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QDesktopServices>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QWindow>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>

#include "core/About.h"
#include "core/AppState.h"
#include "core/EditorView.h"
#include "core/EventWait.h"
#include "core/Helpers.h"
#include "core/Globals.h"
#include "core/MainGlue.h"
#include "core/MainHooks.h"
#include "core/StartUp.h"
#include "core/Status.h"
#include "core/ViewHooks.h"
#include "core/WorkFolders.h"
#include "platform/Codec.h"
#include "platform/Sjis.h"
#include "platform/Dialogs.h"
#include "platform/FileIo.h"
#include "platform/LongLineLayout.h"
#include "platform/UiConventions.h"
#include "platform/DiskName.h"
#include "ui_MainForm.h"

TMainForm* MainForm = nullptr;

namespace {

std::vector<std::function<void(TMainForm&)>>& Extensions() {
  static std::vector<std::function<void(TMainForm&)>> list;
  return list;
}

QString DocImageMark(int image) {
  switch (image) {
    case 0: return QStringLiteral("●");
    case 1: return QStringLiteral("◎");
    case 2: return QStringLiteral("○");
    default: return QString();
  }
}

QFont ToQFont(const FontSetting& f) {
  QString family = platform::SjisToQ(f.name);
  // A name mapped to an installed font (the Japanese default names) is asked
  // for as that font. It is the face the name gets anyway; asked for by the
  // name, the toolkit first has the font configuration sort every installed
  // face as a stand-in for it, about a twentieth of the start-up. A name
  // installed itself (a Windows font put on the system) stays that font.
  if (const QString mapped = QFont::substitute(family);
      mapped.compare(family, Qt::CaseInsensitive) != 0 && !QFontDatabase::hasFamily(family)) {
    bool listed = false;
    for (const QString& installed : QFontDatabase::families())
      if (installed.compare(mapped, Qt::CaseInsensitive) == 0) {
        family = installed;
        listed = true;
        break;
      }
    // In a Japanese session the font is listed under its Japanese name
    // ("IPAゴシック"), the mapped one being another of its names: asked for
    // by that name it is the same face, found among the installed ones
    // without a search. (Looking its listed name up first loaded the face
    // once more at a size nothing draws in, a fiftieth of the start-up.)
    if (!listed && QFontDatabase::hasFamily(mapped)) family = mapped;
  }
  QFont font(family);
  if (f.size > 0) font.setPointSize(f.size);
  return font;
}

}  // namespace

void AddMainFormExtension(std::function<void(TMainForm&)> extension) {
  Extensions().push_back(std::move(extension));
}

void InstallFontSubstitutes() {
  QFont::insertSubstitution(QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"));
  QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"));
  QFont::insertSubstitution(QStringLiteral("MS Gothic"), QStringLiteral("IPAGothic"));
  QFont::insertSubstitution(QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic"));
}

TMainForm::TMainForm(std::vector<std::string> args, QWidget* parent)
    : QMainWindow(parent), ui_(new Ui::TMainForm), args_(std::move(args)) {
  MainForm = this;
  ui_->setupUi(this);
  setAcceptDrops(true);
  // The views take no drop themselves: a file dropped anywhere reaches the window.
  for (QAbstractScrollArea* view : std::initializer_list<QAbstractScrollArea*>{
           ui_->RichEdit1, ui_->Memo1, ui_->ListView1, ui_->TreeView1}) {
    view->setAcceptDrops(false);
    view->viewport()->setAcceptDrops(false);
  }
  // A document (or a traced line) of one very long line stays quick to
  // scroll, select in and resize the window over.
  platform::KeepLongLinesLaidOut(ui_->RichEdit1);
  platform::KeepLongLinesLaidOut(ui_->Memo1);
  FormCreate();
}

TMainForm::~TMainForm() {
  FormDestroy();
  // The controls themselves go after this body, with the window; event
  // filters that ask for a control meanwhile get nullptr.
  delete ui_;
  ui_ = nullptr;
  if (MainForm == this) MainForm = nullptr;
}

QPlainTextEdit* TMainForm::RichEdit1() const { return ui_ ? ui_->RichEdit1 : nullptr; }
QTreeWidget* TMainForm::ListView1() const { return ui_ ? ui_->ListView1 : nullptr; }
QTreeWidget* TMainForm::TreeView1() const { return ui_ ? ui_->TreeView1 : nullptr; }
QPlainTextEdit* TMainForm::Memo1() const { return ui_ ? ui_->Memo1 : nullptr; }
QStatusBar* TMainForm::StatusBar() const { return ui_ ? ui_->StatusBar : nullptr; }
QToolBar* TMainForm::ToolBar1() const { return ui_ ? ui_->ToolBar1 : nullptr; }

// Names every action and menu of the window in the order findChild looks at
// them (the children of an object before their own children), the first of a
// name winning as there.
void TMainForm::IndexItems() const {
  std::function<void(const QObject*)> walk = [&](const QObject* parent) {
    const QObjectList& children = parent->children();
    for (QObject* child : children) {
      const QString name = child->objectName();
      if (name.isEmpty()) continue;
      if (auto* a = qobject_cast<QAction*>(child)) {
        if (!items_.contains(name)) items_.insert(name, a);
      } else if (auto* m = qobject_cast<QMenu*>(child)) {
        if (!menus_.contains(name)) menus_.insert(name, m);
      }
    }
    for (QObject* child : children) walk(child);
  };
  walk(this);
  itemsIndexed_ = true;
}

QAction* TMainForm::Item(const QString& name) const {
  if (!itemsIndexed_) IndexItems();
  // An answer is kept while its object lives under that name; a name not
  // known so (an object made, renamed or deleted since) is searched for.
  if (QAction* a = items_.value(name); a && a->objectName() == name) return a;
  if (QMenu* m = menus_.value(name); m && m->objectName() == name) return m->menuAction();
  if (auto* a = findChild<QAction*>(name)) {
    items_.insert(name, a);
    return a;
  }
  if (auto* m = findChild<QMenu*>(name)) {
    menus_.insert(name, m);
    return m->menuAction();
  }
  return nullptr;
}

// ---- life cycle ----

void TMainForm::FormCreate() {
  InstallFontSubstitutes();
  font0_ = font1_ = font2_ = FontSetting{128, J("ＭＳ ゴシック"), 10};

  timer3_ = new QTimer(this);
  timer3_->setObjectName("Timer3");
  timer3_->setInterval(1000);
  connect(timer3_, &QTimer::timeout, this, [this] { platform::RunGuarded([this] { Timer3Timer(); }); });

  // Tool-bar separators, named as in the layout.
  QAction* sep4 = ui_->ToolBar1->insertSeparator(ui_->SpeedButton2);
  sep4->setObjectName("ToolButton4");
  QAction* sep5 = ui_->ToolBar1->insertSeparator(ui_->SpeedButton8);
  sep5->setObjectName("ToolButton5");
  ui_->ToolBar1->insertSeparator(ui_->SpeedButton1);
  ui_->ToolBar1->insertSeparator(ui_->SpeedButton15);
  BuildPopupMenus();

  // The splitter keeps the document list at least 50 pixels high.
  ui_->Splitter1->setStretchFactor(0, 0);
  ui_->Splitter1->setStretchFactor(1, 1);
  ui_->Splitter1->setSizes({90, 260});
  ui_->ListView1->header()->setMinimumSectionSize(1);
  ui_->ListView1->setColumnWidth(0, 15);
  ui_->ListView1->setColumnWidth(1, 15);
  // The index's headings are teal. The style sheet that colours them takes
  // long to set up and shows nothing in an empty index, so it is set when the
  // first heading comes in.
  connect(
      ui_->TreeView1->model(), &QAbstractItemModel::rowsInserted, this,
      [this] {
        if (ui_ && ui_->TreeView1->styleSheet().isEmpty())
          ui_->TreeView1->setStyleSheet("QTreeView { color: #008080; }");
      },
      Qt::SingleShotConnection);
  ui_->Memo1->hide();
  ui_->D5->menuAction()->setVisible(false);

  editorView_ = new EditorView(ui_->RichEdit1, this);
  ConnectSinks();

  auto guarded = [this](void (TMainForm::*fn)()) {
    return [this, fn] { platform::RunGuarded([this, fn] { (this->*fn)(); }); };
  };
  for (QMenu* m : {ui_->File1, ui_->T2, ui_->K1, ui_->Help1})
    connect(m, &QMenu::aboutToShow, this, guarded(&TMainForm::File1Click));
  connect(ui_->RichEdit1, &QPlainTextEdit::textChanged, this, guarded(&TMainForm::RichEdit1Change));
  connect(ui_->RichEdit1, &QPlainTextEdit::selectionChanged, this, guarded(&TMainForm::RichEdit1SelectionChange));
  connect(editorView_, &EditorView::shown, this, guarded(&TMainForm::RichEdit1Change));
  connect(ui_->ListView1, &QTreeWidget::itemSelectionChanged, this, guarded(&TMainForm::UpdateEditState));
  // The paste commands follow the clipboard as it changes, text copied in
  // another program included.
  connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
    if (ui_) platform::RunGuarded([this] { UpdateEditState(); });
  });
  connect(ui_->font11, &QAction::triggered, this, guarded(&TMainForm::font11Click));
  connect(ui_->font12, &QAction::triggered, this, guarded(&TMainForm::font11Click));
  connect(ui_->font21, &QAction::triggered, this, guarded(&TMainForm::font21Click));
  connect(ui_->font22, &QAction::triggered, this, guarded(&TMainForm::font21Click));
  connect(ui_->Help2, &QAction::triggered, this, guarded(&TMainForm::Help2Click));
  connect(ui_->PalmDeskTopP1, &QAction::triggered, this, guarded(&TMainForm::PalmDeskTopP1Click));
  connect(ui_->T3, &QAction::triggered, this, guarded(&TMainForm::T3Click));
  connect(ui_->Exit1, &QAction::triggered, this, guarded(&TMainForm::Exit1Click));
  connect(ui_->About1, &QAction::triggered, this, guarded(&TMainForm::About1Click));
  connect(ui_->QuarnIndexI1, &QAction::triggered, this, [this](bool on) {
    platform::RunGuarded([this, on] {
      App().QuarnIndexCheck = on ? "1" : "0";
      ShowIndexPanel(on);
    });
  });

  UpdateEditState();
  for (auto& extension : Extensions()) extension(*this);
}

// The status texts of a run come again for each page and each title, most
// with a count at their end that changes from page to page ("(1/3)title
// ...(12/300)"): the text up to its last character past ASCII is converted
// once, while the texts kept stay few, and the ASCII after it, which CP932
// writes as Unicode does, is added as it stands. A lead byte without its
// second byte is converted with what follows it, the whole text at once.
QString TMainForm::StatusBarText(const std::string& sjis) {
  const std::string_view text(sjis);
  std::size_t head = 0;  // where the last character past ASCII ends
  for (std::size_t i = platform::AsciiRunEnd(text, 0); i < text.size(); i = platform::AsciiRunEnd(text, i)) {
    const std::size_t length = platform::SjisCharLen(text, i);
    if (length == 1 && platform::IsSjisLead(static_cast<unsigned char>(text[i]))) {
      head = text.size();
      break;
    }
    i += length;
    head = i;
  }
  auto known = statusTexts_.find(text.substr(0, head));
  if (known == statusTexts_.end()) {
    if (statusTexts_.size() >= 256) statusTexts_.clear();
    known = statusTexts_.emplace(std::string(text.substr(0, head)), platform::SjisToQ(text.substr(0, head))).first;
  }
  if (head == text.size()) return known->second;
  return known->second + QLatin1StringView(text.data() + head, static_cast<qsizetype>(text.size() - head));
}

void TMainForm::ShowStatusNow(const std::string& text) {
  if (statusLater_) statusLater_->stop();
  ui_->StatusBar->showMessage(StatusBarText(text));
  statusShown_.start();
  // During long work the bar is painted at once at most every 100 ms; the
  // last text is painted anyway when control returns.
  if (!statusPainted_.isValid() || statusPainted_.elapsed() >= 100) {
    ui_->StatusBar->repaint();
    statusPainted_.start();
  }
}

void TMainForm::ConnectSinks() {
  SetStatusSink([this](const std::string& text) { ShowStatusNow(text); });
  // A text that soon passes (the page a run fetches) is shown at most every
  // 100 ms; the last one comes from a timer when the span is up, unless
  // another text is shown before.
  SetPassingStatusSink([this](const std::string& text) {
    constexpr qint64 kPassingSpanMs = 100;
    if (!statusShown_.isValid() || statusShown_.elapsed() >= kPassingSpanMs) {
      ShowStatusNow(text);
      return;
    }
    if (!statusLater_) {
      statusLater_ = new QTimer(this);
      statusLater_->setSingleShot(true);
      connect(statusLater_, &QTimer::timeout, this, [this] { ShowStatusNow(StatusText()); });
    }
    if (!statusLater_->isActive())
      statusLater_->start(static_cast<int>(std::max<qint64>(0, kPassingSpanMs - statusShown_.elapsed())));
  });
  SetTraceSink([this](const std::string& line) { ui_->Memo1->appendPlainText(platform::SjisToQ(line)); });
  SetMainCloseSink([this] { RequestClose(); });
  SetSettingsGeometrySource([this] { StoreGeometry(); });

  ViewSinks v;
  v.setCaption = [this](const std::string& s) { setWindowTitle(platform::SjisToQ(s)); };
  v.addDocListRow = [this](const std::string& name, int image) {
    auto* item = new QTreeWidgetItem(ui_->ListView1);
    item->setData(0, Qt::UserRole, image);
    item->setText(0, DocImageMark(image));
    item->setText(2, platform::SjisToQ(name));
    item->setData(2, Qt::UserRole, QByteArray::fromStdString(name));
    return ui_->ListView1->topLevelItemCount() - 1;  // appended: the list is never sorted
  };
  v.setDocListRowSubImage = [this](int row, int image) {
    if (QTreeWidgetItem* item = ui_->ListView1->topLevelItem(row)) {
      item->setData(1, Qt::UserRole, image);
      item->setText(1, DocImageMark(image));
    }
  };
  v.setBusyCursor = [](bool busy) {
    // The hourglass is shown or not, however often it is asked for: an import
    // sets it again after each document, whose build takes it away at its end.
    static bool shown = false;
    if (busy == shown) return;
    shown = busy;
    if (busy)
      QApplication::setOverrideCursor(Qt::WaitCursor);
    else
      QApplication::restoreOverrideCursor();
  };
  SetViewSinks(std::move(v));
}

void TMainForm::BuildPopupMenus() {
  auto separator = [this](QMenu* m, const char* name) {
    QAction* s = m->addSeparator();
    s->setObjectName(name);
  };
  popupMenu1_ = new QMenu(this);
  popupMenu1_->setObjectName("PopupMenu1");
  popupMenu1_->addAction(ui_->Undo2);
  popupMenu1_->addSeparator();
  for (QAction* a : {ui_->Cut2, ui_->Copy2, ui_->P2, ui_->SelectAll2, ui_->D2, ui_->S2}) popupMenu1_->addAction(a);
  separator(popupMenu1_, "N9");
  for (QAction* a : {ui_->I2, ui_->H2, ui_->L1}) popupMenu1_->addAction(a);
  separator(popupMenu1_, "N11");
  popupMenu1_->addAction(ui_->K3);
  separator(popupMenu1_, "N24");
  popupMenu1_->addAction(ui_->K4);
  popupMenu1_->addSeparator();
  popupMenu1_->addAction(ui_->font12);
  popupMenu1_->addAction(ui_->font22);
  ui_->RichEdit1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ui_->RichEdit1, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    UpdateEditState();
    popupMenu1_->popup(ui_->RichEdit1->viewport()->mapToGlobal(p));
  });

  popupMenu2_ = new QMenu(this);
  popupMenu2_->setObjectName("PopupMenu2");
  for (QAction* a : {ui_->N21, ui_->K6, ui_->T6}) popupMenu2_->addAction(a);
  ui_->ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ui_->ListView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    UpdateEditState();  // PopupMenu2Popup
    popupMenu2_->popup(ui_->ListView1->viewport()->mapToGlobal(p));
  });
}

void TMainForm::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  if (!started_) {
    started_ = true;
    FormShow();
  }
}

void TMainForm::FormShow() {
  class Ui final : public StartupUi {
   public:
    explicit Ui(TMainForm& f) : f_(f) {}
    void SetDebugUiVisible(bool visible) override {
      f_.ui_->Memo1->setVisible(visible);
      f_.ui_->D5->menuAction()->setVisible(visible);
    }
    void ApplyGeometry(const Geometry* form, const Geometry* tree, const Geometry* list) override {
      if (!form) {
        // Design-time bounds, centred on the desktop (cut to a screen too
        // small for them).
        if (const std::optional<QPoint> frame = platform::PlaceUnstoredWindow(&f_))
          f_.PlaceFrameOnceFramed(frame->x(), frame->y());
      } else {
        // Stored bounds that put the title bar off every screen (a screen
        // since removed, a frame saved above the top) are brought back on.
        const QRect bounds = platform::RestoredWindowBounds(
            &f_, QRect(form->left, form->top, std::max(form->width, 100), std::max(form->height, 100)));
        f_.move(bounds.topLeft());
        if (!form->maximized) f_.PlaceFrameOnceFramed(bounds.left(), bounds.top());
        f_.resize(bounds.size());
        if (form->maximized) f_.setWindowState(f_.windowState() | Qt::WindowMaximized);
      }
      if (tree && tree->width > 0) {
        // The index panel never widens the window: a width beyond half of it
        // (a hand-edited or damaged file) put the editor, the caption and the
        // close box off the screen, and the close stored that width again.
        const int width = form && form->maximized && f_.screen() ? f_.screen()->availableGeometry().width()
                                                                 : f_.width();
        const int most = std::max(f_.ui_->Panel1->minimumWidth(), width / 2);
        f_.ui_->Panel1->setFixedWidth(std::min(tree->width, most));
      }
      if (list) {
        const int total = f_.ui_->Splitter1->height();
        const int h = std::max(list->height, 50);
        f_.ui_->Splitter1->setSizes({h, std::max(total - h, 50)});
        QTreeWidget* lv = f_.ui_->ListView1;
        lv->setColumnWidth(2, std::max(list->width - lv->columnWidth(0) - lv->columnWidth(1) - 25, 10));
      }
    }
    void ShowIndexPanel(bool show) override { f_.ShowIndexPanel(show); }
    void SetCaption(const std::string& s) override { SetMainWindowCaption(s); f_.setWindowTitle(platform::SjisToQ(s)); }
    void SetListFirstColumnWidth(int w) override { f_.ui_->ListView1->setColumnWidth(0, w); }
    void ApplyDeviceMode() override { f_.ApplyDeviceMode(); }
    void ApplyFonts() override { f_.ApplyFonts(); }
    void ResetEditor() override {
      SetEditorText("");
      f_.ui_->RichEdit1->setFocus();
    }
    int DocListRowCount() override { return f_.ui_->ListView1->topLevelItemCount(); }
    void SelectFirstDocRow() override {
      QTreeWidgetItem* first = f_.ui_->ListView1->topLevelItem(0);
      f_.ui_->ListView1->setCurrentItem(first);
      first->setSelected(true);
      if (Hooks().ListView1SelectItem) Hooks().ListView1SelectItem(0, true);
    }
    void SetTimer3(bool on) override {
      if (on)
        f_.timer3_->start();
      else
        f_.timer3_->stop();
    }
    void ApplyTransferOptions() override {
      f_.ApplyPocketPcOption();
      f_.ApplyIpodPdfOptions();
    }

   private:
    TMainForm& f_;
  };

  Ui startupUi(*this);
  inStartup_ = true;
  StartupOutcome outcome = StartupOutcome::Completed;
  platform::RunGuarded([&] { outcome = RunStartup(startupUi, args_); });
  inStartup_ = false;
  startupDone_ = true;
  UpdateEditState();
  if (outcome == StartupOutcome::CloseRequested) closePending_ = true;
  if (closePending_) QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TMainForm::RequestClose() {
  if (inStartup_ || !startupDone_) {
    closePending_ = true;
    return;
  }
  QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TMainForm::closeEvent(QCloseEvent* e) {
  if (inStartup_) {
    // A close asked for while the start-up runs waits until it has returned.
    closePending_ = true;
    e->ignore();
    return;
  }
  if (App().patrolBusy || EventWaitRunning()) {
    // A close during a patrol waits until the patrol dialog is freed, one
    // during an import or a quick install until the work has ended (an
    // import that can stop between two mails stops at the next one).
    HoldCloseForWork();
    e->ignore();
    return;
  }
  platform::RunGuarded([this] { FormCloseQuery(); });
  e->accept();
}

// A window not yet shown has no frame, so its first placement puts the inside
// of the window where the frame should be. Once the window manager has framed
// it, the frame goes to the stored left and top, the place the bounds are
// stored from, so an unmoved window reopens where it was.
void TMainForm::PlaceFrameOnceFramed(int left, int top) {
  auto* poll = new QTimer(this);
  // The window manager may take long to frame the window on a busy machine:
  // look for half a minute (a window that is never framed stops there).
  auto deadline = std::make_shared<int>(600);
  connect(poll, &QTimer::timeout, this, [this, poll, deadline, left, top] {
    const QPoint frame = FrameTopLeft();
    const bool framed = isVisible() && frame != geometry().topLeft();
    // move() goes by the widget's own record of the frame, which may be empty.
    if (framed && !isMaximized() && frame != QPoint(left, top))
      move(QPoint(left, top) - frame + frameGeometry().topLeft());
    if (framed || --*deadline <= 0) poll->deleteLater();
  });
  poll->start(50);
}

// The top left of the frame. A window shown after a start-up message keeps
// an empty record of its frame in the widget, so the window system's window,
// once it is on screen, is asked for the frame's margins.
QPoint TMainForm::FrameTopLeft() const {
  const QWindow* w = windowHandle();
  if (w && w->isExposed()) {
    const QMargins m = w->frameMargins();
    if (!m.isNull()) return geometry().topLeft() - QPoint(m.left(), m.top());
  }
  return frameGeometry().topLeft();
}

void TMainForm::StoreGeometry() {
  AppState& a = App();
  const bool maximized = isMaximized();
  const QRect normal = maximized ? normalGeometry() : geometry();
  const QPoint frame = FrameTopLeft();
  const int left = maximized ? normal.x() : frame.x();
  const int top = maximized ? normal.y() : frame.y();
  a.size_F = ComposeWindowGeometry(left, top, normal.width(), normal.height(), maximized);
  const QRect t = ui_->Panel1->geometry();
  a.size_T = ComposeControlGeometry(t.x(), t.y(), t.width(), t.height(), false);
  const QRect s = ui_->ListView1->geometry();
  a.size_S = ComposeControlGeometry(s.x(), s.y(), s.width(), s.height(), true);
}

void TMainForm::FormCloseQuery() {
  if (shutDown_) return;
  shutDown_ = true;
  timer3_->stop();
  ShowStatus(J("終了処理中・・・・"));
  if (!startupDone_) return;  // nothing was read: nothing to clean up or write
  if (!debugMode) CleanupWorkFolders();
  SaveSettings();  // with the window's bounds of this moment
}

void TMainForm::FormDestroy() {
  if (timer3_) timer3_->stop();
  if (statusLater_) statusLater_->stop();
  delete editorView_;
  editorView_ = nullptr;
  SetStatusSink({});
  SetPassingStatusSink({});
  SetTraceSink({});
  SetMainCloseSink({});
  SetSettingsGeometrySource({});
  SetViewSinks({});
}

// ---- glue ----

bool TMainForm::event(QEvent* e) {
  if (e->type() == QEvent::StatusTip) {
    DisplayHint(static_cast<QStatusTipEvent*>(e)->tip());
    return true;
  }
  return QMainWindow::event(e);
}

std::vector<std::string> DroppedLocalFiles(const QObject* source, const QMimeData* mime) {
  std::vector<std::string> paths;
  if (source || App().patrolBusy || EventWaitRunning() || !mime || !mime->hasUrls()) return paths;
  for (const QUrl& url : mime->urls()) {
    if (!url.isLocalFile()) continue;
    // The path's bytes as the address carries them: a name that is not UTF-8
    // (Shift_JIS names unpacked from a Windows archive) stays the file's name,
    // where toLocalFile() would put U+FFFD for its bytes.
    if (url.host().isEmpty())
      paths.push_back(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString());
    else
      paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
  }
  return paths;
}

namespace {
std::vector<std::string> DroppedFiles(const QDropEvent* e) { return DroppedLocalFiles(e->source(), e->mimeData()); }
}  // namespace

void TMainForm::dragEnterEvent(QDragEnterEvent* e) {
  if (DroppedFiles(e).empty()) e->ignore();
  else e->acceptProposedAction();
}

void TMainForm::dragMoveEvent(QDragMoveEvent* e) {
  if (DroppedFiles(e).empty()) e->ignore();
  else e->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* e) {
  const std::vector<std::string> paths = DroppedFiles(e);
  if (paths.empty()) {
    e->ignore();
    return;
  }
  e->acceptProposedAction();
  if (Hooks().DropFiles) platform::RunGuarded([&] { Hooks().DropFiles(paths); });
}

void TMainForm::DisplayHint(const QString& hint) {
  const qsizetype bar = hint.indexOf('|');
  ShowStatus(platform::QToSjis(bar < 0 ? hint : hint.mid(bar + 1)));
}

void TMainForm::ApplyFontTo(const FontSetting& f, bool teal) {
  const QFont font = ToQFont(f);
  ui_->RichEdit1->setUpdatesEnabled(false);
  ui_->RichEdit1->setFont(font);
  ui_->RichEdit1->document()->setDefaultFont(font);
  ui_->RichEdit1->setUpdatesEnabled(true);
  ui_->TreeView1->setUpdatesEnabled(false);
  ui_->TreeView1->setFont(font);
  if (teal) ui_->TreeView1->setStyleSheet("QTreeView { color: #008080; }");
  ui_->TreeView1->setUpdatesEnabled(true);
}

void TMainForm::ApplyFonts() {
  AppState& a = App();
  if (a.Font0.empty()) return;
  FontSetting f;
  if (ReadFontSetting(a.Font0, f)) {
    font0_ = f;
    ApplyFontTo(font0_, false);
  }
  if (ReadFontSetting(a.Font1, f)) font1_ = f;
  if (ReadFontSetting(a.Font2, f)) font2_ = f;
}

void TMainForm::UpdateEditState() {
  EditInputs in;
  QPlainTextEdit* ed = ui_->RichEdit1;
  // Until the editor shows the document, the document answers for it.
  const bool shown = editorView_ && editorView_->ShowsDocument();
  in.hasText = shown ? !ed->document()->isEmpty() : !EditorBufferText().empty();
  in.hasSelection = shown && ed->textCursor().hasSelection();
  // The clipboard's formats only: its text is read by the command that pastes it.
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  in.clipboardText = mime && mime->hasText();
  in.canUndo = shown && ed->document()->isUndoAvailable();
  in.listRows = ui_->ListView1->topLevelItemCount();
  in.selectedRows = static_cast<int>(ui_->ListView1->selectedItems().size());
  for (const auto& [name, enabled] : ComputeEditState(in))
    if (QAction* item = Item(QString::fromStdString(name))) item->setEnabled(enabled);
}

void TMainForm::RichEdit1Change() {
  // firstVisibleLine belongs to the viewer; it is reset by its own handler.
  UpdateEditState();
}

void TMainForm::RichEdit1SelectionChange() { UpdateEditState(); }

void TMainForm::ApplyDeviceMode() {
  // Another settings file can bring another mode while the window is up:
  // what the mode before hid, captioned otherwise or moved comes back first.
  for (const char* other : {"1", "2"}) {
    const DeviceModeLayout before = DeviceModeFor(other);
    for (const std::string& name : before.hidden)
      if (QAction* item = Item(QString::fromStdString(name))) item->setVisible(true);
    for (const auto& [name, caption] : before.captions)
      if (QAction* item = Item(QString::fromStdString(name))) {
        const QVariant own = item->property("ownCaption");
        if (own.isValid()) item->setText(own.toString());
        else item->setProperty("ownCaption", item->text());
      }
  }
  QToolBar* bar = ui_->ToolBar1;
  if (bar->actions().indexOf(ui_->SpeedButton14) < bar->actions().indexOf(ui_->SpeedButton1))
    for (QAction* nav : {ui_->SpeedButton15, ui_->SpeedButton14}) {
      bar->removeAction(nav);
      bar->addAction(nav);
    }

  const DeviceModeLayout layout = DeviceModeFor(App().NotForPalm);
  for (const std::string& name : layout.hidden)
    if (QAction* item = Item(QString::fromStdString(name))) item->setVisible(false);
  for (const auto& [name, caption] : layout.captions)
    if (QAction* item = Item(QString::fromStdString(name))) item->setText(QString::fromUtf8(caption.c_str()));
  if (layout.docNavToFront) {
    for (QAction* nav : {ui_->SpeedButton15, ui_->SpeedButton14}) {
      bar->removeAction(nav);
      bar->insertAction(ui_->SpeedButton1, nav);
    }
  }
}

void TMainForm::File1Click() {
  UpdateEditState();
  const AppState& a = App();
  QAction* files[] = {ui_->submenu011, ui_->submenu021, ui_->submenu031, ui_->submenu041, ui_->submenu051};
  QAction* folders[] = {ui_->sub111, ui_->sub121, ui_->sub131, ui_->sub141, ui_->sub151};
  auto fill = [](QAction* const* items, const platform::StringList& list) {
    for (int i = 0; i < 5; ++i) items[i]->setVisible(false);
    const std::vector<std::string> entries = RecentEntries(list);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      items[i]->setText(platform::SjisToMenuText(entries[i]));
      items[i]->setData(QByteArray::fromStdString(entries[i]));
      items[i]->setVisible(true);
    }
  };
  fill(files, a.recentFileList);
  fill(folders, a.recentFolderList);
  // An "&" of the user's mailer name is shown as it is, not taken as the
  // item's letter in place of "M".
  ui_->M8->setText(platform::SjisToMenuText(FindAnsiStrItem(a.MyMailer, '\t', 1)) + "(&M)...");
}

void TMainForm::SelectFontForText(const std::string& sjis) { PickFontByCharset(LooksLikeShiftJis(sjis) ? 128 : 0); }

const FontSetting& TMainForm::PickFontByCharset(int charset) {
  switch (ChooseFontSlot(charset, font0_.charset, font1_.charset, font2_.charset)) {
    case 1: font11Click(); break;
    case 2: font21Click(); break;
    default: break;
  }
  return font0_;
}

void TMainForm::font11Click() {
  font0_ = font1_;
  ApplyFontTo(font0_, true);
  App().Font0 = FontSettingText(font0_);
}

void TMainForm::font21Click() {
  font0_ = font2_;
  ApplyFontTo(font0_, true);
  App().Font0 = FontSettingText(font0_);
}

void TMainForm::Help2Click() {
  const std::string path = platform::JoinPath(workDir, "FOLIVANT.CHM");
  const std::string found = platform::FindFileNoCase(workDir, "FOLIVANT.CHM");
  if (found.empty()) {
    platform::MsgBox(platform::DiskPathToSjis(path) + J("が見つかりません。"), "", platform::MB_OK);
    return;
  }
  // A file that is there but that no viewer takes is not missing.
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(found))))
    platform::MsgBox(platform::DiskPathToSjis(found) + J("が開けません。"), "", platform::MB_OK);
}

void TMainForm::ShowHtmlHelp(QWidget*, int) {
  // There is no HTML Help control on this platform.
  platform::MsgBox(J("HHCTRL.OCXが見つかりません"), J("エラー"), static_cast<int>(platform::MB_OK) | platform::MB_ICONERROR);
}

void TMainForm::PalmDeskTopP1Click() {
  if (Hooks().StartHotSync) Hooks().StartHotSync();
}

void TMainForm::T3Click() {
  if (Hooks().RunInstallTool) Hooks().RunInstallTool();
  if (Hooks().RefreshDocListIcons) Hooks().RefreshDocListIcons();
}

void TMainForm::Exit1Click() { RequestClose(); }

void TMainForm::About1Click() {
  TAboutBox box(this);
  box.exec();
}

void TMainForm::ApplyPocketPcOption() {
  const std::string& o = App().fileCopyDir;
  bool on = false;
  for (int item : {14, 15, 16, 22, 25}) on = on || FindAnsiStrItem(o, '\t', item) == "1";
  ui_->SpeedButton17->setEnabled(on);
  ui_->PocketPC1->menuAction()->setEnabled(on);
}

void TMainForm::ApplyIpodPdfOptions() {
  const std::string& o = App().fileCopyDir;
  const bool ipod = FindAnsiStrItem(o, '\t', 17) == "1";
  ui_->SpeedButton18->setEnabled(ipod);
  ui_->iPodI1->setEnabled(ipod);
  ui_->T8->menuAction()->setEnabled(FindAnsiStrItem(o, '\t', 26) == "1");
}

void TMainForm::Timer3Timer() {
  if (Hooks().Timer3Timer) Hooks().Timer3Timer();
}

void TMainForm::ShowIndexPanel(bool show) {
  ui_->Panel1->setVisible(show);
  ui_->QuarnIndexI1->setChecked(show);
  if (show && Hooks().BuildIndexTree) {
    const std::string& text = EditorText();
    Hooks().BuildIndexTree(text.substr(0, text.find_first_of("\r\n")));
  }
}
