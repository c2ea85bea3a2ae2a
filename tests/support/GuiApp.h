// The one QApplication of a gui test binary, made on first use and kept to the
// end of the process (it is not destroyed at exit: Qt objects made during the
// tests, such as input devices, must not outlive it).
#pragma once
#include <QApplication>

inline QApplication& GuiApp() {
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
  static int argc = 1;
  static char name[] = "test";
  static char* argv[] = {name, nullptr};
  return *new QApplication(argc, argv);
}
