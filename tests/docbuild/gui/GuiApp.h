// One QApplication for the offscreen dialog tests.
#pragma once
#include <QApplication>

inline QApplication& GuiApp() {
  static int argc = 1;
  static char name[] = "test";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return app;
}
