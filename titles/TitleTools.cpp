#include "platform/DialogRunner.h"
#include "titles/TitleTools.h"

#include <QAction>
#include <QDialog>
#include <memory>

#include "core/Globals.h"
#include "core/MainForm.h"
#include "core/MainHooks.h"
#include "core/TitleKinds.h"
#include "platform/Dialogs.h"
#include "platform/FileIo.h"
#include "titles/TemplateDialog.h"
#include "titles/TitleDeleteDialog.h"
#include "titles/TitleUpdateDialog.h"

TitleToolHooks& TitleTools() {
  static TitleToolHooks hooks;
  return hooks;
}

namespace {
QWidget* Owner() { return TitleTools().ownerWindow ? TitleTools().ownerWindow() : nullptr; }
std::string WorkFile(const char* name) { return platform::JoinPath(workDir, name); }

// The patrol times are those of the checked titles and the log profiles those
// of the titles named for them: after a dialog that adds, replaces or deletes
// titles both are taken again, as after the title dialog, so that a deleted
// title's time no longer starts a patrol and a deleted profile no longer
// shapes the logs.
void TitlesChanged() {
  TakeLogProfiles();
  if (Hooks().BuildScheduleList) Hooks().BuildScheduleList();
}
}  // namespace

void OpenTemplateDialog(const std::string& path) {
  auto dialog = std::make_unique<TFormTemplate>(Owner());
  templateFileName = path;
  RunModalDialog(*dialog);
  TitlesChanged();
}

void OpenTitleUpdate(int mode, const std::string& path) {
  auto dialog = std::make_unique<TFormTitleKoshin>(Owner());
  KoshinMode = mode;
  koshinTemplateFileName = path;
  RunModalDialog(*dialog);
  TitlesChanged();
}

void OpenTitleDelete() {
  auto dialog = std::make_unique<TFormTitleDelete>(Owner());
  RunModalDialog(*dialog);
  TitlesChanged();
}

void T4Click() { OpenTemplateDialog(WorkFile("Template.tpl")); }

void niftyN3Click() {
  if (!TitleTools().runForumDiscovery) return;
  if (TitleTools().runForumDiscovery() > 0) OpenTemplateDialog(WorkFile("NiftyForum1.tpl"));
}

void K5Click() { OpenTitleUpdate(1, WorkFile("Template.tpl")); }
void T5Click() { OpenTitleUpdate(3, WorkFile("Template.tpl")); }
void N31Click() { OpenTitleUpdate(4, WorkFile("Template.tpl")); }
void D3Click() { OpenTitleDelete(); }

void ConnectTitleToolMenus(TMainForm& form) {
  TitleTools().ownerWindow = [&form] { return static_cast<QWidget*>(&form); };
  const std::pair<const char*, void (*)()> items[] = {
      {"T4", &T4Click}, {"K5", &K5Click}, {"T5", &T5Click}, {"N31", &N31Click}, {"D3", &D3Click}, {"niftyN3", &niftyN3Click}};
  for (auto [name, handler] : items)
    if (QAction* item = form.Item(name))
      QObject::connect(item, &QAction::triggered, &form, [handler = handler] { platform::RunGuarded(handler); });
}
