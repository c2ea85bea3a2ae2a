// The openers of the settings and title dialog, called by the main window's
// menu handlers and the document list, and the calls the dialog makes into
// the main window (installed by the main window; an empty hook does nothing).
#pragma once
#include <functional>
#include <string>

#include "core/Settings.h"

class TForm2;
class QWidget;

struct Form2Hooks {
  // The window that owns the dialog (nullptr: none).
  std::function<QWidget*()> ownerWindow;
  // Shows the dialog modally and returns when it has closed. Empty: exec().
  // Tests install a runner that drives the dialog without blocking.
  std::function<void(TForm2&)> runModal;
  // Switches the main window's schedule timer Timer3 on.
  std::function<void()> startScheduleTimer;
  // Enables or disables the transfer commands by fileCopyDir
  // (ApplyPocketPcOption, ApplyIpodPdfOptions).
  std::function<void()> applyTransferOptions;
  // Font1 (slot 1) or Font2 (slot 2) changed: the main window re-applies it.
  std::function<void(int slot)> fontChanged;
  // Asks the user for a font (TrueType only), starting from f; false when
  // cancelled. Empty: the Qt font dialog.
  std::function<bool(FontSetting& f)> chooseFont;
  // Opens the help topic of a context number with the dialog as owner.
  std::function<void(int context, QWidget* owner)> showHelp;
  // Opens the pre-format viewer over the dialog.
  std::function<void(TForm2& dialog)> openPreFormatViewer;
  // A folder choice that may create folders (the TTY log folder button).
  std::function<std::string(const std::string& startDir)> chooseDirectoryCreating;
};

Form2Hooks& TitleDialogHooks();

// S4Click: the title dialog for a new title (mode 1).
void OpenNewTitleDialog();
// H3Click: the title dialog for editing titles (mode 2).
void OpenEditTitleDialog();
// The patrol dialog's edit command: the title dialog in edit mode on the
// title named titleName, with an empty hint line.
void OpenTitleDialogForPatrolRow(const std::string& titleName);
// ListView1DblClick: the title dialog on the title named like the document of
// the selected document-list row (its second sub-item). The list calls it
// only when a row is selected.
void OpenTitleDialogForDocument(const std::string& documentName);
// The settings menu: the common settings on page 1 to 12 (a number outside
// them opens on "転送先"), then the rule lines and the transfer commands are
// refreshed.
void ShowCommonSettings(int page);
