// JPEG page images and the page viewer through the main window as the
// program builds it.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QScrollArea>
#include <QToolBar>
#include <QTreeWidget>
#include <filesystem>

#include "core/AppState.h"
#include "docbuild/DocumentList.h"
#include "output/JpegPageViewer.h"
#include "output/JpegPages.h"
#include "platform/DiskName.h"
#include "platform/UiConventions.h"
#include "tests/app/gui/UserFlowsFixture.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using testing_support::ScriptedDialogs;
using testing_support::WriteFile;

namespace {

class JpegPagesFlow : public UserFlows {
 protected:
  void SetUp() override {
    UserFlows::SetUp();
    std::filesystem::create_directories(Pages());
    Start();
  }
  void TearDown() override {
    PageViewerRunner() = {};
    Close();
    UserFlows::TearDown();
  }
  std::string Pages() const { return dir_.file("pages"); }
  // Runs the viewer's command; check sees the viewer once its open dialog has been answered.
  void View(const char* command, const std::function<void(TForm7&)>& check) {
    bool ran = false;
    PageViewerRunner() = [&](TForm7& viewer) {
      viewer.show();
      QApplication::processEvents();
      check(viewer);
      ran = true;
      viewer.close();
    };
    Trigger(command);
    EXPECT_TRUE(ran);
  }
  static std::vector<bool> Buttons(TForm7& v) {
    std::vector<bool> on;
    for (const char* name : {"SpeedButton1", "SpeedButton2", "SpeedButton3", "SpeedButton4"})
      on.push_back(v.findChild<QAction*>(name)->isEnabled());
    return on;  // next, previous, last, first
  }
};

}  // namespace

TEST_F(JpegPagesFlow, AQuickInstallMakesPagesAndDeletingTheDocumentRemovesThem) {
  const std::string pdbDir = dir_.file("pdb");
  fs::create_directories(pdbDir);
  ScriptedDialogs dialogs;
  App().NotForPalm = "2";
  std::string copy = "1\t0\t" + pdbDir + "\t";
  for (int n = 4; n <= 18; ++n) copy += "\t";
  copy += "1\t" + Pages() + "\t";
  App().fileCopyDir = copy;
  std::string text;
  for (int i = 1; i <= 14; ++i) text += "吾輩は猫である。その" + std::to_string(i) + "\n";
  QGuiApplication::clipboard()->setText(QString::fromStdString(text));
  Trigger("Q1");
  ASSERT_EQ(List()->topLevelItemCount(), 1);
  const std::string F = App().docNameList[0];
  const std::string folder = Pages() + "/" + JpgPageFolderName(platform::DiskFileName(F, ".txt"));
  ASSERT_TRUE(fs::is_directory(folder)) << folder;
  std::size_t pages = 0;
  for (const auto& e : fs::directory_iterator(folder)) pages += e.path().extension() == ".jpg";
  EXPECT_GE(pages, 2u);

  dialogs.ExpectMessage("", platform::IDYES);
  List()->topLevelItem(0)->setSelected(true);
  Trigger("D4");
  EXPECT_EQ(List()->topLevelItemCount(), 0);
  EXPECT_FALSE(fs::exists(folder));

  // A file of the user's in a pages folder stays, and so does the folder.
  Trigger("Q1");
  ASSERT_EQ(List()->topLevelItemCount(), 1);
  // The name carries the time of the build: it may differ from the first one.
  const std::string newest = App().docNameList.Lines().back();
  const std::string again = Pages() + "/" + JpgPageFolderName(platform::DiskFileName(newest, ".txt"));
  WriteFile(again + "/mine.txt", "mine");
  dialogs.ExpectMessage("", platform::IDYES);
  List()->topLevelItem(0)->setSelected(true);
  Trigger("D4");
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(again)) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"mine.txt"});
}

TEST_F(JpegPagesFlow, TheViewerStepsThroughTheFolderOfTheChosenPage) {
  QImage page(320, 240, QImage::Format_RGB888);
  page.fill(Qt::white);
  const std::string jpeg = *EncodeJpeg(page);
  for (int i = 1; i <= 12; ++i) WriteFile(Pages() + "/Foo" + ZeroPadNumber(i, 4) + ".jpg", jpeg);
  ScriptedDialogs dialogs;
  dialogs.ExpectOpen({Pages() + "/Foo0005.jpg"});
  View("N36", [&](TForm7& v) {
    EXPECT_EQ(v.windowTitle(), QStringLiteral("(320×240)"));
    EXPECT_EQ(v.size(), QSize(320, 240 + v.findChild<QToolBar*>("ToolBar1")->height()));
    ASSERT_EQ(v.files().size(), 12u);
    EXPECT_EQ(currentImageIndex(), 4);
    EXPECT_EQ(Buttons(v), (std::vector<bool>{true, true, true, true}));
    const QLabel* image = v.findChild<QLabel*>("Image1");
    EXPECT_EQ(image->pixmap().size(), QSize(320, 240));
    EXPECT_EQ(image->geometry(), QRect(0, v.findChild<QToolBar*>("ToolBar1")->height(), 320, 240));
    v.findChild<QAction*>("SpeedButton3")->trigger();
    EXPECT_EQ(currentImageIndex(), 11);
    EXPECT_EQ(Buttons(v), (std::vector<bool>{false, true, false, true}));
    v.findChild<QAction*>("SpeedButton1")->trigger();
    EXPECT_EQ(currentImageIndex(), 11);
    v.findChild<QAction*>("SpeedButton4")->trigger();
    EXPECT_EQ(currentImageIndex(), 0);
    EXPECT_EQ(Buttons(v), (std::vector<bool>{true, false, true, false}));
    v.findChild<QAction*>("SpeedButton2")->trigger();
    EXPECT_EQ(currentImageIndex(), 0);
  });
  EXPECT_EQ(Form7, nullptr);

  // The tool button opens it too; cancelling the open dialog closes the viewer.
  dialogs.ExpectOpen({});
  View("SpeedButton19", [&](TForm7& v) {
    EXPECT_FALSE(v.isVisible());
    EXPECT_EQ(v.result(), QDialog::Rejected);
  });
}

