// Every form of the program, shown page by page in the IPA Gothic font at the
// sizes the program uses: no caption (label, check box, radio button, button,
// table header) may be narrower than its text or lie over a sibling control,
// and combo boxes keep a bounded width with the whole text in their list.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "boards/MixiCommunityDialog.h"
#include "boards/NiftyForumDialog.h"
#include "core/About.h"
#include "core/AppState.h"
#include "docbuild/InstallDialog.h"
#include "docbuild/InstallSettings.h"
#include "docbuild/PalmDeviceDialog.h"
#include "docbuild/PalmPreview.h"
#include "docbuild/PalmUserDialog.h"
#include "output/JpegPageViewer.h"
#include "output/PocketPcProgress.h"
#include "patrol/BrowserFetchDialog.h"
#include "patrol/PatrolDialog.h"
#include "patrol/WebFetch.h"
#include "platform/Codec.h"
#include "platform/PhonebookDialog.h"
#include "tests/app/gui/UserFlowsFixture.h"
#include "tests/support/ScriptedDialogs.h"
#include "titles/AccountsDialog.h"
#include "titles/PasswordDialog.h"
#include "titles/PreFormatViewer.h"
#include "titles/StartupOptionsDialog.h"
#include "titles/TemplateDialog.h"
#include "titles/TitleDeleteDialog.h"
#include "titles/TitleDialog.h"
#include "titles/TitleRecord.h"
#include "titles/TitleUpdateDialog.h"
#include "titles/UpdateConfirmDialog.h"

namespace {

// The point sizes the forms are seen in: the desktop's usual form size and
// the size of the stored default display font.
const int kFormPointSizes[] = {9, 10};

QString Caption(QWidget* w) {
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
  return QString();
}

bool DesignerNamed(const QWidget* w) {
  const QString n = w->objectName();
  return !n.isEmpty() && !n.startsWith("qt_");
}

// Controls drawn inside another control (the editor of a spin box, the
// buttons of a tab bar or a table corner) are that control's own business.
bool InsideCompositeControl(QWidget* w, QWidget* top) {
  for (QWidget* p = w->parentWidget(); p && p != top; p = p->parentWidget()) {
    if (qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<QComboBox*>(p) ||
        qobject_cast<QAbstractItemView*>(p) || qobject_cast<QTabBar*>(p))
      return true;
  }
  return false;
}

// What is wrong with the shown part of one form, one line per fault.
std::vector<std::string> LayoutFaults(const std::string& form, QWidget* top) {
  std::vector<std::string> faults;
  auto fault = [&](QWidget* w, const QString& text, const QString& what) {
    faults.push_back(form + ": " + w->objectName().toStdString() + " \"" + text.toStdString() +
                     "\" " + what.toStdString());
  };
  for (QWidget* w : top->findChildren<QWidget*>()) {
    if (!w->isVisible() || w->isWindow() || !DesignerNamed(w) || InsideCompositeControl(w, top))
      continue;
    const QString text = Caption(w);
    const bool caption = !text.isEmpty() && (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w));
    if (caption) {
      const QSize hint = w->sizeHint();
      auto* label = qobject_cast<QLabel*>(w);
      const bool wraps = label && label->wordWrap();
      if (!wraps && w->width() < hint.width())
        fault(w, text, QString("is %1 wide, its text needs %2").arg(w->width()).arg(hint.width()));
      if (!wraps && !text.contains('\n') && w->height() < hint.height())
        fault(w, text, QString("is %1 high, its text needs %2").arg(w->height()).arg(hint.height()));
      if (!w->parentWidget()->rect().contains(w->geometry()))
        fault(w, text, "runs past the edge of " + w->parentWidget()->objectName());
      for (QObject* o : w->parentWidget()->children()) {
        auto* sibling = qobject_cast<QWidget*>(o);
        if (!sibling || sibling == w || !sibling->isVisible() || sibling->isWindow()) continue;
        if (w->geometry().intersects(sibling->geometry()))
          fault(w, text, "overlaps " + sibling->objectName());
      }
    }
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
      const int needed = std::min(combo->sizeHint().width(), combo->maximumWidth());
      if (combo->width() < needed)
        fault(w, combo->currentText(), QString("is %1 wide, needs %2").arg(combo->width()).arg(needed));
    }
    if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
      for (QHeaderView* header : view->findChildren<QHeaderView*>()) {
        if (!header->isVisible() || header->orientation() != Qt::Horizontal) continue;
        const QAbstractItemModel* model = header->model();
        for (int i = 0; i < header->count(); ++i) {
          if (header->isSectionHidden(i)) continue;
          const QString title = model->headerData(i, Qt::Horizontal).toString();
          if (title.isEmpty()) continue;
          const int size = header->sectionSize(i);
          const int needed = header->sectionSizeHint(i);
          if (size < needed)
            fault(w, title, QString("header section %1 is %2 wide, its text needs %3").arg(i).arg(size).arg(needed));
          else if (header->sectionViewportPosition(i) + size > header->width())
            fault(w, title, QString("header section %1 runs past the table's edge").arg(i));
        }
      }
    }
  }
  return faults;
}

