// The one QApplication of a gui test binary, made on first use and kept to the
// end of the process (it is not destroyed at exit: Qt objects made during the
// tests, such as input devices, must not outlive it).
#pragma once
#include <QApplication>

#include "platform/BrowserStartup.h"
#include "platform/UiConventions.h"

inline QApplication& GuiApp() {
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
  platform::PrepareBrowserEngine();  // as the program does before its QApplication
  static int argc = 1;
  static char name[] = "test";
  static char* argv[] = {name, nullptr};
  auto* app = new QApplication(argc, argv);
  platform::InstallUiConventions(*app);  // as the program does at start-up
  return *app;
}
