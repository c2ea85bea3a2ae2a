// The start-up sequence that runs when the main window is first shown, as a
// plain function over a small interface of the window.
#pragma once
#include <string>
#include <vector>

#include "core/Settings.h"

// What the start-up needs of the main window.
class StartupUi {
 public:
  virtual ~StartupUi() = default;
  virtual void SetDebugUiVisible(bool visible) = 0;  // Memo1 and the debug menu D5
  // Applies the stored bounds; a null pointer keeps the design-time bounds.
  virtual void ApplyGeometry(const Geometry* form, const Geometry* tree, const Geometry* list) = 0;
  virtual void ShowIndexPanel(bool show) = 0;        // and builds the tree when shown
  virtual void SetCaption(const std::string& sjis) = 0;
  virtual void SetListFirstColumnWidth(int width) = 0;
  virtual void ApplyDeviceMode() = 0;
  virtual void ApplyFonts() = 0;
  virtual void ResetEditor() = 0;                    // emptied, unmodified, focused
  virtual int DocListRowCount() = 0;
  virtual void SelectFirstDocRow() = 0;
  virtual void SetTimer3(bool on) = 0;
  virtual void ApplyTransferOptions() = 0;           // ApplyPocketPcOption, ApplyIpodPdfOptions
};

enum class StartupOutcome {
  Completed,
  CloseRequested,  // the user chose to quit; the caller closes the window
};

// Sets the version values and the start values of the debug flags.
void SetVersionInfo();

// The debug switch is this word, in upper or lower case, anywhere in the
// first argument.
bool HasDebugSwitch(const std::string& firstArg);
bool HasOptionSwitch(const std::string& firstArg);

// The whole start-up. args are the program's arguments (args[0] the program).
// The current directory becomes workDir.
StartupOutcome RunStartup(StartupUi& ui, const std::vector<std::string>& args);

// Sets the working values of the start-up to their start values.
void ResetWorkingValues();

// True when KidouOption item 2 names a schedule mode ("1", "2" or "4").
bool ScheduleModeSet(const std::string& kidouOption);

// The window caption for the device mode.
std::string MainCaption();
