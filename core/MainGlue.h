// The rules behind the main window's small handlers: which commands are
// enabled, which fit the device mode, and which font shows a text.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "core/Settings.h"
#include "platform/StringList.h"

struct EditInputs {
  bool hasText = false;        // the editor holds at least one line
  bool hasSelection = false;   // at least one character selected
  bool clipboardText = false;  // the clipboard holds text
  bool canUndo = false;
  int listRows = 0;            // rows of the document list
  int selectedRows = 0;        // selected rows of the document list
};

// (designer name, enabled) for every command that UpdateEditState governs.
std::vector<std::pair<std::string, bool>> ComputeEditState(const EditInputs& in);

struct DeviceModeLayout {
  std::vector<std::string> hidden;          // designer names to hide
  bool docNavToFront = false;               // SpeedButton14/15 take SpeedButton1's place
  std::vector<std::pair<std::string, std::string>> captions;  // (name, UTF-8 caption)
};
// The commands that fit the device mode NotForPalm ("0", "1" or "2").
DeviceModeLayout DeviceModeFor(const std::string& notForPalm);

// "charset\tname\tsize" of a font.
std::string FontSettingText(const FontSetting& f);

// Which font shows a text of the given charset: 0 keeps font0, 1 switches to
// font1, 2 to font2.
int ChooseFontSlot(int wanted, int charset0, int charset1, int charset2);

// The recent entries a submenu shows (at most five).
std::vector<std::string> RecentEntries(const platform::StringList& list);
