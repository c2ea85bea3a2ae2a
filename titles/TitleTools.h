// The openers of the template, account, title update and title delete
// dialogs, and the main window's commands that call them.
#pragma once
#include <functional>
#include <string>

class QWidget;
class TMainForm;

struct TitleToolHooks {
  // The window that owns the dialogs (nullptr: none).
  std::function<QWidget*()> ownerWindow;
  // The forum-board discovery dialog: shows it and returns the number of
  // forums it handled (niftyFetchCount); above 0 means "NiftyForum1.tpl" was
  // written. Empty until the board readers provide it.
  std::function<int()> runForumDiscovery;
};

TitleToolHooks& TitleTools();

// Opens the template dialog on a template file (on-disk path).
void OpenTemplateDialog(const std::string& path);
// Opens the title update dialog in mode 1, 3 or 4 on a template file.
void OpenTitleUpdate(int mode, const std::string& path);
// Opens the title delete and reorder dialog.
void OpenTitleDelete();

// The main window's commands.
void T4Click();       // "ﾃﾝﾌﾟﾚｰﾄ(&T)...": the template dialog on "Template.tpl"
void niftyN3Click();  // the forum-board command: discovery, then "NiftyForum1.tpl"
void K5Click();       // "ﾀｲﾄﾙ更新(&K)...": mode 1
void T5Click();       // debug "ﾃﾝﾌﾟﾚｰﾄ更新(&T)...": mode 3
void N31Click();      // debug "新規ﾃﾝﾌﾟﾚｰﾄ追加(&N)...": mode 4
void D3Click();       // "ﾀｲﾄﾙ削除・順変(&D)...": title delete and reorder

// Connects T4, K5, T5, N31, D3 and niftyN3 of the main window to the commands above.
void ConnectTitleToolMenus(TMainForm& form);
