// The start-up benchmark's second peer: the program's main window form alone
// (resources/MainForm.ui with the editor's default font), built and shown
// without any of the program's own start-up, ending as soon as it is shown.
// What the program pays beyond it is its own start-up.
#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QMainWindow>
#include <QTimer>

#include "platform/UiFont.h"
#include "ui_MainForm.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  // The editor's default font as the program maps it (core/MainForm.cpp).
  QFont::insertSubstitution(QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"));
  // The windows' font named as the program names it.
  platform::NameUiFontFamily(app);
  QMainWindow window;
  Ui::TMainForm ui;
  ui.setupUi(&window);
  ui.Memo1->hide();
  window.show();
  // Asked for as the installed font the name maps to, as the program does.
  QString family = QStringLiteral("ＭＳ ゴシック");
  const QString mapped = QFont::substitute(family);
  for (const QString& installed : QFontDatabase::families())
    if (installed.compare(mapped, Qt::CaseInsensitive) == 0) family = installed;
  QFont font(family);
  font.setPointSize(10);
  ui.RichEdit1->setFont(font);
  ui.TreeView1->setFont(font);
  QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
  return app.exec();
}
