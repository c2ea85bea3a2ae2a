#include <QApplication>
#include <QMainWindow>
#include <QStatusBar>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  app.setApplicationName("Folivant");
  QMainWindow w;
  w.setWindowTitle("Folivant");
  w.statusBar();
  w.show();
  return app.exec();
}
