#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QLibraryInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRect>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "platform/UiConventions.h"
#include "tests/support/GuiApp.h"
#include "tests/support/TestSupport.h"

namespace {

bool JapaneseTranslationInstalled() {
  return QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_ja.qm");
}

TEST(UiConventions, QtsOwnFileDialogSpeaksJapanese) {
  GuiApp();
  if (!JapaneseTranslationInstalled()) GTEST_SKIP() << "Qt's Japanese translation (qt6-translations-l10n) is not installed";
  EXPECT_TRUE(platform::InstallQtTranslation(GuiApp()));
  QFileDialog dlg(nullptr, "x");
  dlg.setOption(QFileDialog::DontUseNativeDialog);
  dlg.setAcceptMode(QFileDialog::AcceptOpen);
  auto* box = dlg.findChild<QDialogButtonBox*>();
  ASSERT_NE(box, nullptr);
  QPushButton* cancel = box->button(QDialogButtonBox::Cancel);
  ASSERT_NE(cancel, nullptr);
  EXPECT_TRUE(cancel->text().contains(QString::fromUtf8("キャンセル"))) << cancel->text().toStdString();
  QPushButton* open = box->button(QDialogButtonBox::Open);
  ASSERT_NE(open, nullptr);
  EXPECT_TRUE(open->text().contains(QString::fromUtf8("開く"))) << open->text().toStdString();
}

// A message shows its text as it stands: a title or file name from a page
// that begins like a tag made the box draw the text as HTML, its line breaks
// and every "<...>" of it (the "<登録済み>" of the overwrite question) gone.
TEST(UiConventions, MessagesShowTheirTextAsItStands) {
  GuiApp();
  const std::string text = "<b>News</b>" + J("はすでに登録済みです。\n上書きしますか？\n\n<登録済み>\n<b>News</b>");
  QString shown;
  QTimer user;
  QObject::connect(&user, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    auto* label = box->findChild<QLabel*>("qt_msgbox_label");
    // What the label draws: the text of its document when it lays one out.
    if (label) {
      const auto* doc = label->findChild<QTextDocument*>();
      shown = doc ? doc->toPlainText() : label->textFormat() == Qt::PlainText ? label->text() : QString();
    }
    box->reject();
  });
  user.start(10);
  platform::CurrentDialogs().MessageBox(text, J("上書き確認"), platform::MB_YESNOCANCEL);
  user.stop();
  EXPECT_EQ(shown, platform::SjisToQ(text));
}

// Keys as a user types them: to the widget that has the focus.
void Type(QWidget* w, const QString& text) {
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, c.toUpper().unicode(), Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(w, &release);
  }
}

void PressKey(QWidget* w, int key, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(w, &release);
}

// Qt's own file dialog (the program's open dialogs, single and multiple
// choice) opens with the focus in its name box: a path typed at once and
// Enter give that file.
TEST(UiConventions, QtsFileDialogOpensWithTheFocusInItsNameBox) {
  GuiApp();
  testing_support::TempDir tmp;
  testing_support::WriteFile(tmp.file("other.txt"), "x");
  testing_support::WriteFile(tmp.file("wanted.txt"), "x");
  for (bool multi : {true, false}) {
    SCOPED_TRACE(multi ? "multiple choice" : "single choice");
    std::string focusClass;
    int ticks = 0;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
      auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dlg || !dlg->isVisible()) return;
      ++ticks;
      if (ticks == 3) {  // the dialog has settled after its show
        QWidget* focus = dlg->focusWidget();
        ASSERT_NE(focus, nullptr);
        focusClass = focus->metaObject()->className();
        Type(focus, QString::fromStdString(tmp.file("wanted.txt")));
        PressKey(focus, Qt::Key_Return, "\r");
      } else if (ticks > 500) {
        dlg->reject();  // the keys went elsewhere: never wait on the dialog
      }
    });
    user.start(10);
    platform::FileDialogRequest r;
    r.filter = J("テキスト|*.txt");
    r.initialDir = tmp.path();
    r.multiSelect = multi;
    const std::vector<std::string> chosen = platform::CurrentDialogs().OpenFiles(r);
    user.stop();
    EXPECT_EQ(focusClass, "QLineEdit");
    EXPECT_EQ(chosen, std::vector<std::string>{tmp.file("wanted.txt")});
  }
}

