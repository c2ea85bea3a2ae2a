// PDF output as a user gets it: switched on in the common settings, a quick
// install of a Japanese text with headings writes "<name>.pdf" beside the
// other outputs, one section per heading.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <filesystem>
#include <memory>

#include "app/Wiring.h"
#include "core/AppState.h"
#include "core/Globals.h"
#include "core/Helpers.h"
#include "core/MainForm.h"
#include "docbuild/FileCommands.h"
#include "platform/Codec.h"
#include "platform/DiskName.h"
#include "platform/Registry.h"
#include "tests/output/PdfTestUtil.h"
#include "tests/support/GuiApp.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSupport.h"
#include "titles/TitleDialog.h"
#include "titles/TitleDialogOpeners.h"

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::ScriptedDialogs;
using testing_support::TempDir;

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

const char kText[] =
    "章立ての本\n"
    "■第一章　はじめに\n"
    "吾輩は猫である。名前はまだ無い。\n"
    "■第二章　つづき\n"
    "どこで生れたかとんと見当がつかぬ。\n";

class PdfOutputFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    GuiApp();
    InstallSubsystemHooks();
    ResetApp();
    oldCwd_ = fs::current_path();
    fs::create_directories(Work());
    fs::create_directories(registry_.path());
    fs::current_path(Work());
    scope_ = std::make_unique<testing_support::WorkDirScope>(Work());
    platform::SetRegistryRoot(registry_.path());
    QGuiApplication::clipboard()->clear();
    FileHooks().Wait = [](double) {};
  }
  void TearDown() override {
    form_.reset();
    TitleDialogHooks() = Form2Hooks{};
    scope_.reset();
    fs::current_path(oldCwd_);
  }
  std::string Work() const { return dir_.file("work"); }
  void Trigger(const char* name) {
    QAction* item = form_->Item(name);
    ASSERT_NE(item, nullptr) << name;
    item->setEnabled(true);
    item->trigger();
  }

  TempDir dir_;
  TempDir registry_;
  fs::path oldCwd_;
  std::unique_ptr<testing_support::WorkDirScope> scope_;
  std::unique_ptr<TMainForm> form_;
};

}  // namespace

TEST_F(PdfOutputFlow, QuickInstallWithHeadingsWritesAMergedPdf) {
  const std::string pdfDir = dir_.file("pdf");
  fs::create_directories(pdfDir);
  ScriptedDialogs dialogs;
  form_ = std::make_unique<TMainForm>(std::vector<std::string>{"folivant"});
  ConnectMainWindow(*form_);
  form_->show();
  QApplication::processEvents();
  ASSERT_TRUE(form_->startupDone());

  // PDF output on, into its folder, on the common settings' file page.
  TitleDialogHooks().runModal = [&](TForm2& f) {
    f.show();
    f.findChild<QCheckBox*>("CheckBox88")->click();
    f.findChild<QLineEdit*>("Edit79")->setText(QString::fromStdString(pdfDir));
    f.findChild<QPushButton*>("Button4")->click();
  };
  Trigger("File2");
  ASSERT_EQ(FindAnsiStrItem(App().fileCopyDir, '\t', 23), "1");

  // A title that a quick install picks by the text's first line and that
  // indexes the "■" headings.
  TitleDialogHooks().runModal = [](TForm2& f) {
    f.show();
    f.findChild<QLineEdit*>("Edit1")->setText(U("章立て"));
    f.findChild<QLineEdit*>("Edit6")->setText(U("章立ての本"));
    f.findChild<QLineEdit*>("Edit7")->setText("1");
    f.findChild<QRadioButton*>("RadioGroup2_0")->click();
    f.findChild<QLineEdit*>("Edit5")->setText(U("■"));
    f.findChild<QPushButton*>("Button1")->click();
    f.findChild<QPushButton*>("Button4")->click();
  };
  Trigger("S4");

  QGuiApplication::clipboard()->setText(U(kText));
  Trigger("Q1");
  ASSERT_FALSE(App().docNameList.Empty());
  const std::string F = App().docNameList[App().docNameList.Count() - 1];
  const std::string stored = ReadFile(Work() + "/USER/" + platform::DiskFileName(F, ".txt"));
  // The title's entry and one per heading: three sections of one page each.
  ASSERT_EQ(stored.rfind("#!Quarn index 3\r\n", 0), 0u) << platform::SjisToUtf8(stored);

  const std::string pdf = pdfDir + "/" + platform::DiskFileName(F, ".pdf");
  ASSERT_TRUE(fs::exists(pdf)) << pdf;
  EXPECT_EQ(pdf_check::QpdfCheck(pdf), 0);
  EXPECT_EQ(pdf_check::PageCount(pdf), 3);
  const std::string text = pdf_check::PdfText(pdf);
  // pdftotext reads the full-width blank as a blank, which PdfText drops.
  const std::size_t one = text.find("■第一章はじめに"), two = text.find("■第二章つづき");
  ASSERT_NE(one, std::string::npos) << text;
  ASSERT_NE(two, std::string::npos) << text;
  EXPECT_LT(one, two);
  EXPECT_NE(text.find("吾輩は猫である。名前はまだ無い。"), std::string::npos);
  EXPECT_EQ(text.find("#!Quarn"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(Work() + "/TEMP")) << "work files left";
  form_->close();
  QApplication::processEvents();
}
