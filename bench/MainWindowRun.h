// The program's main window for the whole-run benchmarks: built as the
// program builds it (offscreen), in a fresh work folder beside a Palm Desktop
// with one user, so that every document becomes a .pdb reserved for install.
// A patrol is run as a user runs it: the menu command opens the patrol dialog
// on its page and the run button is pressed.
#pragma once
#include <QAction>
#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Wiring.h"
#include "core/AppState.h"
#include "core/MainForm.h"
#include "patrol/PatrolDialog.h"
#include "platform/DialogRunner.h"
#include "platform/Dialogs.h"
#include "tests/support/FakePalmDesktop.h"
#include "tests/support/TestSupport.h"

namespace bench_window {

// Answers every message box with OK and counts them: a whole run by hand
// shows none when nothing fails.
class CountingDialogs : public platform::Dialogs {
 public:
  int MessageBox(const std::string&, const std::string&, int) override {
    ++boxes;
    return platform::IDOK;
  }
  std::vector<std::string> OpenFiles(const platform::FileDialogRequest&) override { return {}; }
  std::string SaveFile(const platform::FileDialogRequest&) override { return {}; }
  std::string ChooseFolder(const std::string&, const std::string&) override { return {}; }
  bool InputText(const std::string&, const std::string&, std::string&) override { return false; }
  int boxes = 0;
};

inline QApplication& OffscreenApp() {
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  return *new QApplication(argc, argv);
}

class MainWindowRun {
 public:
  MainWindowRun() : palm_({{1001, "bench", "bench"}}) {
    OffscreenApp();
    platform::InstallDialogs(&dialogs);
    InstallSubsystemHooks();
    ResetApp();
    oldCwd_ = std::filesystem::current_path();
    std::filesystem::create_directories(work());
    std::filesystem::current_path(work());
    scope_ = std::make_unique<testing_support::WorkDirScope>(work());
    form_ = std::make_unique<TMainForm>(std::vector<std::string>{"folivant"});
    ConnectMainWindow(*form_);
    form_->resize(800, 600);
    form_->show();
    QApplication::processEvents();
  }
  ~MainWindowRun() {
    ModalDialogRunner() = nullptr;
    form_.reset();
    scope_.reset();
    std::filesystem::current_path(oldCwd_);
    platform::InstallDialogs(nullptr);
  }
  bool started() const { return form_->startupDone(); }
  std::string work() const { return dir_.file("work"); }
  // The Install folder of the Palm user, where the .pdb files go.
  std::string installDir() const { return App().installDir; }

  // The menu command item opens the patrol dialog; its run button is pressed.
  void PatrolByHand(const char* item) {
    ModalDialogRunner() = [](QDialog& d) {
      d.show();
      static_cast<TForm4&>(d).Button1Click();
    };
    form_->Item(item)->setEnabled(true);
    form_->Item(item)->trigger();
    ModalDialogRunner() = nullptr;
    QApplication::processEvents();
  }
  TMainForm& form() { return *form_; }

  CountingDialogs dialogs;

 private:
  testing_support::TempDir dir_;
  testing_support::FakePalmDesktop palm_;
  std::filesystem::path oldCwd_;
  std::unique_ptr<testing_support::WorkDirScope> scope_;
  std::unique_ptr<TMainForm> form_;
};

}  // namespace bench_window