// Qt's own file dialog comes up at a size of its own, about 850 by 550 at
// the desktop's scaling: on a small or scaled screen (800 pixels wide, 1.5
// times on a 768-pixel-high screen) its buttons and file type box lay past
// the screen's edge. It is now cut to the screen and lies on it.
TEST(UiConventions, QtsFileDialogFitsTheScreen) {
  GuiApp();
  testing_support::TempDir tmp;
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  QRect natural, placed;
  int ticks = 0;
  QTimer user;
  QObject::connect(&user, &QTimer::timeout, [&] {
    auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dlg || !dlg->isVisible()) return;
    if (++ticks == 3 || ticks > 500) {
      placed = dlg->frameGeometry();
      natural = QRect(QPoint(), dlg->sizeHint());
      dlg->reject();
    }
  });
  user.start(10);
  platform::FileDialogRequest r;
  r.filter = J("テキスト|*.txt");
  r.initialDir = tmp.path();
  platform::CurrentDialogs().OpenFiles(r);
  user.stop();
  ASSERT_FALSE(placed.isEmpty());
  EXPECT_TRUE(area.contains(placed)) << "on a screen of " << area.width() << "x" << area.height() << " the dialog lay at "
                                     << placed.x() << "," << placed.y() << " " << placed.width() << "x"
                                     << placed.height();
}

// The file types of an open or save dialog read as the program names them
// ("AirCraft ﾛｸﾞ(*.log)"), not with the patterns Qt is handed once more
// behind them ("AirCraft ﾛｸﾞ(*.log) (*.log)"); the patterns still choose the
// files listed.
TEST(UiConventions, QtsFileDialogNamesTheFileTypesAsTheProgramDoes) {
  GuiApp();
  testing_support::TempDir tmp;
  testing_support::WriteFile(tmp.file("a.log"), "x");
  testing_support::WriteFile(tmp.file("b.txt"), "x");
  const struct {
    const char* filter;
    std::vector<QString> shown;
  } cases[] = {
      {"AirCraft ﾛｸﾞ(*.log)|*.log|すべてのﾌｧｲﾙ(*.*)|*.*", {"AirCraft ﾛｸﾞ(*.log)", "すべてのﾌｧｲﾙ(*.*)"}},
      {"Netscape ﾒｰﾙ|*.*", {"Netscape ﾒｰﾙ"}},
      // Qt shows a full-width blank of a name as a blank of its own.
      {"NifTerm ﾛｸﾞ(*.log　*.txt)|*.log;*.txt", {"NifTerm ﾛｸﾞ(*.log *.txt)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    for (bool save : {false, true}) {
      std::vector<QString> shown;
      QStringList listed;
      int ticks = 0;
      QTimer user;
      QObject::connect(&user, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dlg || !dlg->isVisible()) return;
        auto* types = dlg->findChild<QComboBox*>("fileTypeCombo");
        auto* files = dlg->findChild<QAbstractItemView*>("listView");
        // The folder is read in the background: its files come in a while.
        if (++ticks < 500 && (!files || !files->model() || files->model()->rowCount(files->rootIndex()) == 0)) return;
        if (types)
          for (int i = 0; i < types->count(); ++i) shown.push_back(types->itemText(i));
        if (files && files->model())
          for (int i = 0; i < files->model()->rowCount(files->rootIndex()); ++i)
            listed << files->model()->index(i, 0, files->rootIndex()).data().toString();
        dlg->reject();
      });
      user.start(10);
      platform::FileDialogRequest r;
      r.filter = J(c.filter);
      r.initialDir = tmp.path();
      if (save) platform::CurrentDialogs().SaveFile(r);
      else platform::CurrentDialogs().OpenFiles(r);
      user.stop();
      EXPECT_EQ(shown, c.shown) << (save ? "save" : "open");
      listed.sort();
      const QStringList expected = QString(c.filter).startsWith("AirCraft") ? QStringList{"a.log"}
                                                                             : QStringList{"a.log", "b.txt"};
      EXPECT_EQ(listed, expected) << (save ? "save" : "open");
    }
  }
}