// Shows the form, then every page of every tab widget in turn (hidden tabs
// too: what a title kind hides, another shows), and collects the faults.
std::vector<std::string> WalkForm(const std::string& form, QWidget* top) {
  top->show();
  QApplication::processEvents();
  std::vector<std::string> faults = LayoutFaults(form, top);
  for (QTabWidget* tabs : top->findChildren<QTabWidget*>()) {
    for (int i = 0; i < tabs->count(); ++i) {
      const bool shown = tabs->isTabVisible(i);
      tabs->setTabVisible(i, true);
      tabs->setTabEnabled(i, true);
      tabs->setCurrentIndex(i);
      QApplication::processEvents();
      for (std::string& f : LayoutFaults(form + " > " + tabs->tabText(i).toStdString(), tabs->widget(i)))
        faults.push_back(std::move(f));
      tabs->setTabVisible(i, shown);
    }
  }
  return faults;
}

// Keeps a window from learning that it was activated.
class NoActivation : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject*, QEvent* e) override { return e->type() == QEvent::WindowActivate; }
};

struct FormCase {
  const char* name;
  std::function<std::unique_ptr<QWidget>()> make;
};

template <class T>
std::unique_ptr<QWidget> Make() {
  return std::make_unique<T>();
}

// Every form of the program. A new form gets one row here.
std::vector<FormCase> Forms(testing_support::ScriptedDialogs* dialogs) {
  return {
      {"TForm2 (title, web kind)",
       [] {
         titleDialogMode = 2;
         auto f = std::make_unique<TForm2>();
         f->FormShow();
         f->findChild<QComboBox*>("ComboBox2")->setCurrentIndex(0);
         f->ComboBox2Change();
         return std::unique_ptr<QWidget>(std::move(f));
       }},
      {"TForm2 (common settings)",
       [] {
         titleDialogMode = 4;
         auto f = std::make_unique<TForm2>();
         f->FormShow();
         f->ShowCommonValues();
         return std::unique_ptr<QWidget>(std::move(f));
       }},
      {"TForm1", [] {
         static InstallDialogModel model;
         model.PrepareInstallDialog();
         return std::unique_ptr<QWidget>(std::make_unique<TForm1>(model));
       }},
      {"TForm3", [] { return std::unique_ptr<QWidget>(std::make_unique<TForm3>(QString("本文"), QFont("IPAGothic", 10))); }},
      {"TForm5", Make<TForm5>},
      {"TForm6", Make<TForm6>},
      {"TForm7", [dialogs] {
         // It asks for a picture as soon as it is up; with none it closes.
         dialogs->ExpectOpen({});
         return Make<TForm7>();
       }},
      {"TForm8", Make<TForm8>},
      {"TForm9", Make<TForm9>},
      {"TFormPalmDevice", Make<TFormPalmDevice>},
      {"TFormActiveSync", Make<TFormActiveSync>},
      {"TSetNifTitle", Make<TSetNifTitle>},
      {"TFormPasswordSet", Make<TFormPasswordSet>},
      {"TFormOptionSet", Make<TFormOptionSet>},
      {"TFormTemplate", Make<TFormTemplate>},
      {"TFormTitleDelete", Make<TFormTitleDelete>},
      {"TFormTitleKoshin", Make<TFormTitleKoshin>},
      {"TFormKoshinKakunin", Make<TFormKoshinKakunin>},
      {"TAboutBox", Make<TAboutBox>},
      {"TFormPhonebook",
       [] {
         return std::unique_ptr<QWidget>(
             std::make_unique<TFormPhonebook>(std::vector<std::string>{"provider", "会社の回線 (夜間)"}));
       }},
      {"TForm4", [] {
         App().KidouOption = "0\t4\t07\t30";  // the longest schedule label
         auto f = std::make_unique<TForm4>();
         f->byHand = false;  // no question about an empty web list
         return std::unique_ptr<QWidget>(std::move(f));
       }},
      {"TForm12", [] {
         static WebFetcher owner;
         auto f = std::make_unique<TForm12>(owner);
         // Its browser page would start when the window is activated.
         f->installEventFilter(new NoActivation(f.get()));
         f->SetLabel(platform::Utf8ToSjis("「mixi」にログイン中…"));
         return std::unique_ptr<QWidget>(std::move(f));
       }},
  };
}

