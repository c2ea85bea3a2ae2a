#include "app/Wiring.h"

#include "boards/FolomyTemplate.h"
#include "boards/MixiCommunityDialog.h"
#include "core/MainForm.h"
#include "docbuild/DocCommands.h"
#include "docbuild/Hotsync.h"
#include "importers/TerminalLog.h"
#include "output/JpegPageViewer.h"
#include "output/OutputWriters.h"
#include "output/PocketPcTransfer.h"
#include "titles/SettingsFileCommands.h"
#include "titles/TitleMenus.h"
#include "titles/TitleTools.h"

void InstallSubsystemHooks() {
  // Once per process: the extensions would otherwise connect every command again.
  static bool installed = false;
  if (installed) return;
  installed = true;
  InstallPalmDesktopHooks();
  InstallDocumentListHooks();
  InstallSettingsCommands();
  SettingsHooks().showMixiRegistration = &ShowMixiRegistration;
  AddMainFormExtension(ConnectFolomyTemplateCommand);
  AddMainFormExtension(ConnectTitleToolMenus);
  InstallOutputWriters();
  AddMainFormExtension(ConnectJpegPageViewer);
  AddMainFormExtension(ConnectPocketPcTransfer);
  AddMainFormExtension(ConnectLogImportMenus);
}

void ConnectMainWindow(TMainForm& form) { ConnectTitleDialogMenus(form); }