// A letter that several items of a menu carry steps through the enabled
// ones, passing disabled and hidden items by and opening no submenu.
TEST(UiConventions, SharedMenuAcceleratorStepsThroughTheEnabledItems) {
  GuiApp();
  QMenu menu;
  QAction* del = menu.addAction(QString::fromUtf8("選択文書のPDBﾌｧｲﾙ削除(&P)"));
  QMenu* pocket = menu.addMenu(QString::fromUtf8("PocketPC転送(&P)"));
  pocket->addAction(QString::fromUtf8("指定ﾌｫﾙﾀﾞ(&S)"));
  pocket->menuAction()->setEnabled(false);
  menu.addAction(QString::fromUtf8("iPod転送(&I)"));
  QAction* hidden = menu.addAction(QString::fromUtf8("PDB削除(&P)"));
  hidden->setVisible(false);
  menu.addSeparator();
  QMenu* pdf = menu.addMenu(QString::fromUtf8("pdfﾌｧｲﾙ転送(&P)"));
  pdf->addAction(QString::fromUtf8("転送(&T)"));
  menu.popup(QPoint(10, 10));
  ASSERT_TRUE(menu.isVisible());

  std::vector<QAction*> highlighted;
  for (int i = 0; i < 4; ++i) {
    PressKey(&menu, Qt::Key_P, "p");
    highlighted.push_back(menu.activeAction());
  }
  EXPECT_EQ(highlighted, (std::vector<QAction*>{del, pdf->menuAction(), del, pdf->menuAction()}));
  EXPECT_FALSE(pdf->isVisible()) << "stepping onto a submenu item does not open it";
  EXPECT_FALSE(del->isChecked());

  // One enabled item among the carriers keeps the highlight.
  del->setEnabled(false);
  PressKey(&menu, Qt::Key_P, "p");
  EXPECT_EQ(menu.activeAction(), pdf->menuAction());
  PressKey(&menu, Qt::Key_P, "p");
  EXPECT_EQ(menu.activeAction(), pdf->menuAction());
  menu.close();
}

// Enter on a form's button that has the focus presses it, as Space does,
// while Enter typed into a box of the form presses no button; the buttons of
// Qt's default-button scheme keep their own handling.
TEST(UiConventions, EnterPressesTheFocusedButtonOnly) {
  GuiApp();
  QDialog dlg;
  auto* layout = new QVBoxLayout(&dlg);
  auto* box = new QLineEdit(&dlg);
  auto* run = new QPushButton(QString::fromUtf8("実行(&E)"), &dlg);
  auto* close = new QPushButton(QString::fromUtf8("閉じる(&X)"), &dlg);
  for (QWidget* w : {static_cast<QWidget*>(box), static_cast<QWidget*>(run), static_cast<QWidget*>(close)})
    layout->addWidget(w);
  for (QPushButton* b : {run, close}) b->setAutoDefault(false);
  int runs = 0, closes = 0;
  QObject::connect(run, &QPushButton::clicked, [&] { ++runs; });
  QObject::connect(close, &QPushButton::clicked, [&] { ++closes; });
  dlg.show();
  dlg.activateWindow();
  QApplication::processEvents();
  const auto enter = [](QWidget* w, int key = Qt::Key_Return) {
    w->setFocus();
    QKeyEvent press(QEvent::KeyPress, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier, "\r");
    QCoreApplication::sendEvent(w, &press);
  };
  enter(box);
  EXPECT_EQ(runs + closes, 0) << "Enter in a box presses no button";
  enter(close);
  EXPECT_EQ(closes, 1);
  enter(run, Qt::Key_Enter);
  EXPECT_EQ(runs, 1);
  run->setEnabled(false);
  enter(run);
  EXPECT_EQ(runs, 1);
  // A default button answers Enter once, as before.
  close->setAutoDefault(true);
  enter(close);
  EXPECT_EQ(closes, 2);
  // Beside a default button, Enter on another button that has the focus
  // presses that one: before, it pressed the default button (Enter on
  // "登録しない" or "No" pressed "登録する" or "Yes").
  close->setAutoDefault(false);
  close->setDefault(true);
  run->setEnabled(true);
  enter(run);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(closes, 2);
  dlg.close();
}

