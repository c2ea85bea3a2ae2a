#include "app/Wiring.h"

#include <QAction>
#include <QApplication>

#include "boards/FolomyTemplate.h"
#include "boards/MixiCommunityDialog.h"
#include "boards/NiftyForumDialog.h"
#include "core/AppState.h"
#include "core/MainForm.h"
#include "core/Globals.h"
#include "core/MainHooks.h"
#include "core/Status.h"
#include "docbuild/DocCommands.h"
#include "docbuild/Hotsync.h"
#include "importers/TerminalLog.h"
#include "importers/CmnLog.h"
#include "importers/DroppedFiles.h"
#include "importers/MailerCommands.h"
#include "output/JpegPageViewer.h"
#include "output/OutputWriters.h"
#include "output/PocketPcTransfer.h"
#include "patrol/BrowserFetchDialog.h"
#include "patrol/FormatStage.h"
#include "patrol/PageCheck.h"
#include "patrol/PatrolDialog.h"
#include "patrol/PatrolState.h"
#include "patrol/Pop3Reception.h"
#include "platform/Connection.h"
#include "patrol/WebPatrol.h"
#include "patrol/WebFetch.h"
#include "platform/Dialogs.h"
#include "platform/FileIo.h"
#include "platform/BrowserPage.h"
#include "patrol/Schedule.h"
#include "titles/AccountsDialog.h"
#include "titles/SettingsFileCommands.h"
#include "titles/TitleDeleteDialog.h"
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
  SetFetchByBrowserHook([](WebFetcher& owner, const std::string& url, const std::string& returnUrl,
                           const std::string& outFileName, const std::string& loginId,
                           const std::string& loginPassword) {
    // The browser's cookies stay in the data folder's "BrowserData".
    platform::SetBrowserStorageFolder(platform::JoinPath(workDir, "BrowserData"));
    return FetchByBrowser(owner, url, returnUrl, outFileName, loginId, loginPassword);
  });
  SettingsHooks().showMixiRegistration = &ShowMixiRegistration;
  AddMainFormExtension(ConnectFolomyTemplateCommand);
  AddMainFormExtension(ConnectTitleToolMenus);
  TitleTools().runForumDiscovery = [] {
    return RunForumDiscovery(TitleTools().ownerWindow ? TitleTools().ownerWindow() : nullptr);
  };
  InstallOutputWriters();
  AddMainFormExtension(ConnectJpegPageViewer);
  AddMainFormExtension(ConnectPocketPcTransfer);
  AddMainFormExtension(ConnectLogImportMenus);
  AddMainFormExtension([](TMainForm& form) {
    if (QAction* item = form.Item("WebPageCheckW1"))
      QObject::connect(item, &QAction::triggered, &form, [] { platform::RunGuarded(WebPageCheckW1Click); });
  });
  PatrolStages& stages = Stages();
  stages.ConnectIfNeeded = &platform::ConnectIfNeeded;
  stages.HangUpRasConnection = &platform::HangUpRasConnection;
  platform::DialUpErrorLog() = &WriteErrLog;
  stages.PatrolWeb = &PatrolWeb;
  stages.ReceivePop3Mail = [](PatrolState&, bool offline) { return ReceivePop3Mail(offline); };
  stages.ImportReceivedMail = [](PatrolState&) { return ImportReceivedMail(); };
  stages.FormatWebPages = &FormatWebPages;
  stages.ImportTerminalLogs = &ImportTerminalLogs;
  stages.ImportCmnLogs = &ImportCmnLogs;
  Hooks().BuildScheduleList = &BuildScheduleList;
  Hooks().HoldSchedule = &ScheduleHeldFromNow;
  Hooks().RunAutomaticPatrol = &RunAutomaticPatrol;
  Hooks().Timer3Timer = &Timer3Timer;
  AddMainFormExtension(ConnectPatrolLaunchers);
  InstallPatrolDialog();
  AddMainFormExtension(ConnectMailerCommands);
  InstallDropHook();
}

void ConnectMainWindow(TMainForm& form) { ConnectTitleDialogMenus(form); }

void EndFromOutside() {
  // The session is ending or the program is being killed: nobody may be
  // there to answer a message of the close (a settings file that cannot be
  // written), and a message left waiting would hold the program until it is
  // killed outright.
  App().closeUnattended = true;
  // Only a dialog on top, with no question or other dialog over it, is closed.
  QWidget* top = QApplication::activeModalWidget();
  if (Form5 && top == Form5) Form5->close();
  if (FormTitleDelete && top == FormTitleDelete) FormTitleDelete->close();
  if (Form4 && top == Form4 && !Form4->Running()) Form4->close();
  // A patrol going on is cancelled as by its キャンセル, whatever is on top:
  // the close waits for the run, and a run of slow pages could outlast the
  // session's patience and be killed outright with the settings unsaved.
  // What was finished is kept, as after a cancel by hand.
  if (Form4 && Form4->Running()) Form4->Button6Click();
  RequestMainClose();
}
