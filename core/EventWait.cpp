#include "core/EventWait.h"

#include <QAction>
#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "core/AppState.h"
#include "core/MainHooks.h"
#include "platform/UiConventions.h"

namespace {

int& Depth() {
  static int depth = 0;
  return depth;
}

// A close held during the waits and the work goes ahead once the last of
// them has ended, unless a patrol holds it.
void CloseIfHeld() {
  AppState& a = App();
  if (Depth() == 0 && a.closeDeferred && !a.patrolBusy) {
    a.closeDeferred = false;
    RequestMainClose();
  }
}

// The waits that a close ends, innermost last.
std::vector<QEventLoop*>& ClosableWaits() {
  static std::vector<QEventLoop*> loops;
  return loops;
}

bool IsQuitCommand(const QAction* action) { return action && action->objectName() == QLatin1String("Exit1"); }

// An action of a menu that starts a command (a submenu only opens).
bool StartsOtherCommand(const QAction* action) { return action && !action->menu() && !IsQuitCommand(action); }

// True when the letter of key underlines an item of menu that starts a command
// other than the quit command (or the key is no letter at all).
bool LetterStartsOtherCommand(const QMenu* menu, const QKeyEvent* key) {
  const QString text = key->text();
  if (text.size() != 1 || !text.at(0).isLetterOrNumber()) return true;
  const QChar letter = text.at(0).toUpper();
  const QList<QAction*> actions = menu->actions();
  return std::any_of(actions.begin(), actions.end(), [&](const QAction* action) {
    return platform::AcceleratorOf(action) == letter && StartsOtherCommand(action);
  });
}

// While a wait that a close ends runs, the window system's events are taken,
// so that its close box answers at once. Of the user's input only the way to
// the quit command passes: the menu bar and its menus may be opened and
// walked, and nothing but the quit command is chosen in them; every other
// click, key and shortcut is dropped.
class InputHold : public QObject {
 public:
  bool eventFilter(QObject* target, QEvent* e) override {
    // The window system's windows hand their input on to the widgets, where
    // it is sorted.
    if (!target->isWidgetType() && e->type() != QEvent::Shortcut) return false;
    switch (e->type()) {
      case QEvent::Shortcut:
        // The menu bar's own shortcuts (Alt and a letter) open its menus.
        return !qobject_cast<QMenuBar*>(target) && !IsQuitCommand(qobject_cast<QAction*>(target));
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
        if (qobject_cast<QMenuBar*>(target)) return false;
        if (auto* menu = qobject_cast<QMenu*>(target))
          return e->type() == QEvent::MouseButtonRelease &&
                 StartsOtherCommand(menu->actionAt(static_cast<QMouseEvent*>(e)->position().toPoint()));
        return e->type() != QEvent::MouseMove;
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        if (qobject_cast<QMenuBar*>(target)) return false;
        if (auto* menu = qobject_cast<QMenu*>(target)) {
          switch (static_cast<QKeyEvent*>(e)->key()) {
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_Left:
            case Qt::Key_Right:
            case Qt::Key_Escape:
            case Qt::Key_Alt:
              return false;
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Space:
              return StartsOtherCommand(menu->activeAction());
            default:
              // A letter chooses the item it underlines: only the quit
              // command or a submenu.
              return e->type() == QEvent::KeyPress && LetterStartsOtherCommand(menu, static_cast<QKeyEvent*>(e));
          }
        }
        return true;
      case QEvent::Wheel:
      case QEvent::ContextMenu:
      case QEvent::Drop:
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::TabletPress:
      case QEvent::TabletRelease:
        return true;
      default:
        return false;
    }
  }
};

bool CloseWaiting() {
  const AppState& a = App();
  return a.closeDeferred && !a.patrolBusy;
}

}  // namespace

void WaitProcessingEvents(double seconds, bool endAtClose) {
  if (!(seconds > 0)) return;
  const auto span = std::chrono::duration<double>(seconds);
  if (!QCoreApplication::instance()) {
    std::this_thread::sleep_for(span);
    return;
  }
  if (endAtClose && CloseWaiting()) return;
  {
    ++Depth();
    struct Leave {
      ~Leave() { --Depth(); }
    } leave;
    QEventLoop loop;
    QTimer::singleShot(std::chrono::ceil<std::chrono::milliseconds>(span), Qt::PreciseTimer, &loop,
                       &QEventLoop::quit);
    if (endAtClose) {
      InputHold hold;
      QCoreApplication::instance()->installEventFilter(&hold);
      ClosableWaits().push_back(&loop);
      struct Release {
        InputHold& hold;
        ~Release() {
          ClosableWaits().pop_back();
          QCoreApplication::instance()->removeEventFilter(&hold);
        }
      } release{hold};
      loop.exec();
    } else {
      loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
  }
  CloseIfHeld();
}

void HoldCloseForWork() {
  App().closeDeferred = true;
  if (CloseWaiting())
    for (QEventLoop* loop : ClosableWaits()) loop->quit();
}

bool CloseAskedDuringWork() { return EventWaitRunning() && CloseWaiting(); }

LongWorkHold::LongWorkHold() { ++Depth(); }

LongWorkHold::~LongWorkHold() {
  --Depth();
  CloseIfHeld();
}

double PauseLeft(TDateTime since, double seconds) {
  const double left = seconds - (platform::Now() - since) * 86400.0;
  return std::clamp(left, 0.0, seconds);
}

bool EventWaitRunning() { return Depth() > 0; }
