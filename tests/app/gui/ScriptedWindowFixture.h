// The program started as a fresh process starts it, in an empty work folder
// without Palm Desktop, every modal dialog run by a script the test queues.
#pragma once
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Wiring.h"
#include "core/AppState.h"
#include "core/Globals.h"
#include "core/MainForm.h"
#include "tests/support/FakePalmDesktop.h"
#include "tests/support/GuiApp.h"
#include "tests/support/TestSupport.h"
#include "platform/DialogRunner.h"
#include "titles/TitleDialog.h"
#include "titles/TitleDialogOpeners.h"

class ScriptedWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GuiApp();
    InstallSubsystemHooks();
    oldCwd_ = std::filesystem::current_path();
    std::filesystem::current_path(tmp_.path());
    oldWorkDir_ = workDir;
    oldDebug_ = debugMode;
    workDir = tmp_.path();
    TitleDialogHooks().runModal = [this](TForm2& f) { Run(f); };
    ModalDialogRunner() = [this](QDialog& d) { Run(d); };
  }
  void TearDown() override {
    form_.reset();
    TitleDialogHooks().runModal = nullptr;
    ModalDialogRunner() = nullptr;
    std::filesystem::current_path(oldCwd_);
    workDir = oldWorkDir_;
    debugMode = oldDebug_;
    EXPECT_TRUE(scripts_.empty()) << scripts_.size() << " dialog scripts left";
  }

  // The next modal dialog runs script, which must close it.
  void Next(std::function<void(QDialog&)> script) { scripts_.push_back(std::move(script)); }
  void Run(QDialog& d) {
    ++shown_;
    ASSERT_FALSE(scripts_.empty()) << "unexpected dialog " << d.metaObject()->className();
    auto script = std::move(scripts_.front());
    scripts_.erase(scripts_.begin());
    d.show();
    script(d);
    EXPECT_FALSE(d.isVisible()) << d.metaObject()->className() << " left open";
  }

  // Starts the program in the work folder as a fresh process would.
  TMainForm& Start(std::vector<std::string> args = {"folivant"}) {
    form_.reset();
    ResetApp();
    form_ = std::make_unique<TMainForm>(std::move(args));
    ConnectMainWindow(*form_);
    form_->show();
    return *form_;
  }
  // The user closes the window.
  void Close() {
    form_->close();
    form_.reset();
  }
  void Trigger(const char* item) {
    QAction* a = form_->Item(item);
    ASSERT_NE(a, nullptr) << item;
    a->trigger();
  }
  std::string Ini(const char* name = "Folivant.ini") const { return tmp_.file(name); }

  testing_support::FakePalmDesktop noPalm_{{}, false};  // a registry of its own, no Palm Desktop
  testing_support::TempDir tmp_;
  std::filesystem::path oldCwd_;
  std::string oldWorkDir_;
  bool oldDebug_ = false;
  std::unique_ptr<TMainForm> form_;
  std::vector<std::function<void(QDialog&)>> scripts_;
  int shown_ = 0;
};