// IPA Gothic under the name fontconfig gives it in the locale the tests run
// under: its Japanese name in a Japanese locale.
bool IsIpaGothic(const QString& family) { return family == "IPAGothic" || family == "IPAゴシック"; }

class FormLayout : public UserFlows {
 protected:
  void SetUp() override {
    UserFlows::SetUp();
    const QStringList families = QFontDatabase::families();
    ASSERT_TRUE(std::any_of(families.begin(), families.end(), IsIpaGothic))
        << "the IPA Gothic font (fonts-ipafont-gothic) is not installed";
    oldFont_ = QApplication::font();
    InstallFontSubstitutes();  // forms that name "ＭＳ Ｐゴシック" get IPA P Gothic, as in the program
  }
  void TearDown() override {
    QApplication::setFont(oldFont_);
    UserFlows::TearDown();
  }
  void UseFormFont(int pointSize) {
    QFont font("IPAGothic", pointSize);
    QApplication::setFont(font);
    ASSERT_TRUE(IsIpaGothic(QFontInfo(font).family())) << QFontInfo(font).family().toStdString();
  }
  QFont oldFont_;
};

TEST_F(FormLayout, EveryCaptionFitsAndNoControlLiesOverAnother) {
  for (int size : kFormPointSizes) {
    UseFormFont(size);
    Start();
    std::vector<std::string> faults = WalkForm("TMainForm", form_.get());
    testing_support::ScriptedDialogs dialogs;
    for (const FormCase& c : Forms(&dialogs)) {
      std::unique_ptr<QWidget> f = c.make();
      for (std::string& fault : WalkForm(c.name, f.get())) faults.push_back(std::move(fault));
    }
    Close();
    std::string all;
    for (const std::string& f : faults) all += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << size << " pt:" << all;
  }
}

}  // namespace

namespace {

// A title of 300 characters neither widens the title box nor the dialog
// beyond the screen; the drop-down list is wider than the box and shows it.
TEST_F(FormLayout, ALongTitleKeepsTheTitleBoxNarrowAndItsListShowsItWhole) {
  UseFormFont(kFormPointSizes[0]);
  Start();
  const QString longName = QString(300, QChar(u'長'));
  App().SeikeiList.Add(NewTitleRecord(platform::QToSjis(longName), 38000.0).Compose());
  titleDialogMode = 2;
  TForm2 dialog;
  dialog.FormShow();
  dialog.show();
  QApplication::processEvents();
  auto* titles = dialog.findChild<QComboBox*>("ComboBox2");
  ASSERT_NE(titles, nullptr);
  ASSERT_EQ(titles->itemText(titles->count() - 1), longName);
  const int screenWidth = dialog.screen()->availableGeometry().width();
  EXPECT_LE(titles->width(), titles->maximumWidth());
  EXPECT_LT(titles->maximumWidth(), screenWidth / 2);
  EXPECT_LE(dialog.width(), screenWidth);

  titles->showPopup();
  QApplication::processEvents();
  QWidget* list = titles->view();
  const int textWidth = list->fontMetrics().horizontalAdvance(longName);
  EXPECT_GT(list->width(), titles->width());
  EXPECT_GE(list->width(), std::min(textWidth, screenWidth - 40));
  titles->hidePopup();

  // A short list narrows the drop-down again.
  App().SeikeiList.Delete(App().SeikeiList.Count() - 1);
  dialog.FormShow();
  EXPECT_LT(list->minimumWidth(), textWidth / 4);
  Close();
}

}  // namespace

