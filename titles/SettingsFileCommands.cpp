#include "titles/SettingsFileCommands.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <sys/stat.h>

#include <algorithm>

#include "core/AppState.h"
#include "core/Helpers.h"
#include "core/MainForm.h"
#include "core/MainHooks.h"
#include "core/Settings.h"
#include "core/StartUp.h"
#include "core/ViewHooks.h"
#include "docbuild/DocCommands.h"
#include "docbuild/DocumentViewer.h"
#include "docbuild/Hotsync.h"
#include "docbuild/PalmUserDialog.h"
#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "platform/FileIo.h"
#include "platform/DialogRunner.h"
#include "titles/TitleDialogOpeners.h"
#include "titles/StartupOptionsDialog.h"
#include "titles/TitleDialog.h"
#include "titles/AccountsDialog.h"
#include "titles/PreFormatViewer.h"

namespace {
std::string Item(const std::string& text, int n) { return FindAnsiStrItem(text + "\n", '\t', n); }

QString FileNameOf(const std::string& path) { return QFileInfo(QString::fromStdString(path)).fileName(); }
}  // namespace

SettingsCommandHooks& SettingsHooks() {
  static SettingsCommandHooks hooks;
  return hooks;
}

// ---- another settings file ----

std::string ProgramTitleFor(const std::string& settingsPath) {
  QList<uint> chars = FileNameOf(settingsPath).toUcs4();
  chars.resize(chars.size() > 4 ? chars.size() - 4 : 0);
  return platform::QToSjis(QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.data()), chars.size()));
}

std::string SettingsCaption() {
  const AppState& a = App();
  return a.NotForPalm == "0" ? a.programTitle + " - " + a.lastUserNameL : a.programTitle;
}

namespace {
// A settings file may come from another setup: its device mode and Palm user
// are fitted to the Palm Desktop found at start-up, as the start-up fits them,
// so that the caption, the document list and the install folder name one user.
void FitPalmSettings() {
  AppState& a = App();
  if (a.NotForPalm == "0") {
    const std::size_t rows =
        std::min({a.palmUserNameList.Count(), a.palmUserDirList.Count(), a.palmUserIdList.Count()});
    if (a.palmDesktopDir.empty() || rows == 0) {
      a.NotForPalm = "1";  // no Palm Desktop (or no user) to install for
    } else {
      std::size_t row = rows, current = 0;
      for (std::size_t i = 0; i < rows; ++i) {
        if (row == rows && a.palmUserNameList[i] == a.lastUserNameL) row = i;
        if (a.palmUserDirList[i] == a.currentUserDir) current = i;
      }
      // A user this Palm Desktop does not know: the current user stays.
      SelectPalmUser(static_cast<int>(row < rows ? row : current));
    }
  }
  if (a.NotForPalm != "0") {
    a.currentUserDir = "USER";
    mkdir(platform::JoinPath(workDir, "USER").c_str(), 0755);
  }
}
}  // namespace

bool ChooseAnotherSettingsFile(const std::function<void()>& clearView) {
  AppState& a = App();
  // A failed write keeps the user on this file (told by the write), unless
  // the file is one that is never written: unreadable, or made read-only.
  if (!SaveSettings() && !a.settingsFileUnreadable && !platform::IsReadOnlyFile(a.settingsFilePath)) return false;

  platform::FileDialogRequest r;
  r.title = J("設定ﾌｧｲﾙ読み込み");
  r.filter = J("INIﾌｧｲﾙ(*.ini)|*.ini");
  r.initialDir = workDir;
  r.fileName = FileNameOf(a.settingsFilePath).toStdString();
  const std::vector<std::string> chosen = platform::CurrentDialogs().OpenFiles(r);
  if (chosen.empty() || chosen.front().empty()) return false;

  if (clearView) clearView();
  a.settingsFilePath = chosen.front();
  LoadSettings();
  FitPalmSettings();
  a.programTitle = ProgramTitleFor(a.settingsFilePath);
  SetMainWindowCaption(SettingsCaption());
  return true;
}

