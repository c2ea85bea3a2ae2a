#include "platform/UiConventions.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QErrorMessage>
#include <QFileDialog>
#include <QFontDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLayout>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QRect>
#include <QRegion>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <algorithm>
#include <memory>
#include <limits>
#include <vector>

namespace platform {

QChar AcceleratorOf(const QAction* a) {
  const QKeySequence mnemonic = QKeySequence::mnemonic(a->text());
  if (mnemonic.isEmpty()) return QChar();
  return QChar(static_cast<char16_t>(mnemonic[0].key() & 0xffff)).toUpper();
}

bool InstallQtTranslation(QApplication& app) {
  static QTranslator* translator = nullptr;
  if (translator) return true;
  auto* t = new QTranslator(&app);
  if (!t->load(QLocale(QLocale::Japanese, QLocale::Japan), "qtbase", "_",
               QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete t;
    return false;
  }
  app.installTranslator(t);
  translator = t;
  return true;
}

namespace {

// A control of the tab chain: also one that is disabled now, so that it keeps
// its place in the chain when a rule enables it later (Tab passes disabled
// controls by).
bool InTabChain(QWidget* w, QWidget* top) {
  return w->isVisibleTo(top) && (w->focusPolicy() & Qt::TabFocus) && w->focusProxy() == nullptr;
}

bool TakesTabFocus(QWidget* w, QWidget* top) { return InTabChain(w, top) && w->isEnabled(); }

// Inputs are what a user types into or chooses in; buttons only join the chain.
bool IsInput(QWidget* w) {
  if (qobject_cast<QPushButton*>(w) || qobject_cast<QToolButton*>(w)) return false;
  return qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) ||
         qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QComboBox*>(w) ||
         qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QAbstractItemView*>(w) ||
         qobject_cast<QAbstractButton*>(w);
}

// The widgets that take the focus by Tab, in reading order.
std::vector<QWidget*> ReadingOrder(QWidget* top) {
  struct Item {
    QWidget* w;
    QRect r;
  };
  std::vector<Item> items;
  for (QWidget* w : top->findChildren<QWidget*>()) {
    // An inner editor of a combo box or spin box follows its owner.
    if (qobject_cast<QComboBox*>(w->parentWidget()) || qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
      continue;
    if (!InTabChain(w, top)) continue;
    items.push_back({w, QRect(w->mapTo(top, QPoint(0, 0)), w->size())});
  }
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    return a.r.top() != b.r.top() ? a.r.top() < b.r.top() : a.r.left() < b.r.left();
  });
  // Rows: a widget whose top lies above the vertical middle of the row's first
  // widget stands in that row, so a label-high check box beside an edit box is
  // read after the box to its left.
  std::vector<QWidget*> out;
  std::size_t i = 0;
  while (i < items.size()) {
    const int rowEnd = items[i].r.top() + std::max(items[i].r.height() / 2, 4);
    std::size_t j = i;
    while (j < items.size() && items[j].r.top() < rowEnd) ++j;
    std::stable_sort(items.begin() + static_cast<long>(i), items.begin() + static_cast<long>(j),
                     [](const Item& a, const Item& b) { return a.r.left() < b.r.left(); });
    for (std::size_t k = i; k < j; ++k) out.push_back(items[k].w);
    i = j;
  }
  return out;
}

void WatchTabPages(QWidget* dialog) {
  for (QTabWidget* tabs : dialog->findChildren<QTabWidget*>()) {
    if (tabs->property("fvReadingOrder").toBool()) continue;
    tabs->setProperty("fvReadingOrder", true);
    QPointer<QWidget> d(dialog);
    QObject::connect(tabs, &QTabWidget::currentChanged, tabs, [d](int) {
      if (d && d->isVisible()) ApplyReadingOrder(d);
    });
  }
}

// Qt's standard dialogs place their own focus (the file dialog's name box, a
// message box's default button); the reading-order rules are for the
// program's forms.
bool IsQtStandardDialog(QDialog* dlg) {
  return qobject_cast<QFileDialog*>(dlg) || qobject_cast<QMessageBox*>(dlg) || qobject_cast<QFontDialog*>(dlg) ||
         qobject_cast<QColorDialog*>(dlg) || qobject_cast<QInputDialog*>(dlg) ||
         qobject_cast<QProgressDialog*>(dlg) || qobject_cast<QErrorMessage*>(dlg);
}

void CutToScreen(QWidget* dialog);
void KeepOnScreen(QWidget* dialog);

class DialogShowFilter : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* obj, QEvent* e) override {
    // Polish comes before the dialog's first showing creates its window.
    if (e->type() == QEvent::Polish) {
      auto* dlg = qobject_cast<QDialog*>(obj);
      if (dlg && dlg->isWindow() && !IsQtStandardDialog(dlg)) {
        ShowStatusBarsOnlyWithText(dlg);
        FitDialogToScreen(dlg);
      }
    }
    // Qt's own file, font and colour dialogs take their size after their
    // polish (the file dialog about 850 by 550 at the desktop's scaling): one
    // larger than its screen is made as small as the screen before its show
    // handler centres it. A message box sizes itself to its screen.
    if (e->type() == QEvent::Show && !e->spontaneous()) {
      auto* dlg = qobject_cast<QDialog*>(obj);
      if (dlg && dlg->isWindow() && IsQtStandardDialog(dlg) && !qobject_cast<QMessageBox*>(dlg)) CutToScreen(dlg);
    }
    // ShowToParent comes after the dialog's own show handler has filled it.
    if (e->type() == QEvent::ShowToParent) {
      auto* dlg = qobject_cast<QDialog*>(obj);
      if (dlg && dlg->isWindow() && !IsQtStandardDialog(dlg)) {
        // A show handler that waited on a question (the patrol dialog with no
        // web titles) found its window back at the designed size, larger
        // than the screen that the dialog had been cut to: cut it again.
        KeepOnScreen(dlg);
        WatchTabPages(dlg);
        ApplyReadingOrder(dlg);
        // The window system may hand the focus to the first widget of the
        // chain once the window is active: set it again after that.
        QPointer<QDialog> d(dlg);
        QTimer::singleShot(0, dlg, [d] {
          if (d && d->isVisible()) ApplyReadingOrder(d);
        });
      }
    }
    return false;
  }
};

