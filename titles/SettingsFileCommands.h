// The main window's small settings commands: another settings file, the Palm
// user dialog, the mixi registration dialog, the check mark of the index
// panel, and the accounts and proxy dialog on one tab. (The Palm device
// command belongs to the document builder's commands.)
#pragma once
#include <functional>
#include <string>

class QWidget;
class TMainForm;

// ---- another settings file (I3Click) ----

// programTitle for a settings file: its name without folder, less its last
// four characters (CP932).
std::string ProgramTitleFor(const std::string& settingsPath);
// The main window's caption after a switch: programTitle + " - " + the Palm
// user in Palm mode (NotForPalm "0"), else programTitle alone.
std::string SettingsCaption();

// Writes the current settings, asks for another settings file and reads it
// over the current values; clearView empties the text view and index tree.
// The file's device mode and Palm user are fitted to the Palm Desktop found
// at start-up: Palm mode needs it, and the user the file names becomes the
// current user when Palm Desktop knows it (else the current user stays).
// Returns true when another file was read. When the current settings could
// not be written (and the file in use was readable), nothing else happens,
// so that unsaved values are not lost.
bool ChooseAnotherSettingsFile(const std::function<void()>& clearView);

// ---- mixi registration (mixiM2Click) ----
struct MixiAccount {
  std::string id, password;  // item 1, item 2 unscrambled (CP932)
};
MixiAccount MixiAccountFromSettings();

// The dialog that belongs to the board readers. It does nothing while empty.
struct SettingsCommandHooks {
  // TForm9 with its Edit3 and Edit4 from the account, modal.
  std::function<void(QWidget* owner, const MixiAccount& account)> showMixiRegistration;
};
SettingsCommandHooks& SettingsHooks();

// ---- the main window's handlers ----
void I3Click(TMainForm& form);
void S5Click(TMainForm& form);
void S3Click(TMainForm& form);
void mixiM2Click(TMainForm& form);
void J1Click(TMainForm& form);
void ProxyP1Click(TMainForm& form);

// Binds the handlers above to the main window's menu items.
void ConnectSettingsCommands(TMainForm& form);

// Installs the main window's extension for these commands, the start-up
// option dialog (ShowOptionSet) and the title dialog's pre-format viewer.
// Called once at program start.
void InstallSettingsCommands();
