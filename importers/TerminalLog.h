// NIFTY-Serve terminal logs (AirCraft, EmNifty, NifTerm, MopTerm) and clipping
// logs: a log is cut into connections; the mails read on screen become one
// document each (quick install) and the forum part of each connection one
// threaded message log. The commands of the File menu and the file patrol
// come in through ImportTerminalLogs.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TMainForm;

// The markers of the terminal program in use; a command's setup routine sets
// them (the mail subject and prompt markers are mailStartMarker and
// mailEndMarker of importers/MailParser.h).
extern std::string niftyLoginMarker;      // a line that starts a connection
extern std::string niftyLogInLine;        // the host's log-in banner
extern std::string niftyMailReadCommand;  // the prompt line of the mail read command
// The folder (on-disk, ending in "/") of the last file chosen in the open dialog.
extern std::string lastTerminalFolder;

// Kinds: 1 mails, 2 forum logs, 3 mails and forum logs, 4 clipping log.
// An empty path opens the open dialog (several files); a given path (on-disk)
// is imported alone, without status text, caption or folder. title heads each
// forum log (empty: the file name up to its first "."). Returns the result of
// the last file handled. A given clipping log that is there but cannot be read
// throws platform::AppError naming it.
bool ImportTerminalLogs(int kind, const std::string& path, const std::string& title);

// Imports one log file; false only when it cannot be read.
bool ImportNiftyLog(int kind, const std::string& path, const std::string& title, int& mails, int& forumLogs);

// Connections of a log as line ranges [first, second). Without both markers,
// or without a login line, the whole log is one connection.
std::vector<std::pair<std::size_t, std::size_t>> SplitConnections(const std::vector<std::string>& lines);

// The setup routines of the terminal programs.
void SetupAirCraftLog();
void SetupEmNiftyLog();
void SetupNifTermLog();
void SetupMopTermLog();
void SetupClippingLog();

// The terminal commands, by handler name: the menu's "M2", "M3", "N16" and
// the ones no menu offers ("F1" to "F4", "R1", "R2", "R3", "R5", "M5",
// "CLIP1"). False for an unknown name.
bool RunTerminalCommand(std::string_view handler);
void M2Click();
void M3Click();
void N16Click();

// Connects the File menu's terminal and CMN commands.
void ConnectLogImportMenus(TMainForm& form);