// A letter that several shown items of a menu carry moves the highlight, press
// by press, to the next enabled one of them after the highlighted item, round
// to the first. (Qt's own handling stops on a disabled item, which shows no
// highlight, and starts over at the first item from there, so an item after
// a disabled one is never reached.) A letter that one item alone carries
// stays with Qt: it chooses that item at once.
class MenuAcceleratorFilter : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* obj, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    auto* menu = qobject_cast<QMenu*>(obj);
    if (!menu) return false;
    const auto* key = static_cast<QKeyEvent*>(e);
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if ((mods != Qt::NoModifier && mods != Qt::AltModifier && mods != Qt::ShiftModifier) || key->text().size() != 1)
      return false;
    const QChar letter = key->text().at(0).toUpper();
    if (!letter.isPrint() || letter.isSpace()) return false;

    const QList<QAction*> items = menu->actions();
    std::vector<int> carriers;
    for (int i = 0; i < items.size(); ++i) {
      QAction* a = items[i];
      if (a->isSeparator() || !a->isVisible() || menu->actionGeometry(a).isNull()) continue;
      if (AcceleratorOf(a) == letter) carriers.push_back(i);
    }
    if (carriers.size() < 2) return false;

    const int current = static_cast<int>(items.indexOf(menu->activeAction()));
    int target = -1;
    for (int pass = 0; pass < 2 && target < 0; ++pass)
      for (int i : carriers)
        if (items[i]->isEnabled() && (pass == 1 || i > current)) {
          target = i;
          break;
        }
    if (target >= 0 && target != current) MoveHighlight(menu, items, target);
    return true;
  }

 private:
  // Moves the highlight as the arrow keys do, which opens no submenu on the way.
  static void MoveHighlight(QMenu* menu, const QList<QAction*>& items, int target) {
    for (qsizetype step = 0; step <= items.size() && menu->activeAction() != items[target]; ++step) {
      const int at = static_cast<int>(items.indexOf(menu->activeAction()));
      QKeyEvent arrow(QEvent::KeyPress, at >= 0 && at > target ? Qt::Key_Up : Qt::Key_Down, Qt::NoModifier);
      QCoreApplication::sendEvent(menu, &arrow);
      if (static_cast<int>(items.indexOf(menu->activeAction())) == at) break;  // no way on
    }
  }
};