// Each stepping button keeps its whole hint: the short part as its tool tip,
// the rest (index name and description) as its status tip.
TEST(JpegPageViewer, SteppingButtonsCarryTheirThreePartHints) {
  GuiApp();
  TForm7 viewer;
  const std::pair<const char*, const char*> hints[] = {
      {"SpeedButton1", "次|次ｲﾝﾃﾞｯｸｽ|次の画像を表示します。"},
      {"SpeedButton2", "前|前ｲﾝﾃﾞｯｸｽ|前の画像を表示します。"},
      {"SpeedButton3", "最後|最後のｲﾝﾃﾞｯｸｽ|最後の画像を表示します。"},
      {"SpeedButton4", "最初|最初のｲﾝﾃﾞｯｸｽ|最初の画像を表示します。"},
  };
  for (const auto& [name, hint] : hints) {
    const QAction* button = viewer.findChild<QAction*>(name);
    ASSERT_NE(button, nullptr) << name;
    EXPECT_EQ(button->toolTip() + "|" + button->statusTip(), QString::fromUtf8(hint)) << name;
  }
}

TEST_F(JpegPagesFlow, FilesThatAreNoPicturesGiveAMessageAndTheButtonsFollow) {
  QImage page(8, 8, QImage::Format_RGB888);
  page.fill(Qt::white);
  WriteFile(Pages() + "/a.jpg", *EncodeJpeg(page));
  WriteFile(Pages() + "/B.jpg", "");
  WriteFile(Pages() + "/b.JPG", *EncodeJpeg(page));
  WriteFile(Pages() + "/c.txt", "text");
  App().jpgOption = "wide\thigh\t";
  ScriptedDialogs dialogs;
  // Matched without regard to case: the empty file B.jpg, which is no picture.
  dialogs.ExpectOpen({Pages() + "/B.JPG"}).ExpectMessage("B.jpg");
  View("N36", [&](TForm7& v) {
    EXPECT_EQ(v.size().width(), 320);
    ASSERT_EQ(v.files().size(), 4u);  // names differing only in case are both listed
    EXPECT_EQ(currentImageIndex(), 1);
    dialogs.ExpectMessage("c.txt");
    v.findChild<QAction*>("SpeedButton3")->trigger();
    EXPECT_EQ(currentImageIndex(), 3);
    EXPECT_EQ(Buttons(v), (std::vector<bool>{false, true, false, true}));
    EXPECT_TRUE(v.findChild<QLabel*>("Image1")->pixmap().isNull());
  });
  EXPECT_EQ(dialogs.shown().size(), 2u);
}

// A link to a picture is listed and shown as the picture; links to nothing
// or to a folder are not listed. The chosen link was missing from the list,
// so the viewer showed the folder's first picture instead, or, in a folder of
// links, nothing at all.
TEST_F(JpegPagesFlow, AChosenLinkToAPictureIsShown) {
  QImage small(8, 8, QImage::Format_RGB888), wide(40, 8, QImage::Format_RGB888);
  small.fill(Qt::white);
  wide.fill(Qt::black);
  const std::string elsewhere = dir_.file("elsewhere");
  fs::create_directories(elsewhere);
  WriteFile(Pages() + "/a.jpg", *EncodeJpeg(small));
  WriteFile(elsewhere + "/page.jpg", *EncodeJpeg(wide));
  fs::create_symlink(elsewhere + "/page.jpg", Pages() + "/b.jpg");
  fs::create_symlink(elsewhere + "/gone.jpg", Pages() + "/c.jpg");
  fs::create_directory_symlink(elsewhere, Pages() + "/d.jpg");
  ScriptedDialogs dialogs;
  dialogs.ExpectOpen({Pages() + "/b.jpg"});
  View("N36", [&](TForm7& v) {
    EXPECT_EQ(v.files(), (std::vector<std::string>{Pages() + "/a.jpg", Pages() + "/b.jpg"}));
    EXPECT_EQ(currentImageIndex(), 1);
    EXPECT_EQ(v.findChild<QLabel*>("Image1")->pixmap().size(), QSize(40, 8));
    EXPECT_EQ(Buttons(v), (std::vector<bool>{false, true, false, true}));
  });
  EXPECT_TRUE(dialogs.shown().empty());
}

