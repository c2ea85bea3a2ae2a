/*
 * Turns the main window's state into plain data: the enabled flag of each command, the commands a
 * device mode hides or renames, a font's settings text, the font slot for a charset, and the first
 * recent entries. Nothing here touches a control; the caller looks each designer name up and
 * applies the result.
 */
#include "core/MainGlue.h"

#include "platform/StringList.h"

// The result lists commands in groups, one group per input that governs them.
std::vector<std::pair<std::string, bool>> ComputeEditState(const EditInputs& in) {
  std::vector<std::pair<std::string, bool>> out;
  for (const char* n : {"SpeedButton1", "SaveBtn", "SaveItem", "SelectAll1", "S1", "I1", "SelectAll2", "S2", "I2"})
    out.emplace_back(n, in.hasText);
  for (const char* n : {"SpeedButton2", "SpeedButton3", "Cut1", "Copy1", "Cut2", "Copy2"})
    out.emplace_back(n, in.hasSelection);
  for (const char* n : {"SpeedButton4", "SpeedButton5", "SpeedButton7"}) out.emplace_back(n, in.clipboardText);
  out.emplace_back("Undo1", in.canUndo);
  out.emplace_back("Undo2", in.canUndo);
  out.emplace_back("Z1", in.listRows >= 2);
  const bool rowSelected = in.selectedRows >= 1;
  // The list's "ﾀｲﾄﾙ編集" opens the title of the selected row: with none it
  // would do nothing.
  for (const char* n : {"D4", "N21", "K6", "K7", "T6"}) out.emplace_back(n, rowSelected);
  return out;
}

DeviceModeLayout DeviceModeFor(const std::string& notForPalm) {
  DeviceModeLayout l;
  // Only "0" and "2" are matched; any other value, "1" included, gets the full hidden list below.
  if (notForPalm == "0") return l;
  if (notForPalm == "2") {
    l.hidden = {"U1", "K1"};
    l.captions = {{"K6", "PDB削除(&P)"}, {"K7", "選択文書のPDBﾌｧｲﾙ削除(&P)"}};
    return l;
  }
  l.hidden = {"SpeedButton1", "SpeedButton5", "SpeedButton7", "SpeedButton6", "ToolButton4", "ToolButton5",
              "U1", "K1", "I1", "H1", "L2", "Q1", "K2", "I2", "H2", "L1", "N9", "K3", "N11", "K4", "N24",
              "K7", "K6"};
  l.docNavToFront = true;
  return l;
}

std::string FontSettingText(const FontSetting& f) {
  return std::to_string(f.charset) + "\t" + f.name + "\t" + std::to_string(f.size);
}

// The first slot whose charset matches wins: wanted 128 with charsets 0, 128, 128 gives 1; no
// match gives 0, keeping font0.
int ChooseFontSlot(int wanted, int charset0, int charset1, int charset2) {
  if (charset0 == wanted) return 0;
  if (charset1 == wanted) return 1;
  if (charset2 == wanted) return 2;
  return 0;
}

std::vector<std::string> RecentEntries(const platform::StringList& list) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < list.Count() && i < 5; ++i) out.push_back(list[i]);
  return out;
}