// Enter on a button that has the focus presses it, as Space does. The forms'
// buttons take no part in Qt's default-button scheme (Enter typed into a box
// of a form presses no button), and Qt then let Enter on the focused button
// itself do nothing: a user who tabbed to "閉じる" or "実行" and pressed
// Enter saw nothing happen.
class FocusedButtonEnterFilter : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* obj, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(e);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
      return false;
    auto* button = qobject_cast<QPushButton*>(obj);
    // Buttons of Qt's default-button scheme (message boxes, Qt's own
    // dialogs, a form's default button) answer Enter themselves.
    if (!button || button->autoDefault() || button->isDefault() || !button->hasFocus() || !button->isEnabled() ||
        !button->isVisible())
      return false;
    button->click();
    return true;
  }
};

// Ctrl+Tab and Ctrl+Shift+Tab step to the next shown page of a dialog's page
// control, wherever the focus is in the dialog: on a control of a page, on
// the tabs, or on the buttons beside the pages.
// Qt left the key to the control with the focus first and turned the page
// only when it came back unused: a combo box took it as a letter to look for
// among its items (the title box, where the title dialog opened for editing
// puts the focus), so the page stayed; a button or a switch beside the pages
// (the patrol dialog's) passed it to the dialog, never to the pages.
// Qt's own stepping also passed over disabled pages only: in a dialog that
// hides the pages its kind does not use (the mail page of the accounts
// dialog opened for the proxy, the pages a title kind has no use for) it
// opened a hidden page, with the tab of another page marked, and a press of
// 登録 then stored what that hidden page held.
class PageKeysFilter : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* obj, QEvent* e) override {
    if (e->type() != QEvent::KeyPress || !obj->isWidgetType()) return false;
    const auto* key = static_cast<QKeyEvent*>(e);
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (!(mods & Qt::ControlModifier) || (mods & (Qt::AltModifier | Qt::MetaModifier)) ||
        (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab))
      return false;
    QTabWidget* tabs = PageControlOf(static_cast<QWidget*>(obj));
    if (!tabs) return false;
    const int step = key->key() == Qt::Key_Backtab || (mods & Qt::ShiftModifier) ? -1 : 1;
    const int count = tabs->count();
    int page = tabs->currentIndex();
    for (int pass = 0; pass < count; ++pass) {
      page = (page + step + count) % count;
      if (tabs->isTabVisible(page) && tabs->isTabEnabled(page)) {
        if (page != tabs->currentIndex()) tabs->setCurrentIndex(page);
        break;
      }
    }
    // A focus lost with the page it stood on goes to the tabs, as in Qt's
    // own stepping.
    if (!tabs->window()->focusWidget() || !tabs->window()->focusWidget()->isVisible()) tabs->tabBar()->setFocus();
    return true;
  }

 private:
  static bool Usable(const QTabWidget* tabs) { return tabs->isVisible() && tabs->isEnabled(); }

  // The page control the keys turn for a control of a window: the one it
  // stands in, else the window's only page control. A drop-down list or a
  // menu keeps its keys.
  static QTabWidget* PageControlOf(QWidget* w) {
    QWidget* window = w->window();
    if (window->windowType() != Qt::Dialog && window->windowType() != Qt::Window) return nullptr;
    for (QWidget* p = w; p; p = p->isWindow() ? nullptr : p->parentWidget())
      if (auto* tabs = qobject_cast<QTabWidget*>(p)) return Usable(tabs) ? tabs : nullptr;
    QTabWidget* only = nullptr;
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
      if (!Usable(tabs) || tabs->window() != window) continue;
      if (only) return nullptr;
      only = tabs;
    }
    return only;
  }
};

}  // namespace

// The part of a window's screen its inside may take: the available area less
// a title bar above and a thin border around.
QRect RoomOnScreen(const QWidget* window) {
  const QScreen* screen = window->screen();
  if (!screen) return QRect();
  const QRect area = screen->availableGeometry();
  const int bar = std::max(window->style()->pixelMetric(QStyle::PM_TitleBarHeight), 1);
  return QRect(area.left() + kFrameBorder, area.top() + bar, std::max(area.width() - 2 * kFrameBorder, 100),
               std::max(area.height() - bar - kFrameBorder, 100));
}