// Restored bounds whose title bar lies off the screens come back onto one,
// keeping their size where it fits and lying on it whole; bounds on the
// screens stay as they are.
// A window taller or wider than its screen (stored on a larger one) is cut to
// the screen and lies on it whole: the height, that of the window's inside,
// leaves room for the title bar above it.
TEST(UiConventions, RestoredWindowKeepsItsTitleBarOnAScreen) {
  const QRect left(0, 0, 1024, 768), right(1024, 0, 1280, 1024);
  struct Case {
    const char* what;
    std::vector<QRect> screens;
    QRect frame, expected;
  } cases[] = {
      {"on the screen", {left}, {10, 20, 600, 400}, {10, 20, 600, 400}},
      {"only the lower part off the screen", {left}, {10, 500, 600, 400}, {10, 500, 600, 400}},
      {"frame above the top", {left}, {-1, -20, 1000, 720}, {0, 0, 1000, 720}},
      {"too large for the screen", {left}, {-1, -20, 1400, 900}, {0, 0, 1024, 738}},
      {"taller than the screen, title bar on it", {left}, {20, 10, 900, 1100}, {20, 0, 900, 738}},
      {"taller than the screen, placed low", {left}, {20, 300, 600, 900}, {20, 0, 600, 738}},
      {"as tall as the room under the title bar", {left}, {20, 0, 600, 738}, {20, 0, 600, 738}},
      {"wider than either screen, across both", {left, right}, {0, 10, 1400, 600}, {0, 10, 1400, 600}},
      {"taller than either screen, across both", {left, QRect(0, 768, 1024, 768)}, {10, 10, 600, 1200},
       {10, 10, 600, 1200}},
      {"taller than the second screen", {left, right}, {1100, 50, 600, 1200}, {1100, 0, 600, 994}},
      {"title bar beyond the right edge", {left}, {900, 100, 600, 400}, {424, 100, 600, 400}},
      {"below the bottom", {left}, {100, 2000, 600, 400}, {100, 338, 600, 400}},
      // Closed low on a larger screen, started on a smaller one alone: before,
      // only the title bar came up, along the lower edge.
      {"low and right on a larger screen since removed", {left}, {1200, 700, 1000, 700}, {24, 38, 1000, 700}},
      {"across two screens", {left, right}, {800, 100, 600, 400}, {800, 100, 600, 400}},
      {"above the second screen", {left, right}, {1500, -300, 600, 400}, {1500, 0, 600, 400}},
      {"on a screen since removed", {left}, {1500, 100, 600, 400}, {424, 100, 600, 400}},
      {"no screen known", {}, {-50, -50, 600, 400}, {-50, -50, 600, 400}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(platform::KeepTitleBarOnScreen(c.frame, c.screens, 30), c.expected);
  }
}

// Stored bounds whose frame, with its borders, is wider or taller than the
// screen (a window stored as wide as its screen, before the frame's borders
// were allowed for) are cut to leave room for the borders and lie on the
// screen's edge. Before, such a window's frame ran past the screen's edges
// by its borders until it was closed once. Bounds that fit, and a window
// placed partly past an edge by its user, stay as they are.
TEST(UiConventions, RestoredBoundsLeaveRoomForTheFramesBorders) {
  const QRect left(0, 0, 1024, 768), right(1024, 0, 1280, 1024);
  struct Case {
    const char* what;
    std::vector<QRect> screens;
    QRect frame, expected;
  } cases[] = {
      {"as wide as the screen", {left}, {0, 0, 1024, 600}, {0, 0, 1016, 600}},
      {"as wide as the screen, a little to the right", {left}, {3, 100, 1024, 600}, {0, 100, 1016, 600}},
      {"as tall as the room under the title bar", {left}, {20, 0, 600, 738}, {20, 0, 600, 734}},
      {"as large as the screen", {left}, {0, 0, 1024, 738}, {0, 0, 1016, 734}},
      {"frame just on the screen", {left}, {0, 0, 1016, 734}, {0, 0, 1016, 734}},
      {"placed partly past the right edge", {left}, {900, 100, 600, 400}, {900, 100, 600, 400}},
      {"placed partly below the lower edge", {left}, {10, 500, 600, 400}, {10, 500, 600, 400}},
      {"across two screens", {left, right}, {0, 10, 1400, 600}, {0, 10, 1400, 600}},
      {"as wide as the second screen", {left, right}, {1024, 0, 1280, 600}, {1024, 0, 1272, 600}},
      {"no screen known", {}, {0, 0, 5000, 5000}, {0, 0, 5000, 5000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(platform::KeepFrameOnScreen(c.frame, c.screens, 30, 4), c.expected);
  }
  // The bounds a window of the program takes on the screen in use.
  GuiApp();
  QWidget window;
  const QRect area = window.screen()->availableGeometry();
  const QRect bounds = platform::RestoredWindowBounds(&window, QRect(area.left(), area.top(), area.width(), 200));
  EXPECT_EQ(bounds, QRect(area.left(), area.top(), area.width() - 2 * platform::kFrameBorder, 200));
}

// A window without stored bounds is centred on its screen as designed where
// it fits; one larger than the screen (a small screen, or the desktop's
// scaling at 2 on a 768-pixel one) is cut to it with its title bar on it.
// Before, it was centred all the same: its title bar lay above the screen's
// top edge, so the window could not be moved, and its sides off the screen.
TEST(UiConventions, AWindowWithoutStoredBoundsOpensOnTheScreen) {
  GuiApp();
  QWidget fits;
  ASSERT_NE(fits.screen(), nullptr);
  const QRect area = fits.screen()->availableGeometry();
  const int bar = fits.style()->pixelMetric(QStyle::PM_TitleBarHeight);
  fits.resize(area.width() / 2, area.height() / 2);
  EXPECT_EQ(platform::PlaceUnstoredWindow(&fits), std::nullopt);
  EXPECT_EQ(fits.pos(), area.center() - fits.rect().center());
  EXPECT_EQ(fits.size(), QSize(area.width() / 2, area.height() / 2));

  for (const QSize& size : {QSize(area.width() + 300, area.height() + 200), QSize(area.width() / 2, area.height()),
                            QSize(area.width() + 40, area.height() / 2)}) {
    SCOPED_TRACE(QString("%1x%2").arg(size.width()).arg(size.height()).toStdString());
    QWidget large;
    large.resize(size);
    const std::optional<QPoint> frame = platform::PlaceUnstoredWindow(&large);
    ASSERT_TRUE(frame.has_value());
    EXPECT_GE(frame->y(), area.top());
    EXPECT_GE(frame->x(), area.left());
    EXPECT_EQ(large.pos(), *frame + QPoint(0, bar)) << "the inside below the title bar";
    // The frame's borders (a few pixels beside and below the inside) lie on
    // the screen as well: before, a window cut to the screen's width had
    // them past its edges.
    constexpr int kFrameBorder = 4;
    EXPECT_LE(large.width() + 2 * kFrameBorder, area.width());
    EXPECT_GE(frame->x(), area.left() + kFrameBorder);
    EXPECT_LE(frame->x() + large.width() + kFrameBorder, area.left() + area.width());
    EXPECT_LE(frame->y() + bar + large.height() + kFrameBorder, area.top() + area.height());
    EXPECT_EQ(large.width(), std::min(size.width(), area.width() - 2 * kFrameBorder));
    EXPECT_EQ(large.height(), std::min(size.height(), area.height() - bar - kFrameBorder));
  }
}

// A limited combo box's drop-down list is as wide as its widest item, however
// the items came: one by one (a dialog filled with thousands of titles
// measures each added item once), all at once, renamed or removed.
TEST(UiConventions, ALimitedComboListFitsItsWidestItemHoweverFilled) {
  GuiApp();
  const QStringList items = {QString::fromUtf8("短い"), QString::fromUtf8("とても長いタイトルの名前です（その二）"),
                             "mid length title", "x"};
  auto listWidth = [](const QStringList& fill, bool oneByOne) {
    QComboBox box;
    platform::LimitComboWidth(&box);
    if (oneByOne)
      for (const QString& item : fill) box.addItem(item);
    else
      box.addItems(fill);
    return box.view()->minimumWidth();
  };
  const int whole = listWidth(items, false);
  EXPECT_EQ(listWidth(items, true), whole);
  EXPECT_GT(whole, listWidth({"x"}, false));

  QComboBox box;
  platform::LimitComboWidth(&box);
  for (const QString& item : items) box.addItem(item);
  box.removeItem(1);  // the widest
  EXPECT_EQ(box.view()->minimumWidth(), listWidth({items[0], items[2], items[3]}, false));
  box.setItemText(2, items[1]);
  EXPECT_EQ(box.view()->minimumWidth(), listWidth({items[0], items[2], items[1]}, false));
  box.clear();
  EXPECT_EQ(box.view()->minimumWidth(), listWidth({}, false));
}

}  // namespace

// A dialog that needs more room than the screen has is cut to the screen:
// its largest control scrolls with the buttons beside it in sight, or, where
// no control takes most of the room, the whole form scrolls. A form of a
// fixed size gets the same. A dialog that fits is left as it is.
TEST(UiConventions, ADialogLargerThanTheScreenIsCutToItAndScrolls) {
  GuiApp();
  const auto room = [](QWidget& w) { return w.screen()->availableGeometry(); };
  {
    QDialog dlg;
    auto* layout = new QVBoxLayout(&dlg);
    auto* pages = new QWidget;
    pages->setObjectName("Pages");
    pages->setMinimumSize(1500, 2500);
    layout->addWidget(pages);
    auto* ok = new QPushButton("閉じる", &dlg);
    layout->addWidget(ok);
    dlg.show();
    QApplication::processEvents();
    EXPECT_LE(dlg.width(), room(dlg).width());
    EXPECT_LE(dlg.height(), room(dlg).height());
    EXPECT_TRUE(dlg.rect().contains(QRect(ok->mapTo(&dlg, QPoint(0, 0)), ok->size())));
    auto* scroll = dlg.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->widget(), pages);
    EXPECT_EQ(dlg.findChild<QWidget*>("Pages"), pages);
    // Shown again, it is not wrapped twice.
    dlg.hide();
    dlg.show();
    EXPECT_EQ(dlg.findChildren<QScrollArea*>().size(), 1u);
  }
  {
    QDialog dlg;
    auto* layout = new QVBoxLayout(&dlg);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    for (int i = 0; i < 60; ++i) {
      auto* row = new QWidget;
      row->setMinimumSize(300, 40);
      layout->addWidget(row);
    }
    auto* ok = new QPushButton("閉じる");
    layout->addWidget(ok);
    dlg.show();
    QApplication::processEvents();
    EXPECT_LE(dlg.height(), room(dlg).height());
    auto* scroll = dlg.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    scroll->ensureWidgetVisible(ok);
    QApplication::processEvents();
    EXPECT_TRUE(dlg.rect().contains(QRect(ok->mapTo(&dlg, QPoint(0, 0)), ok->size())));
  }
  {
    QDialog dlg;
    auto* layout = new QVBoxLayout(&dlg);
    auto* body = new QWidget;
    body->setMinimumSize(300, 200);
    layout->addWidget(body);
    dlg.show();
    QApplication::processEvents();
    EXPECT_EQ(dlg.findChild<QScrollArea*>(), nullptr);
    EXPECT_EQ(body->parentWidget(), &dlg);
  }
}

// A dialog whose controls fit the screen but whose designed size does not
// (the list dialogs at the desktop's scaling of 2 on a 768-pixel screen) is
// made as small as the screen. Before, it kept its size and its buttons
// below the list lay past the screen's lower edge.
TEST(UiConventions, ADialogDesignedLargerThanTheScreenIsMadeAsSmallAsIt) {
  GuiApp();
  QDialog dlg;
  auto* layout = new QVBoxLayout(&dlg);
  layout->addWidget(new QPlainTextEdit);
  auto* close = new QPushButton(QString::fromUtf8("閉じる(&X)"));
  layout->addWidget(close);
  const QRect area = dlg.screen()->availableGeometry();
  dlg.resize(area.width() / 2, area.height() + 200);
  dlg.show();
  QApplication::processEvents();
  EXPECT_LE(dlg.height(), area.height());
  EXPECT_EQ(dlg.width(), area.width() / 2);
  EXPECT_LE(close->mapTo(&dlg, QPoint(0, close->height())).y(), dlg.height());
  EXPECT_EQ(dlg.findChild<QScrollArea*>("qt_scrolls_to_screen"), nullptr) << "nothing needs to scroll";
}

// A dialog placed by the program beside the main window that would run past
// the screen's lower or right edge is moved onto the screen.
TEST(UiConventions, ADialogPlacedPastTheScreensEdgeComesBackOntoIt) {
  GuiApp();
  QDialog dlg;
  auto* layout = new QVBoxLayout(&dlg);
  auto* body = new QWidget;
  body->setMinimumSize(300, 300);
  layout->addWidget(body);
  const QRect area = dlg.screen()->availableGeometry();
  dlg.move(area.right() - 100, area.bottom() - 100);
  dlg.show();
  QApplication::processEvents();
  EXPECT_LE(dlg.geometry().right(), area.right());
  EXPECT_LE(dlg.geometry().bottom(), area.bottom());
  EXPECT_GE(dlg.geometry().top(), area.top());
}

namespace {

// A dialog whose show handler asks a question before the window is up (the
// patrol dialog with no web titles) found its window back at the designed
// size, larger than the screen it had been cut to: at twice the scale on a
// 768-pixel screen its buttons lay below the screen's edge. Here the show
// handler grows the window as the window system did.
class GrowsWhileShown : public QDialog {
 protected:
  void showEvent(QShowEvent* e) override {
    QDialog::showEvent(e);
    const QRect area = screen()->availableGeometry();
    resize(area.width() + 100, area.height() + 200);
  }
};

TEST(UiConventions, ADialogGrownByItsShowHandlerIsCutToTheScreenAgain) {
  GuiApp();
  GrowsWhileShown dlg;
  auto* layout = new QVBoxLayout(&dlg);
  layout->addWidget(new QPlainTextEdit);
  auto* close = new QPushButton(QString::fromUtf8("閉じる(&X)"));
  layout->addWidget(close);
  const QRect area = dlg.screen()->availableGeometry();
  dlg.show();
  QApplication::processEvents();
  EXPECT_LE(dlg.width(), area.width());
  EXPECT_LE(dlg.height(), area.height());
  EXPECT_TRUE(area.contains(dlg.geometry())) << dlg.geometry().x() << "," << dlg.geometry().y();
  EXPECT_TRUE(dlg.rect().contains(QRect(close->mapTo(&dlg, QPoint(0, 0)), close->size())));
}

// A dialog's empty status bar takes no room under its buttons; a message
// shows it below them, and clearing the message folds it away again.
TEST(UiConventions, AnEmptyStatusBarLeavesNoBandUnderTheButtons) {
  GuiApp();
  QDialog dlg;
  auto* layout = new QVBoxLayout(&dlg);
  layout->addWidget(new QPlainTextEdit);
  auto* close = new QPushButton(QString::fromUtf8("閉じる(&X)"));
  layout->addWidget(close);
  auto* bar = new QStatusBar;
  bar->setSizeGripEnabled(false);
  layout->addWidget(bar);
  dlg.show();
  QApplication::processEvents();
  const auto below = [&] { return dlg.height() - close->geometry().bottom() - 1; };
  EXPECT_FALSE(bar->isVisible());
  EXPECT_LE(below(), layout->contentsMargins().bottom());

  bar->showMessage(QString::fromUtf8("登録しました。"));
  QApplication::processEvents();
  ASSERT_TRUE(bar->isVisible());
  EXPECT_GT(bar->geometry().top(), close->geometry().bottom());
  EXPECT_TRUE(dlg.rect().contains(bar->geometry()));

  bar->clearMessage();
  QApplication::processEvents();
  EXPECT_FALSE(bar->isVisible());
  EXPECT_LE(below(), layout->contentsMargins().bottom());
}

// Ctrl+Tab and Ctrl+Shift+Tab step over a hidden page as over a disabled one.
// Before, they opened the hidden page under the tab of the page before it.
// They turn the page from every control: before, a combo box took the key
// (with its tab character) as a letter to look for among its items, and a
// button beside the pages passed it to the dialog.
TEST(UiConventions, CtrlTabPassesOverHiddenPagesFromEveryControl) {
  GuiApp();
  QDialog dlg;
  auto* layout = new QVBoxLayout(&dlg);
  auto* tabs = new QTabWidget;
  layout->addWidget(tabs);
  auto* button = new QPushButton("OK");
  layout->addWidget(button);
  for (const char* name : {"mail", "proxy", "other", "last"}) {
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(new QLineEdit);
    auto* combo = new QComboBox;
    combo->addItems({"a", "b"});
    pageLayout->addWidget(combo);
    tabs->addTab(page, name);
  }
  tabs->setTabVisible(1, false);
  tabs->setTabEnabled(2, false);
  dlg.show();
  QApplication::processEvents();
  enum Focus { kEdit, kCombo, kTabs, kButton };
  for (const Focus at : {kEdit, kCombo, kTabs, kButton}) {
    SCOPED_TRACE(at);
    auto press = [&](Qt::KeyboardModifiers mods) {
      QWidget* page = tabs->currentWidget();
      QWidget* focus = at == kEdit    ? static_cast<QWidget*>(page->findChild<QLineEdit*>())
                       : at == kCombo ? static_cast<QWidget*>(page->findChild<QComboBox*>())
                       : at == kTabs  ? static_cast<QWidget*>(tabs->tabBar())
                                      : static_cast<QWidget*>(button);
      focus->setFocus();
      QKeyEvent key(QEvent::KeyPress, mods & Qt::ShiftModifier ? Qt::Key_Backtab : Qt::Key_Tab, mods, "\t");
      QApplication::sendEvent(focus, &key);
      EXPECT_TRUE(key.isAccepted());
      return tabs->currentIndex();
    };
    ASSERT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(press(Qt::ControlModifier), 3);
    EXPECT_EQ(press(Qt::ControlModifier), 0) << "round to the first";
    EXPECT_EQ(press(Qt::ControlModifier | Qt::ShiftModifier), 3);
    EXPECT_EQ(press(Qt::ControlModifier | Qt::ShiftModifier), 0);
  }
}

}  // namespace

namespace {

// A dialog of pages that needs more height than its screen has: its pages
// scroll under the tabs, which stay in sight at the top of the dialog
// (before, the whole page control scrolled and its tabs went out of sight
// with the top of the page). The pages keep their places in the control.
// A dialog just as wide as the room scrolls down only: before, the
// vertical scroll bar took the width of itself from the page and it
// scrolled across by that much as well.
TEST(UiConventions, TheTabsOfADialogThatScrollsStayInSight) {
  GuiApp();
  const auto make = [](int pageWidth, QDialog& dlg, QTabWidget*& tabs, std::vector<QWidget*>& pages) {
    auto* layout = new QVBoxLayout(&dlg);
    tabs = new QTabWidget;
    tabs->setObjectName("PageControl1");
    layout->addWidget(tabs);
    for (const char* name : {"first", "second", "third"}) {
      auto* page = new QWidget;
      page->setObjectName(name);
      auto* pageLayout = new QVBoxLayout(page);
      auto* body = new QWidget;
      body->setMinimumSize(pageWidth, 3000);
      pageLayout->addWidget(body);
      pageLayout->addWidget(new QLineEdit);
      tabs->addTab(page, name);
      pages.push_back(page);
    }
    layout->addWidget(new QPushButton(QString::fromUtf8("閉じる")));
  };
  // The page width that makes the dialog need exactly the room's width.
  int width = 0;
  QRect room;
  {
    QDialog probe;
    QTabWidget* tabs = nullptr;
    std::vector<QWidget*> pages;
    make(500, probe, tabs, pages);
    room = platform::RoomOnScreen(&probe);
    width = 500 + room.width() - probe.minimumSizeHint().width();
  }
  for (const int exceed : {0, 40}) {
    SCOPED_TRACE(exceed);
    QDialog dlg;
    QTabWidget* tabs = nullptr;
    std::vector<QWidget*> pages;
    make(width + exceed, dlg, tabs, pages);
    if (exceed == 0) ASSERT_EQ(dlg.minimumSizeHint().width(), room.width());
    dlg.show();
    QApplication::processEvents();
    EXPECT_LE(dlg.width(), room.width());
    EXPECT_LE(dlg.height(), room.height());
    for (int i = 0; i < tabs->count(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(tabs->widget(i), pages[static_cast<std::size_t>(i)]);
      tabs->setCurrentIndex(i);
      QApplication::processEvents();
      auto* scroll = pages[static_cast<std::size_t>(i)]->findChild<QScrollArea*>();
      ASSERT_NE(scroll, nullptr);
      EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
      EXPECT_EQ(scroll->horizontalScrollBar()->isVisible(), exceed > 0);
      scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
      QApplication::processEvents();
      QTabBar* bar = tabs->tabBar();
      const QRect barAt(bar->mapTo(&dlg, QPoint(0, 0)), bar->size());
      EXPECT_TRUE(dlg.rect().contains(barAt)) << barAt.x() << "," << barAt.y();
      EXPECT_TRUE(bar->rect().contains(bar->tabRect(i))) << "the current tab shows whole";
    }
  }
}

}  // namespace
