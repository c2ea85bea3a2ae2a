// The process entry: the single-instance guard, then the main window.
#include <QApplication>
#include <string>
#include <vector>

#include "core/MainForm.h"
#include "core/SingleInstance.h"
#include "docbuild/DocCommands.h"
#include "docbuild/Hotsync.h"
#include "titles/SettingsFileCommands.h"
#include "titles/TitleMenus.h"
#include "titles/TitleTools.h"

namespace {

// Connects the subsystems above core to the main window's hooks.
void InstallSubsystemHooks() {
  InstallPalmDesktopHooks();
  InstallDocumentListHooks();
  InstallSettingsCommands();
  AddMainFormExtension(ConnectTitleToolMenus);
}

int WinMain(int argc, char* argv[]) {
  const int lock = AcquireSingleInstanceLock("Folivant");
  if (lock < 0) return 1;  // another instance runs: end at once, show nothing

  QApplication app(argc, argv);
  app.setApplicationName("Folivant");
  InstallFontSubstitutes();
  InstallSubsystemHooks();

  std::vector<std::string> args(argv, argv + argc);
  int rc = 0;
  {
    TMainForm form(args);
    ConnectTitleDialogMenus(form);
    form.show();
    rc = app.exec();
  }
  ReleaseSingleInstanceLock(lock);
  return rc == 0 ? 0 : rc;
}

}  // namespace

int main(int argc, char* argv[]) { return WinMain(argc, argv); }