namespace {

// The control of the layout that needs the most room (the page control of a
// dialog of many pages), when it needs at least half of the whole.
QWidget* LargestControl(QLayout* layout, const QSize& whole) {
  QWidget* largest = nullptr;
  long long most = 0;
  for (int i = 0; i < layout->count(); ++i) {
    QWidget* w = layout->itemAt(i)->widget();
    if (!w || w->isHidden()) continue;
    const QSize need = w->minimumSizeHint().expandedTo(w->minimumSize());
    const long long area = 1LL * need.width() * need.height();
    if (area > most) {
      most = area;
      largest = w;
    }
  }
  return largest && 2 * most >= 1LL * whole.width() * whole.height() ? largest : nullptr;
}

constexpr const char* kScrollsToScreen = "qt_scrolls_to_screen";

void CutToScreen(QWidget* dialog) {
  const QRect room = RoomOnScreen(dialog);
  if (!room.isEmpty() && (dialog->width() > room.width() || dialog->height() > room.height()))
    dialog->resize(dialog->size().boundedTo(room.size()));
}

// Moves a window whose inside runs past an edge of the room back onto it (its
// frame follows): one above the room's top has its title bar out of reach.
void MoveOntoRoom(QWidget* window, const QRect& room) {
  const QRect inside = window->geometry();
  const int left = std::clamp(inside.left(), room.left(), std::max(room.left(), room.right() + 1 - inside.width()));
  const int top = std::clamp(inside.top(), room.top(), std::max(room.top(), room.bottom() + 1 - inside.height()));
  if (QPoint(left, top) != inside.topLeft()) window->move(window->pos() + QPoint(left, top) - inside.topLeft());
}

// The height of the title bar above a window's inside: that of its parent's
// frame once the window system has framed the parent, else the style's. At a
// scaling such as 1.5 the frame's screen pixels make a fraction of a pixel
// of the program's, which is counted whole.
int TitleBarAbove(const QWidget* window) {
  const QWidget* parent = window->parentWidget() ? window->parentWidget()->window() : nullptr;
  const QWindow* frame = parent ? parent->windowHandle() : nullptr;
  int bar = frame ? frame->frameMargins().top() : 0;
  if (bar <= 0) return std::max(window->style()->pixelMetric(QStyle::PM_TitleBarHeight), 1);
  const qreal ratio = window->devicePixelRatioF();
  if (ratio != static_cast<int>(ratio)) ++bar;
  return bar;
}

// A shown dialog larger than its screen's room is cut to it and brought
// onto it; one that fits is left where it is, unless its title bar lies
// above the screen's top: Qt places a dialog over its parent within the
// screen by a guess at the frame's height, which falls short at a scaling
// such as 1.5 (the patrol dialog's title bar began 3 screen pixels above the
// screen).
void KeepOnScreen(QWidget* dialog) {
  const QRect room = RoomOnScreen(dialog);
  if (room.isEmpty()) return;
  if (dialog->width() > room.width() || dialog->height() > room.height()) {
    dialog->resize(dialog->size().boundedTo(room.size()));
    MoveOntoRoom(dialog, room);
    return;
  }
  const QScreen* screen = dialog->screen();
  const int top = screen->availableGeometry().top() + TitleBarAbove(dialog);
  if (dialog->geometry().top() < top) dialog->move(dialog->pos() + QPoint(0, top - dialog->geometry().top()));
}

}  // namespace

void ShowStatusBarsOnlyWithText(QWidget* dialog) {
  for (QStatusBar* bar : dialog->findChildren<QStatusBar*>()) {
    if (bar->property("fvShownWithText").toBool()) continue;
    bar->setProperty("fvShownWithText", true);
    bar->setVisible(!bar->currentMessage().isEmpty());
    QObject::connect(bar, &QStatusBar::messageChanged, bar,
                     [bar](const QString& text) { bar->setVisible(!text.isEmpty()); });
  }
}

