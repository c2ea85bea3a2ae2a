// The process entry: the single-instance guard, then the main window.
#include <QApplication>
#include <QTimer>
#include <cerrno>
#include <string>
#include <vector>

#include "app/Wiring.h"
#include "core/MainForm.h"
#include "core/MainHooks.h"
#include "core/SingleInstance.h"
#include "platform/BrowserStartup.h"
#include "platform/Codec.h"
#include "platform/DeferredStyleIcons.h"
#include "platform/Dialogs.h"
#include "platform/EndSignals.h"
#include "platform/FileIo.h"
#include "platform/FirstPaint.h"
#include "platform/Heap.h"
#include "platform/UiConventions.h"
#include "platform/UiFont.h"
#include "platform/DiskName.h"

namespace {

int WinMain(int argc, char* argv[]) {
  platform::KeepFreedMemory();
  platform::FailWritesPastFileSizeLimit();
  const int lock = AcquireSingleInstanceLock("Folivant");
  const int lockError = lock < 0 ? errno : 0;
  if (lock == kLockHeld) return 1;  // another instance runs: end at once, show nothing
  // Another instance in this work folder (the current directory), started
  // with another runtime folder: the same.
  const int folderLock = AcquireWorkFolderLock(".");
  if (folderLock == kLockHeld) return 1;

  platform::PrepareBrowserEngine();  // before the QApplication
  QApplication app(argc, argv);
  app.setApplicationName("Folivant");
  platform::InstallUiConventions(app);
  platform::DeferExtensionButtonIcons(app);
  if (lock < 0) {
    // No lock can be taken (an unwritable runtime folder, or a file of
    // another user's in its place): said, not taken for a second start.
    platform::MsgBox(SingleInstanceLockFailure("Folivant", lockError), J("エラー"), platform::MB_OK | platform::MB_ICONERROR);
    return 1;
  }
  InstallFontSubstitutes();
  platform::NameUiFontFamily(app);
  InstallSubsystemHooks();

  std::vector<std::string> args(argv, argv + argc);
  int rc = 0;
  {
    TMainForm form(args);
    ConnectMainWindow(form);
    // The session ending or a kill closes the window as its close box does,
    // so the settings of this run are stored.
    platform::CallOnEndSignals([] { EndFromOutside(); });
    platform::PaintFirstShowOnOneThread(&form);
    form.show();  // runs the whole start-up
    // For the start-up benchmark: end as soon as the window is up, without
    // the shut-down of a closing window.
    if (qEnvironmentVariableIsSet("FOLIVANT_QUIT_WHEN_SHOWN"))
      QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
    rc = app.exec();
  }
  ReleaseSingleInstanceLock(folderLock);
  ReleaseSingleInstanceLock(lock);
  return rc == 0 ? 0 : rc;
}

}  // namespace

int main(int argc, char* argv[]) { return WinMain(argc, argv); }
