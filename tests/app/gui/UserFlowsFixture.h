// The main window built as the program builds it, in a fresh work folder,
// for tests that drive it through its menu commands with scripted dialogs.
#pragma once
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QDialog>
#include <QPushButton>
#include <QTreeWidget>
#include <filesystem>
#include <memory>

#include "app/Wiring.h"
#include "core/AppState.h"
#include "core/MainForm.h"
#include "docbuild/FileCommands.h"
#include "docbuild/InstallPipeline.h"
#include "platform/DialogRunner.h"
#include "platform/Registry.h"
#include "tests/support/GuiApp.h"
#include "tests/support/TestSupport.h"
#include "titles/TitleDialogOpeners.h"

class UserFlows : public ::testing::Test {
 protected:
  void SetUp() override {
    GuiApp();
    InstallSubsystemHooks();
    ResetApp();
    oldCwd_ = std::filesystem::current_path();
    std::filesystem::create_directories(Work());
    std::filesystem::create_directories(registry_.path());
    std::filesystem::current_path(Work());
    scope_ = std::make_unique<testing_support::WorkDirScope>(Work());
    platform::SetRegistryRoot(registry_.path());
    QGuiApplication::clipboard()->clear();
    FileHooks().Wait = [](double) {};
  }
  void TearDown() override {
    form_.reset();
    SetInstallDialogRunner({});
    ModalDialogRunner() = nullptr;
    TitleDialogHooks() = Form2Hooks{};
    scope_.reset();
    std::filesystem::current_path(oldCwd_);
  }
  std::string Work() const { return dir_.file("work"); }
  std::string WorkFile(const std::string& rel) const { return Work() + "/" + rel; }

  void Start() {
    form_ = std::make_unique<TMainForm>(std::vector<std::string>{"folivant"});
    ConnectMainWindow(*form_);
    form_->resize(800, 600);
    form_->show();
    QApplication::processEvents();
    ASSERT_TRUE(form_->startupDone());
  }
  // The copy-folder mode with a .pdb folder of its own, as a user without a
  // Palm picks in the settings; the folder's path.
  std::string UsePdbCopyFolder() {
    const std::string pdbDir = dir_.file("pdb");
    std::filesystem::create_directories(pdbDir);
    App().NotForPalm = "2";
    App().fileCopyDir = "1\t0\t" + pdbDir + "\t\t0\t\t";
    return pdbDir;
  }
  void Close() {
    form_->close();
    QApplication::processEvents();
    form_.reset();
  }
  QTreeWidget* List() const { return form_->ListView1(); }
  QPlainTextEdit* Editor() const { return form_->RichEdit1(); }
  // What the editor shows once control has returned to the event loop.
  QString ShownText() const {
    QApplication::processEvents();
    return Editor()->toPlainText();
  }
  // The user replaces the editor's text by typing (pasting) into it.
  void TypeIntoEditor(const QString& text) {
    QApplication::processEvents();
    Editor()->selectAll();
    Editor()->insertPlainText(text);
  }
  void Trigger(const char* name) {
    QAction* item = form_->Item(name);
    ASSERT_NE(item, nullptr) << name;
    item->setEnabled(true);
    item->trigger();
  }
  // A patrol as a user starts one by hand: the menu command item opens the
  // patrol dialog on its page and the run button "実行(&E)" is pressed.
  void PatrolByHand(const char* item) {
    ModalDialogRunner() = [](QDialog& dialog) {
      dialog.show();
      dialog.findChild<QPushButton*>("Button1")->click();
    };
    Trigger(item);
    ModalDialogRunner() = nullptr;
  }
  void SelectRow(int row) {
    List()->clearSelection();
    QTreeWidgetItem* item = List()->topLevelItem(row);
    List()->setCurrentItem(item);
    item->setSelected(true);
    emit List()->itemClicked(item, 2);
    QApplication::processEvents();
  }

  testing_support::TempDir dir_;
  testing_support::TempDir registry_;
  std::filesystem::path oldCwd_;
  std::unique_ptr<testing_support::WorkDirScope> scope_;
  std::unique_ptr<TMainForm> form_;
};