namespace {

QScrollArea* NewScrollArea(QWidget* parent) {
  auto* scroll = new QScrollArea(parent);
  scroll->setObjectName(kScrollsToScreen);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  return scroll;
}

// Each page of a page control scrolls within the page: the tabs stay in
// sight above it (before, the whole control scrolled, and the tabs went out
// of sight with the top of the page). The pages keep their names and places
// in the control; their controls move into the part that scrolls.
void ScrollEachPage(QTabWidget* tabs) {
  for (int i = 0; i < tabs->count(); ++i) {
    QWidget* page = tabs->widget(i);
    QLayout* layout = page->layout();
    if (!layout) continue;
    auto* content = new QWidget;
    content->setObjectName(page->objectName() + "Contents");
    content->setLayout(layout);  // takes the layout with its controls
    auto* scroll = NewScrollArea(page);
    scroll->setWidget(content);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(scroll);
    content->show();
  }
}

// A part that scrolls down whose content needs no more than its side
// margins more than the width it has gives up those margins rather than
// scroll across as well for a few pixels: a form just as wide as the screen
// that scrolls down had its scroll bar push its controls that far past the
// edge. The margins come back as far as there is room for them.
class MarginsForScrollBar : public QObject {
 public:
  MarginsForScrollBar(QScrollArea* scroll, QLayout* layout)
      : QObject(scroll), scroll_(scroll), layout_(layout), margins_(layout->contentsMargins()) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Resize && layout_) Fit();
    return false;
  }

 private:
  void Fit() {
    const int sides = margins_.left() + margins_.right();
    const int given = sides - (layout_->contentsMargins().left() + layout_->contentsMargins().right());
    const int need = scroll_->widget()->minimumSizeHint().width() + given;
    const int excess = need - scroll_->viewport()->width();
    const int give = excess > 0 && excess <= sides ? excess : 0;
    if (give == given) return;
    const int right = std::max(margins_.right() - give, 0);
    const int left = margins_.left() - (give - (margins_.right() - right));
    layout_->setContentsMargins(left, margins_.top(), right, margins_.bottom());
  }
  QScrollArea* scroll_;
  QPointer<QLayout> layout_;
  QMargins margins_;
};

void GiveMarginsToScrollBar(QScrollArea* scroll) {
  QWidget* content = scroll->widget();
  QLayout* layout = content ? content->layout() : nullptr;
  if (!layout) return;
  scroll->viewport()->installEventFilter(new MarginsForScrollBar(scroll, layout));
}

}  // namespace

void FitDialogToScreen(QWidget* dialog) {
  QLayout* top = dialog->layout();
  const QRect room = RoomOnScreen(dialog);
  if (!top || room.isEmpty()) return;
  top->activate();
  const QSize need = dialog->minimumSizeHint().expandedTo(dialog->minimumSize());
  if (!dialog->findChild<QScrollArea*>(kScrollsToScreen) &&
      (need.width() > room.width() || need.height() > room.height())) {
    const QSize before = dialog->size().expandedTo(need);
    QWidget* largest = LargestControl(top, need);
    auto* tabs = qobject_cast<QTabWidget*>(largest);
    // Pages placed by hand, without a layout, cannot scroll on their own.
    for (int i = 0; tabs && i < tabs->count(); ++i)
      if (!tabs->widget(i)->layout()) tabs = nullptr;
    if (tabs) {
      ScrollEachPage(tabs);
      dialog->setMinimumSize(0, 0);
      dialog->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
      top->activate();
      const int bar = tabs->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
      QSize size = before;
      if (before.height() > room.height()) size.rwidth() += bar;
      if (before.width() > room.width()) size.rheight() += bar;
      dialog->resize(size.boundedTo(room.size()).expandedTo(dialog->minimumSizeHint()));
      for (QScrollArea* scroll : tabs->findChildren<QScrollArea*>(kScrollsToScreen)) GiveMarginsToScrollBar(scroll);
      if (dialog->testAttribute(Qt::WA_Moved)) MoveOntoRoom(dialog, room);
      return;
    }
    auto* scroll = NewScrollArea(dialog);
    if (largest) {
      // The largest control scrolls; the buttons beside it stay in sight.
      delete top->replaceWidget(largest, scroll);
      scroll->setWidget(largest);
    } else {
      // The whole form scrolls.
      auto* content = new QWidget;
      content->setLayout(top);  // takes the layout with its controls
      scroll->setWidget(content);
      auto* layout = new QVBoxLayout(dialog);
      layout->setContentsMargins(0, 0, 0, 0);
      layout->addWidget(scroll);
    }
    // Controls added to a form being shown are shown with it.
    scroll->widget()->show();
    scroll->show();
    // A size kept fixed by the form's layout no longer holds.
    dialog->setMinimumSize(0, 0);
    dialog->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    dialog->layout()->activate();
    // Room for the scroll bars beside the part that still fits.
    const int bar = scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    QSize size = before;
    if (before.height() > room.height()) size.rwidth() += bar;
    if (before.width() > room.width()) size.rheight() += bar;
    dialog->resize(size.boundedTo(room.size()).expandedTo(dialog->minimumSizeHint()));
    GiveMarginsToScrollBar(scroll);
  } else if (dialog->width() > room.width() || dialog->height() > room.height()) {
    // A form whose controls fit but whose designed size does not (a list
    // dialog at the desktop's scaling) is made as small as the screen, so
    // that its buttons below the list are not past the screen's edge.
    dialog->resize(dialog->size().boundedTo(room.size()));
  }
  // A form placed by the program (beside the main window) that would run
  // past the screen's right or lower edge comes back onto it.
  if (dialog->testAttribute(Qt::WA_Moved)) MoveOntoRoom(dialog, room);
}