namespace {

// Every form seen in a font large enough that the larger ones need more room
// than the screen has (as on a small screen or with the desktop's scaling):
// the form is no larger than the screen, and every button lies within it or
// in a part of it that scrolls. Before, the settings and title dialog and the
// install dialog kept their whole size, their 登録 and 閉じる buttons below
// the screen's edge with no way to reach them.
TEST_F(FormLayout, EveryFormFitsTheScreenAndItsButtonsCanBeReached) {
  UseFormFont(22);
  Start();
  std::vector<std::string> faults;
  testing_support::ScriptedDialogs dialogs;
  int cut = 0;
  for (const FormCase& c : Forms(&dialogs)) {
    std::unique_ptr<QWidget> f = c.make();
    f->show();
    QApplication::processEvents();
    if (!f->isVisible()) continue;  // closed itself (the page viewer without a picture)
    const QRect area = f->screen()->availableGeometry();
    if (f->width() > area.width() || f->height() > area.height())
      faults.push_back(std::string(c.name) + QString(" is %1x%2 on a screen of %3x%4")
                                                 .arg(f->width()).arg(f->height()).arg(area.width()).arg(area.height())
                                                 .toStdString());
    if (f->findChild<QScrollArea*>("qt_scrolls_to_screen")) ++cut;
    for (QAbstractButton* b : f->findChildren<QAbstractButton*>()) {
      if (!b->isVisible() || !DesignerNamed(b) || InsideCompositeControl(b, f.get())) continue;
      QScrollArea* scrolls = nullptr;
      for (QWidget* p = b->parentWidget(); p && p != f.get() && !scrolls; p = p->parentWidget())
        scrolls = qobject_cast<QScrollArea*>(p);
      if (scrolls) {
        // Scrolled to, it lies within the visible part of the form; a control
        // wider than that part shows from its left end.
        for (int pass = 0; pass < 2; ++pass) {  // the scroll bars may change the room
          const QPoint p = b->mapTo(scrolls->widget(), QPoint(0, 0));
          const int w = std::min(b->width(), scrolls->viewport()->width());
          scrolls->ensureVisible(p.x() + w / 2, p.y() + b->height() / 2, w / 2 + 2, b->height() / 2 + 2);
          QApplication::processEvents();
        }
      }
      const QRect at(b->mapTo(f.get(), QPoint(0, 0)),
                     scrolls ? b->size().boundedTo(scrolls->viewport()->size()) : b->size());
      if (!f->rect().contains(at))
        faults.push_back(std::string(c.name) + ": " + b->objectName().toStdString() + " \"" +
                         b->text().toStdString() + "\" lies outside the form" +
                         QString(" (%1,%2 %3x%4 in %5x%6)").arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height())
                             .arg(f->width()).arg(f->height()).toStdString());
    }
  }
  Close();
  std::string all;
  for (const std::string& f : faults) all += "\n  " + f;
  EXPECT_TRUE(faults.empty()) << all;
  EXPECT_GT(cut, 0) << "no form needed more room than the screen: the font is too small for this test";
}

}  // namespace

