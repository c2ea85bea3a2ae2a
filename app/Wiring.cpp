#include "app/Wiring.h"

#include "core/MainForm.h"
#include "docbuild/DocCommands.h"
#include "docbuild/Hotsync.h"
#include "titles/SettingsFileCommands.h"
#include "titles/TitleMenus.h"
#include "titles/TitleTools.h"

void InstallSubsystemHooks() {
  InstallPalmDesktopHooks();
  InstallDocumentListHooks();
  InstallSettingsCommands();
  AddMainFormExtension(ConnectTitleToolMenus);
}

void ConnectMainWindow(TMainForm& form) { ConnectTitleDialogMenus(form); }