void ApplyReadingOrder(QWidget* dialog) {
  if (!dialog) return;
  const std::vector<QWidget*> order = ReadingOrder(dialog);
  for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
  // A list dialog names its list as the first input, above a chooser.
  const QString named = dialog->property(kFirstInputProperty).toString();
  if (!named.isEmpty()) {
    auto* w = dialog->findChild<QWidget*>(named);
    if (w && TakesTabFocus(w, dialog)) {
      w->setFocus(Qt::TabFocusReason);
      return;
    }
  }
  for (QWidget* w : order) {
    if (IsInput(w) && w->isEnabled()) {
      w->setFocus(Qt::TabFocusReason);
      return;
    }
  }
  for (QWidget* w : order) {
    if (w->isEnabled()) {
      w->setFocus(Qt::TabFocusReason);
      return;
    }
  }
}

void InstallDialogFocusRules(QApplication& app) {
  static DialogShowFilter* filter = nullptr;
  if (filter) return;
  filter = new DialogShowFilter(&app);
  app.installEventFilter(filter);
}

void LimitComboWidth(QComboBox* box, int chars) {
  const QFontMetrics metrics(box->font());
  const int widest = metrics.horizontalAdvance(QString(chars, QLatin1Char('0'))) + 2 * metrics.height();
  box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  box->setMaximumWidth(std::max(widest, box->minimumWidth()));
  QAbstractItemView* list = box->view();
  // The widest item text so far: added items are measured alone, so that
  // filling a box item by item (thousands of titles) stays linear.
  auto widestText = std::make_shared<int>(0);
  auto fitRows = [box, list, widestText](int first, int last) {
    const QFontMetrics m(list->font());
    for (int i = first; i <= last && i < box->count(); ++i)
      *widestText = std::max(*widestText, m.horizontalAdvance(box->itemText(i)));
    // Room for the item margins, the frame and the scroll bar beside the text.
    int width = *widestText + 2 * m.height() + 2 * list->frameWidth() + list->verticalScrollBar()->sizeHint().width();
    if (const QScreen* screen = box->screen()) width = std::min(width, screen->availableGeometry().width());
    list->setMinimumWidth(width);
  };
  auto fitList = [box, widestText, fitRows] {
    *widestText = 0;
    fitRows(0, box->count() - 1);
  };
  QAbstractItemModel* model = box->model();
  QObject::connect(model, &QAbstractItemModel::rowsInserted, box,
                   [fitRows](const QModelIndex&, int first, int last) { fitRows(first, last); });
  QObject::connect(model, &QAbstractItemModel::rowsRemoved, box, fitList);
  QObject::connect(model, &QAbstractItemModel::modelReset, box, fitList);
  QObject::connect(model, &QAbstractItemModel::dataChanged, box, fitList);
  fitList();
}

void LimitComboWidths(QWidget* form, int chars) {
  for (QComboBox* box : form->findChildren<QComboBox*>()) LimitComboWidth(box, chars);
}

void FitColumnsToHeaders(QTableWidget* table) {
  QHeaderView* header = table->horizontalHeader();
  int columns = 0;
  for (int i = 0; i < header->count(); ++i) {
    const int width = std::max(header->sectionSize(i), header->sectionSizeHint(i));
    header->resizeSection(i, width);
    columns += width;
  }
  header->setStretchLastSection(true);
  QHeaderView* rows = table->verticalHeader();
  const int rowHeader = rows->isHidden() ? 0 : rows->sizeHint().width();
  table->setMinimumWidth(columns + rowHeader + 2 * table->frameWidth() +
                         table->verticalScrollBar()->sizeHint().width());
}