namespace {

// The forms with a status bar (the title dialog, the common settings, the
// mail and proxy settings, the forum dialog) end under their buttons with
// the layout's margin while the bar is empty. Before, the empty bar left a
// blank band some 20 pixels high under the buttons at every scale.
TEST_F(FormLayout, AnEmptyStatusBarLeavesNoBandUnderAFormsButtons) {
  UseFormFont(kFormPointSizes[0]);
  Start();
  testing_support::ScriptedDialogs dialogs;
  int withBar = 0;
  for (const FormCase& c : Forms(&dialogs)) {
    std::unique_ptr<QWidget> f = c.make();
    f->show();
    QApplication::processEvents();
    auto* bar = f->findChild<QStatusBar*>("StatusBar1");
    if (!bar) continue;
    ++withBar;
    bar->clearMessage();
    QApplication::processEvents();
    int lowest = 0;
    for (QWidget* w : f->findChildren<QWidget*>()) {
      if (w == bar || !w->isVisible() || w->isWindow() || w->parentWidget() != f.get()) continue;
      lowest = std::max(lowest, w->geometry().bottom() + 1);
    }
    const int margin = f->layout() ? f->layout()->contentsMargins().bottom() : 0;
    EXPECT_LE(f->height() - lowest, margin) << c.name << ": " << f->height() - lowest << " pixels under the buttons";
    bar->showMessage(QString::fromUtf8("登録しました。"));
    QApplication::processEvents();
    EXPECT_TRUE(bar->isVisible()) << c.name;
    EXPECT_TRUE(f->rect().contains(bar->geometry())) << c.name;
  }
  Close();
  EXPECT_GE(withBar, 3);
}

}  // namespace
namespace {

// The title and settings dialog in a font large enough that it needs more
// room than the screen has, its tabs behind scroll arrows: the pages scroll
// under the tabs, which stay in sight, and the first shown tab stands at the
// start of the bar. Before, the tabs scrolled away with the page, and the
// pages hidden at the end of the bar (those of the other use of the dialog)
// left a blank band where the first shown tabs belonged.
TEST_F(FormLayout, TheTabsOfTheSettingsDialogStayInSightWhenItScrolls) {
  UseFormFont(22);
  Start();
  const char* const titlePages[] = {"TabSheet1", "TabSheet3", "TabSheet4", "TabSheet8", "TabSheet10", "TabSheet12"};
  for (const bool settings : {true, false}) {
    SCOPED_TRACE(settings ? "settings" : "title");
    titleDialogMode = settings ? 4 : 1;
    TForm2 f;
    f.FormShow();
    auto* tabs = f.findChild<QTabWidget*>("PageControl1");
    ASSERT_NE(tabs, nullptr);
    std::vector<QWidget*> design;
    for (int i = 0; i < tabs->count(); ++i) design.push_back(tabs->widget(i));
    // As the openers do: the pages of the other use are hidden.
    for (QWidget* page : design) {
      bool title = false;
      for (const char* name : titlePages) title = title || page->objectName() == name;
      f.SetTabShown(page, title != settings && page->objectName() != "TabSheet17");
    }
    if (settings) f.ShowCommonValues();
    f.show();
    QApplication::processEvents();
    ASSERT_TRUE(tabs->usesScrollButtons()) << "the font is too small for this test";
    const QRect area = f.screen()->availableGeometry();
    EXPECT_LE(f.height(), area.height());
    // The shown tabs keep the order of the form.
    std::vector<QWidget*> shown;
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->isTabVisible(i)) shown.push_back(tabs->widget(i));
    std::vector<QWidget*> expected;
    for (QWidget* page : design)
      if (tabs->isTabVisible(tabs->indexOf(page))) expected.push_back(page);
    EXPECT_EQ(shown, expected);
    ASSERT_FALSE(shown.empty());
    QTabBar* bar = tabs->tabBar();
    for (QWidget* page : shown) {
      SCOPED_TRACE(page->objectName().toStdString());
      const int i = tabs->indexOf(page);
      tabs->setCurrentIndex(i);
      QApplication::processEvents();
      EXPECT_GE(bar->tabRect(i).left(), 0);
      EXPECT_LE(bar->tabRect(i).right(), bar->width());
      if (page == shown.front()) EXPECT_EQ(bar->tabRect(i).left(), 0) << "a blank band before the first tab";
      if (auto* scroll = page->findChild<QScrollArea*>("qt_scrolls_to_screen")) {
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QApplication::processEvents();
      }
      const QRect barAt(bar->mapTo(&f, QPoint(0, 0)), bar->size());
      EXPECT_TRUE(f.rect().contains(barAt)) << barAt.y();
    }
    EXPECT_NE(f.findChild<QScrollArea*>("qt_scrolls_to_screen"), nullptr) << "nothing scrolls";
  }
  Close();
}

}  // namespace
