// The mailer commands of the main window's "ﾒｰﾙ(&M)" menu, which import the
// mailbox files of other mailers, and the automatic search "自動検索(&K)",
// which looks for words in the files of "accessList.txt".
#pragma once
#include <string>
#include <vector>

#include "core/SettingsFields.h"

class TMainForm;

// One mailer command: what it hands to ImportMailFiles and which settings it
// keeps. Texts are CP932.
struct MailerCommand {
  const char* handler;   // design name of the handler
  const char* action;    // designer name of the menu item
  std::string startMarker, endMarker;
  int mailerKind;
  std::string SettingsFields::*folderKey;
  std::string SettingsFields::*dateKey;
  std::string mailer;       // name stored in Mailer and shown in the dialog title
  std::string filter;       // the open dialog's filter
};

// The eight commands in menu order, M8 made from the MyMailer items of now.
std::vector<MailerCommand> MailerCommandTable();

// Sets the markers, the open dialog and the since-date, imports, and when a
// file was read writes the HTML list page again and stores the date key, the
// folder key and Mailer. True when a file was read.
bool RunMailerCommand(const MailerCommand& command);

void OutlookExpress51Click();
void OutlookExpress5eml1Click();
void NetscapeS1Click();
void BeckyB1Click();
void EudraProU1Click();
void DatulaD1Click();
void M8Click();
void NotesT1Click();

// Reads one ".dbx" for the automatic search into "FindUrl.txt"; false (after
// its message) when it cannot be read.
bool SearchDbxForUrls(const std::string& path);
// The automatic search: every file of "accessList.txt" is searched for the
// words of "keyword.txt"; the matching lines go into the editor and into
// "maildataList.txt".
void Find1Click();

// Connects the commands to the main window's menu items.
void ConnectMailerCommands(TMainForm& form);