namespace {

constexpr const char* kDesignIndex = "fvDesignIndex";

// Qt 6.4 lays out a tab bar with scroll arrows whose last tab is hidden (the
// pages a dialog's kind does not use come last) as if it were scrolled past
// its start: a blank band took the place of the first tabs, and the tab
// shown could stand at the bar's right end with the others out of reach.
// Such a bar gets its last shown tab moved to the end, after the hidden ones,
// which keeps the order of the tabs that show; the pages go back to the
// order of the form before that is done again.
void KeepLastTabShown(QTabWidget* tabs) {
  QTabBar* bar = tabs->tabBar();
  const int count = tabs->count();
  if (count < 2) return;
  if (!tabs->property(kDesignIndex).toBool()) {
    if (!tabs->usesScrollButtons() || tabs->isTabVisible(count - 1)) return;
    tabs->setProperty(kDesignIndex, true);
    for (int i = 0; i < count; ++i) tabs->widget(i)->setProperty(kDesignIndex, i);
  }
  std::vector<QWidget*> pages;
  for (int i = 0; i < count; ++i) pages.push_back(tabs->widget(i));
  std::stable_sort(pages.begin(), pages.end(), [](const QWidget* a, const QWidget* b) {
    return a->property(kDesignIndex).toInt() < b->property(kDesignIndex).toInt();
  });
  for (int i = 0; i < count; ++i) {
    const int at = tabs->indexOf(pages[static_cast<std::size_t>(i)]);
    if (at != i) bar->moveTab(at, i);
  }
  if (!tabs->usesScrollButtons() || tabs->isTabVisible(count - 1)) return;
  for (int i = count - 1; i >= 0; --i)
    if (tabs->isTabVisible(i)) {
      bar->moveTab(i, count - 1);
      break;
    }
}

}  // namespace

void FitWidthToTabs(QTabWidget* tabs) {
  // The room a window of the screen leaves its tab widget: the screen less
  // the layout margins around the tabs and the window's frame.
  int reserve = 2 * tabs->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 16;
  for (QWidget* w = tabs->parentWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget())
    if (const QLayout* layout = w->layout()) {
      const QMargins m = layout->contentsMargins();
      reserve += m.left() + m.right();
    }
  const QScreen* screen = tabs->screen();
  const int room = screen ? screen->availableGeometry().width() - reserve : std::numeric_limits<int>::max();
  tabs->setUsesScrollButtons(tabs->tabBar()->sizeHint().width() > room);
  KeepLastTabShown(tabs);
}

QRect KeepTitleBarOnScreen(const QRect& frame, const std::vector<QRect>& screens, int titleBarHeight) {
  if (screens.empty()) return frame;
  const int bar = std::max(titleBarHeight, 1);
  const QRect strip(frame.left(), frame.top(), std::max(frame.width(), 1), bar);
  QRegion onScreens;
  for (const QRect& s : screens) onScreens += s;
  const bool barOnScreens = QRegion(strip).subtracted(onScreens).isEmpty();

  // The screen that holds most of the title bar, else the one nearest to it.
  std::size_t best = 0;
  long long bestArea = -1, bestDistance = -1;
  for (std::size_t i = 0; i < screens.size(); ++i) {
    const QRect common = strip.intersected(screens[i]);
    const long long area = common.isEmpty() ? 0 : 1LL * common.width() * common.height();
    const QPoint c = strip.center();
    const long long dx = c.x() < screens[i].left() ? screens[i].left() - c.x()
                         : c.x() > screens[i].right() ? c.x() - screens[i].right() : 0;
    const long long dy = c.y() < screens[i].top() ? screens[i].top() - c.y()
                         : c.y() > screens[i].bottom() ? c.y() - screens[i].bottom() : 0;
    const long long distance = dx * dx + dy * dy;
    if (area > bestArea || (area == bestArea && area == 0 && distance < bestDistance)) {
      best = i;
      bestArea = area;
      bestDistance = distance;
    }
  }
  const QRect& area = screens[best];
  // The height is the window's inside, below its title bar: a window taller
  // than the room under the title bar (stored on a larger screen) has its
  // lower part, status bar and all, below the screen's edge for good.
  // A window across screens stacked one above the other may be taller than
  // each of them.
  const int room = std::max(area.height() - bar, 1);
  const QRect whole(frame.left(), frame.top(), std::max(frame.width(), 1), bar + std::max(frame.height(), 0));
  const bool tooTall = frame.height() > room && !QRegion(whole).subtracted(onScreens).isEmpty();
  if (barOnScreens && !tooTall) return frame;
  if (barOnScreens) return QRect(frame.left(), area.top(), frame.width(), room);
  const int width = std::min(frame.width(), area.width());
  const int height = std::min(frame.height(), room);
  const int left = std::clamp(frame.left(), area.left(), area.left() + area.width() - width);
  // A window brought back onto the screen lies on it whole where it fits
  // (before, one that kept its size came back with only its title bar on
  // the screen, the rest below the edge).
  const int lowest = area.top() + room - height;
  const int top = std::clamp(frame.top(), area.top(), std::max(area.top(), lowest));
  return QRect(left, top, width, height);
}