// A page side that is no number (a lone sign too) keeps the default size.
TEST(JpegPageViewer, APageSideThatIsNoNumberKeepsTheDefault) {
  GuiApp();
  for (const char* option : {"wide\thigh\t", "-\t+\t", "0\t-5\t"}) {
    TForm7 viewer;
    viewer.ApplyPageSize(option);
    EXPECT_EQ(viewer.width(), 320) << option;
    EXPECT_EQ(viewer.height() - viewer.findChild<QLabel*>("Image1")->y(), 240) << option;
  }
}

// A page side beyond the largest page (typed into the settings, which store
// it as typed) is held to the largest page, as the pages themselves are:
// taken as it was, 99999 asked for a window of gigabytes.
TEST(JpegPageViewer, APageSideBeyondTheLargestPageIsHeldToIt) {
  GuiApp();
  const struct {
    const char* option;
    int width, height;
  } cases[] = {
      {"99999\t40000\t", 10000, 10000},
      {"999999\t1\t", 10000, 1},
      {"10000\t9999\t", 10000, 9999},
  };
  for (const auto& c : cases) {
    TForm7 viewer;
    viewer.ApplyPageSize(c.option);
    // The page has that size; the viewer is cut to the screen around it.
    EXPECT_EQ(viewer.findChild<QLabel*>("Image1")->size(), QSize(c.width, c.height)) << c.option;
    EXPECT_LE(viewer.width(), platform::RoomOnScreen(&viewer).width()) << c.option;
    EXPECT_EQ(ReadJpgLayout(c.option).width, c.width) << c.option;
  }
}

// A page larger than the screen (a tall page on a laptop, a page at the
// desktop's scaling) is seen through a view that scrolls, the viewer cut to
// the screen: at the page's size the viewer, which cannot be resized, ran
// past the screen's lower edge and the bottom of the page was out of reach.
// A page that fits is shown as before, without a scrolling view.
TEST(JpegPageViewer, APageLargerThanTheScreenScrollsInAViewerCutToIt) {
  GuiApp();
  TForm7 probe;
  const QRect room = platform::RoomOnScreen(&probe);
  ASSERT_FALSE(room.isEmpty());
  const struct {
    int width, height;
  } pages[] = {{320, room.height() + 100}, {room.width() + 100, 240}, {room.width() + 50, room.height() + 50}};
  for (const auto& p : pages) {
    SCOPED_TRACE(std::to_string(p.width) + "x" + std::to_string(p.height));
    TForm7 viewer;
    viewer.ApplyPageSize(std::to_string(p.width) + "\t" + std::to_string(p.height) + "\t");
    EXPECT_LE(viewer.width(), room.width());
    EXPECT_LE(viewer.height(), room.height());
    auto* page = viewer.findChild<QLabel*>("Image1");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->size(), QSize(p.width, p.height));
    // The page lies in a view that scrolls, which lies within the viewer.
    auto* view = viewer.findChild<QScrollArea*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->widget(), page);
    EXPECT_GT(view->height(), 0);
    EXPECT_LE(view->geometry().bottom(), viewer.rect().bottom());
    EXPECT_LE(view->geometry().right(), viewer.rect().right());
  }
  TForm7 fits;
  fits.ApplyPageSize("320\t240\t");
  EXPECT_EQ(fits.size(), QSize(320, 240 + fits.findChild<QLabel*>("Image1")->y()));
  EXPECT_EQ(fits.findChild<QScrollArea*>(), nullptr);
}

// A page larger than the image reader's usual store is shown, up to the
// largest size the settings allow: the reader stopped short of it, and the
// viewer said it could not read a page the program had made. The reader's
// limit is lowered here so that a page of moderate size stands for the
// largest one (10,000 pixels a side passes the usual limit).
TEST_F(JpegPagesFlow, APageBeyondTheReadersUsualStoreIsShown) {
  constexpr int kSide = 2400;  // 22 MB as the viewer holds it
  {
    QImage page(kSide, kSide, QImage::Format_RGB888);
    page.fill(Qt::white);
    WriteFile(Pages() + "/Big0001.jpg", *EncodeJpeg(page));
  }
  const int usual = QImageReader::allocationLimit();
  QImageReader::setAllocationLimit(8);
  App().jpgOption = std::to_string(kSide) + "\t" + std::to_string(kSide) + "\t";
  ScriptedDialogs dialogs;
  dialogs.ExpectOpen({Pages() + "/Big0001.jpg"});
  View("N36", [&](TForm7& v) {
    EXPECT_EQ(v.findChild<QLabel*>("Image1")->pixmap().size(), QSize(kSide, kSide));
  });
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_EQ(QImageReader::allocationLimit(), 8);  // the viewer's own read only
  QImageReader::setAllocationLimit(usual);
}