// ---- mixi ----

MixiAccount MixiAccountFromSettings() {
  const std::string& s = App().mixiIdPassWord;
  return {Item(s, 1), ScramblePassword(true, Item(s, 2))};
}

// ---- handlers ----

void I3Click(TMainForm& form) {
  const std::string mode = App().NotForPalm, user = App().currentUserDir;
  const bool chosen = ChooseAnotherSettingsFile([&form] {
    if (DocCommands* commands = MainDocCommands()) {
      commands->viewer().ClearView();
    } else {
      SetEditorText("");
      form.TreeView1()->clear();
    }
  });
  if (!chosen) return;
  // The menus and the list's mark column follow the device mode, the
  // document list the user.
  if (App().NotForPalm != mode) {
    form.ApplyDeviceMode();
    if (DocCommands* commands = MainDocCommands()) commands->FormResize();
  }
  if ((App().NotForPalm != mode || App().currentUserDir != user) && Hooks().RebuildDocList)
    Hooks().RebuildDocList();
  // The rule lines follow the file's rule characters and length, the index
  // panel and the transfer commands its options.
  if (Hooks().BuildRuleLines) Hooks().BuildRuleLines();
  form.ShowIndexPanel(App().QuarnIndexCheck == "1");
  form.ApplyPocketPcOption();
  form.ApplyIpodPdfOptions();
  // The timed patrols are those of the file now in use, as at start-up: its
  // titles' times, and the timer on when its schedule is.
  if (Hooks().BuildScheduleList) Hooks().BuildScheduleList();
  if (ScheduleModeSet(App().KidouOption)) form.Timer3()->start();
  else form.Timer3()->stop();
}

void S5Click(TMainForm& form) {
  TForm6 dialog(&form);
  dialog.move(form.x() + 20, form.y() + 20);
  RunModalDialog(dialog);
  if (Hooks().RebuildDocList) Hooks().RebuildDocList();
}

void S3Click(TMainForm& form) {
  if (QAction* item = form.Item("QuarnIndexI1")) item->setChecked(App().QuarnIndexCheck == "1");
}

void mixiM2Click(TMainForm& form) {
  if (SettingsHooks().showMixiRegistration) SettingsHooks().showMixiRegistration(&form, MixiAccountFromSettings());
}

namespace {
void OpenAccountDialog(TMainForm& form, bool mailTab) {
  TForm5 dialog(&form);
  dialog.setWindowTitle(mailTab ? QStringLiteral("設定 - メール受信") : QStringLiteral("設定 - Proxy設定"));
  dialog.ShowOnlyTab(mailTab);
  RunModalDialog(dialog);
}
}  // namespace

void J1Click(TMainForm& form) { OpenAccountDialog(form, true); }
void ProxyP1Click(TMainForm& form) { OpenAccountDialog(form, false); }

void ConnectSettingsCommands(TMainForm& form) {
  auto bind = [&form](const char* name, void (*handler)(TMainForm&)) {
    if (QAction* item = form.Item(name))
      QObject::connect(item, &QAction::triggered, &form,
                       [&form, handler] { platform::RunGuarded([&form, handler] { handler(form); }); });
  };
  bind("I4", &I3Click);
  bind("S5", &S5Click);
  bind("mixiM2", &mixiM2Click);
  bind("J1", &J1Click);
  bind("ProxyP1", &ProxyP1Click);
  if (auto* menu = form.findChild<QMenu*>("S3"))
    QObject::connect(menu, &QMenu::aboutToShow, &form, [&form] { platform::RunGuarded([&form] { S3Click(form); }); });
}

void InstallSettingsCommands() {
  AddMainFormExtension(&ConnectSettingsCommands);
  Hooks().ShowOptionSet = &ShowStartupOptionDialog;
  TitleDialogHooks().openPreFormatViewer = [](TForm2& dialog) { OpenPreFormatViewer(dialog); };
}