QRect KeepFrameOnScreen(const QRect& frame, const std::vector<QRect>& screens, int titleBarHeight, int border) {
  if (screens.empty()) return frame;
  const int bar = std::max(titleBarHeight, 1);
  QRegion onScreens;
  for (const QRect& s : screens) onScreens += s;
  const QRect whole(frame.left(), frame.top(), frame.width() + 2 * border, bar + frame.height() + border);
  if (QRegion(whole).subtracted(onScreens).isEmpty()) return frame;
  // The screen that holds most of the title bar.
  const QRect strip(whole.left(), whole.top(), whole.width(), bar);
  const QRect* area = nullptr;
  long long most = 0;
  for (const QRect& s : screens) {
    const QRect common = strip.intersected(s);
    const long long size = common.isEmpty() ? 0 : 1LL * common.width() * common.height();
    if (size > most) {
      most = size;
      area = &s;
    }
  }
  if (!area) return frame;
  // Only a frame larger than the screen is changed: one placed partly past
  // an edge by its user stays where it was put.
  QRect bounds = frame;
  if (whole.width() > area->width()) {
    bounds.setWidth(std::max(area->width() - 2 * border, 1));
    bounds.moveLeft(area->left());
  }
  if (whole.height() > area->height()) {
    bounds.setHeight(std::max(area->height() - bar - border, 1));
    bounds.moveTop(area->top());
  }
  return bounds;
}

QRect RestoredWindowBounds(const QWidget* window, const QRect& stored) {
  std::vector<QRect> screens;
  for (const QScreen* s : QGuiApplication::screens()) screens.push_back(s->availableGeometry());
  const int bar = window->style()->pixelMetric(QStyle::PM_TitleBarHeight);
  return KeepFrameOnScreen(KeepTitleBarOnScreen(stored, screens, bar), screens, bar, kFrameBorder);
}

std::optional<QPoint> PlaceUnstoredWindow(QWidget* window) {
  const QScreen* screen = window->screen();
  if (!screen) return std::nullopt;
  const QRect area = screen->availableGeometry();
  const QRect room = RoomOnScreen(window);
  const int bar = room.top() - area.top();
  const QSize size = window->size();
  const QPoint centred = area.center() - window->rect().center();
  if (room.contains(QRect(centred, size))) {
    window->move(centred);
    return std::nullopt;
  }
  // Centred, its title bar lay above the screen's top edge (or its sides off
  // the screen), out of reach of the mouse. Cut to the room, its frame's
  // borders lie on the screen too: before, a window as wide as the screen
  // had its frame run past the screen's edges by the borders' width.
  const QSize cut = size.boundedTo(room.size());
  const int border = room.left() - area.left();
  const QPoint frame(area.left() + (area.width() - cut.width()) / 2,
                     area.top() + std::max((area.height() - bar - border - cut.height()) / 2, 0));
  // Before it is framed, a window's place is that of its inside.
  window->move(frame + QPoint(0, bar));
  window->resize(cut);
  return frame;
}

void InstallMenuAcceleratorRules(QApplication& app) {
  static MenuAcceleratorFilter* filter = nullptr;
  if (filter) return;
  filter = new MenuAcceleratorFilter(&app);
  app.installEventFilter(filter);
}

void InstallPageKeyRule(QApplication& app) {
  static PageKeysFilter* filter = nullptr;
  if (filter) return;
  filter = new PageKeysFilter(&app);
  app.installEventFilter(filter);
}

void InstallFocusedButtonEnterRule(QApplication& app) {
  static FocusedButtonEnterFilter* filter = nullptr;
  if (filter) return;
  filter = new FocusedButtonEnterFilter(&app);
  app.installEventFilter(filter);
}

void InstallUiConventions(QApplication& app) {
  InstallQtTranslation(app);
  InstallDialogFocusRules(app);
  InstallMenuAcceleratorRules(app);
  InstallFocusedButtonEnterRule(app);
  InstallPageKeyRule(app);
}

}  // namespace platform
