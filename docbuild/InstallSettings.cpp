/*
 * Reads title records (TAB-separated rows of SeikeiList, or a log profile) into the run settings
 * and into the install dialog's state, and writes the dialog's boxes back into the run settings or
 * into a title record. RecordValues parses every field of a record before anything is applied, so
 * a bad number throws with all settings untouched. PrepareInstallDialog fills both lists, picks a
 * title by the editor's first lines and mirrors the run settings into the boxes. Each command
 * button stores the boxes and sets the formatOnly/installOnly pair that the build reads; closing,
 * or a store that throws, leaves both at 1.
 */
#include "docbuild/InstallSettings.h"

#include <algorithm>
#include <charconv>

#include "core/AppState.h"
#include "core/Helpers.h"
#include "core/ViewHooks.h"
#include "docbuild/Hotsync.h"
#include "docbuild/RunSettings.h"
#include "docbuild/TextFormatter.h"
#include "platform/DateTime.h"
#include "platform/Dialogs.h"
#include "platform/Sjis.h"

namespace {
// The fields of a record; a LF is appended so that a last field without a TAB reads whole.
struct Fields {
  std::string rec;
  explicit Fields(const std::string& record) : rec(record + "\n") {}
  // Field numbers start at 1: field 1 is the title that the title list also shows.
  std::string operator()(int n) const { return FindAnsiStrItem(rec, '\t', n); }
  // Only the exact text "1" is on; an empty field or "0" is off.
  bool flag(int n) const { return (*this)(n) == "1"; }
};

// Every value a record gives, read in the order of its fields; a bad number
// throws before anything is applied.
struct RecordValues {
  std::string title;
  bool joinLines, leadBlanks, breakAtLeadBlank, removeEmptyLines, shortenRows, deleteWork;
  bool addDate;
  int dateStampPos = 0;
  std::string dateStampFormat;
  std::string cutStart, cutEnd;
  bool cutIncludeStart, cutIncludeEnd, cutOut;
  std::string deleteStart, deleteEnd;
  bool del, markToBlank, zenToHan, tabToSpaces;
  int upDown = 4;
  std::string indexKeyword;
  int indexColumn = 1, indexLength = 0, indexColumnBase = -1;
  bool noHeader;
  int indexKind = -1;
  bool indexRegex;
  int indexLineOffset = 0;
  bool noInstall;
  int titleLine = 0, titleColumn = 0;
  bool titleByRegex, blankAtLineEnd;
  std::string indexPrefix, indexCountMode;
  int indexCount = 0;
  bool index;

  explicit RecordValues(const std::string& record) {
    Fields f(record);
    title = f(1);
    joinLines = f.flag(2);
    leadBlanks = f.flag(3);
    breakAtLeadBlank = f.flag(4);
    removeEmptyLines = f.flag(5);
    shortenRows = f.flag(6);
    deleteWork = f.flag(7);
    // An empty date position reads as "0": no date.
    const std::string pos = f(8);
    // An empty field gives position 0 and addDate false; "3" gives position 3 and addDate true.
    // Text that is no number throws.
    dateStampPos = pos.empty() ? 0 : StrToIntChecked(pos);
    addDate = !pos.empty() && pos != "0";
    // An empty field 58 gives the default stamp format.
    dateStampFormat = f(58).empty() ? "mmdd_hhnnss" : f(58);
    cutStart = f(9);
    cutEnd = f(10);
    cutIncludeStart = f.flag(11);
    cutIncludeEnd = f.flag(12);
    // The cut is on when either bound is given, but the delete below needs both bounds.
    cutOut = !cutStart.empty() || !cutEnd.empty();
    deleteStart = f(15);
    deleteEnd = f(16);
    del = !deleteStart.empty() && !deleteEnd.empty();
    markToBlank = f.flag(17);
    zenToHan = f.flag(18);
    tabToSpaces = f.flag(19);
    // The width is kept at 4 when empty and is otherwise clamped: "25" gives 20 and "0" gives 1.
    if (!f(20).empty()) upDown = std::clamp(StrToIntChecked(f(20)), kMinTabWidth, kMaxTabWidth);
    indexKeyword = f(21);
    if (!f(22).empty()) indexColumn = StrToIntChecked(f(22));
    if (!f(23).empty()) indexLength = StrToIntChecked(f(23));
    if (!f(24).empty()) {
      int v = StrToIntChecked(f(24));
      // A negative column base is read as -1, the same as an empty field.
      indexColumnBase = v >= 0 ? v : -1;
    }
    noHeader = f.flag(25);
    if (!f(26).empty()) {
      int v = StrToIntChecked(f(26));
      indexKind = v >= 0 ? v : -1;
    }
    indexRegex = f.flag(27);
    if (!f(28).empty()) indexLineOffset = StrToIntChecked(f(28));
    noInstall = f.flag(29);
    // The title position is read only when field 47 is "1" and fields 48 and 49 are both given.
    // Otherwise it stays 0,0, which LoadTitleIntoRunSettings treats as no position.
    if (f(47) == "1" && !f(48).empty() && !f(49).empty()) {
      titleLine = StrToIntChecked(f(48));
      titleColumn = StrToIntChecked(f(49));
    }
    titleByRegex = f.flag(50);
    blankAtLineEnd = f.flag(51);
    indexPrefix = f(75);
    indexCountMode = f(97).empty() ? "0" : f(97);
    if (!f(98).empty()) indexCount = StrToIntChecked(f(98));
    // Indexing is on when a keyword is given or the index kind is 0 or 1. Kind -1 alone leaves it
    // off.
    index = !indexKeyword.empty() || indexKind == 0 || indexKind == 1;
  }

  // The values both loaders set besides the boxes.
  void ApplyValues() const {
    RunSettings& run = Run();
    run.dateStampPos = dateStampPos;
    run.dateStampFormat = dateStampFormat;
    run.cutStart = cutStart;
    run.cutEnd = cutEnd;
    run.cutIncludeStart = cutIncludeStart;
    run.cutIncludeEnd = cutIncludeEnd;
    run.swCutOut = cutOut;
    run.deleteStart = deleteStart;
    run.deleteEnd = deleteEnd;
    run.swDelete = del;
    run.indexKeyword = indexKeyword;
    run.indexColumn = indexColumn;
    run.indexLength = indexLength;
    run.indexColumnBase = indexColumnBase;
    run.indexKind = indexKind;
    run.indexRegex = indexRegex;
    run.indexLineOffset = indexLineOffset;
    run.indexPrefix = indexPrefix;
    run.indexCountMode = indexCountMode;
    run.indexCount = indexCount;
  }
};

}  // namespace

// Worked examples: "+12" gives 12 and "-3" gives -3. An empty string or a lone "+" throws because
// no digits are left. "12a" throws because parsing stops before the end. A value outside 32 bits
// throws through from_chars' range error.
int StrToIntChecked(const std::string& text) {
  const char* b = text.data();
  const char* e = b + text.size();
  if (b != e && *b == '+') ++b;
  int value = 0;
  auto [end, ec] = std::from_chars(b, e, value);
  if (b == e || ec != std::errc() || end != e)
    throw platform::AppError(NotAnIntegerMessage(text));
  return value;
}

InstallDialogModel::InstallDialogModel() {
  // Every box starts enabled, and boxes 1, 2, 3, 5 and 6 start checked. Boxes 8, 10 and 14 start
  // disabled until a title or the run settings turn on the cut, delete or index.
  s.enabled.fill(true);
  for (int n : {2, 3, 6, 5, 1}) s.checked[n] = true;
  s.enabled[8] = s.enabled[10] = s.enabled[14] = false;
}

std::string InstallDialogModel::TitleRecordAt(int index) const {
  const auto& list = App().SeikeiList;
  // An index out of range yields an empty record, which RecordValues reads with every default.
  if (index < 0 || static_cast<std::size_t>(index) >= list.Count()) return {};
  return list[index];
}

void InstallDialogModel::SetBoxes(const std::array<int, 16>& values) {
  bool changed = false;
  for (int n = 1; n <= 15; ++n) {
    // A value of -1 keeps the box as it is; any value other than 1 unchecks it.
    if (values[n] < 0) continue;
    const bool on = values[n] == 1;
    changed = changed || s.checked[n] != on;
    s.checked[n] = on;
  }
  // A box whose state changed ran its click rule: Button3 comes on.
  if (changed) s.button3Enabled = true;
}

void InstallDialogModel::AfterBoxesSet(bool dateBoxTouched) {
  UpdateSwitchEnabling();
  if (dateBoxTouched) ShowDateFormatLabel(s.checked[7]);
}

std::string TitleFromColumn(const std::string& line, int column) {
  if (column < 1) return {};
  std::size_t at = 0;
  while (at < static_cast<std::size_t>(column - 1) && at < line.size()) at += platform::SjisCharLen(line, at);
  // Cut as names are cut, with every character kept: a title must not lose
  // 泄 or 餃.
  return std::string(CutShiftJisHead(SubStr(line, static_cast<int>(at) + 1, static_cast<int>(line.size())), 100));
}

int InstallDialogModel::PrepareInstallDialog() {
  AppState& a = App();
  // Both flags are set to 1 first, so a dialog closed without a command leaves the build
  // cancelled.
  Run().formatOnly = 1;
  Run().installOnly = 1;
  s.titleItems.clear();
  s.userItems.clear();
  s.titleIndex = s.userIndex = -1;
  s.userTyped = false;
  s.titleText.clear();
  for (const std::string& record : a.SeikeiList) s.titleItems.push_back(FindAnsiStrItem(record + "\n", '\t', 1));
  for (const std::string& name : a.palmUserNameList) s.userItems.push_back(name);
  s.userText = a.lastUserNameL;
  // The title is chosen before the boxes are shown, so the boxes mirror the settings that title
  // loaded.
  const int chosen = AutoSelectTitle();
  ShowSwitchesInDialog();
  UpdateSwitchEnabling();
  // Leading empty lines go; the document's line ends are CR LF, and the rest
  // keeps its lines, the last one ended.
  const std::string& text = EditorText();
  std::size_t from = 0;
  while (text.compare(from, 2, "\r\n") == 0) from += 2;
  if (from > 0) SetEditorText(platform::StringList::WithCrLfLines(text.substr(from)));
  return chosen;
}

int InstallDialogModel::AutoSelectTitle() {
  // The keyword is cleared first, so an empty title list leaves no keyword from an earlier build.
  Run().indexKeyword.clear();
  const auto& titles = App().SeikeiList;
  if (titles.Empty()) return 0;
  auto foundIn = [](const platform::StringList& lines, const std::string& text, int n) {
    for (int i = 0; i < n; ++i)
      if (PosOf(text, lines[i]) > 0) return true;
    return false;
  };
  int chosen = 0;
  for (std::size_t t = 0; t < titles.Count(); ++t) {
    Fields f(titles[t]);
    const std::string search = f(13);
    if (search.empty()) continue;
    // The optional second search text (field 39) must also appear somewhere in the same lines.
    const std::string second = f(39);
    // Only the lines the title looks at are split.
    const int wanted = StrToIntChecked(f(14));
    const platform::StringList lines = EditorHeadLines(static_cast<std::size_t>(std::max(wanted, 0)));
    // The editor may hold fewer lines than requested.
    const int n = std::min(wanted, static_cast<int>(lines.Count()));
    if (foundIn(lines, search, n) && (second.empty() || foundIn(lines, second, n))) {
      chosen = static_cast<int>(t);
      // The first title that matches wins; when none matches, title 0 is loaded.
      break;
    }
  }
  LoadTitleIntoRunSettings(chosen);
  return chosen;
}

void InstallDialogModel::LoadTitleIntoRunSettings(int index) {
  AppState& a = App();
  // An active forum or CMN log profile overrides the record at the given index.
  const std::string record = a.useNiftyLogProfile ? a.niftyLogProfile
                             : a.useCmnLogProfile ? a.cmnLogProfile
                                                  : TitleRecordAt(index);
  // Every field is parsed before currentTitle or any run setting changes.
  const RecordValues v(record);
  RunSettings& run = Run();
  a.currentTitle = v.title;
  s.titleText = v.title;
  run.swJoinLines = v.joinLines;
  run.swLeadBlanks = v.leadBlanks;
  run.swBreakAtLeadBlank = v.breakAtLeadBlank;
  run.swRemoveEmptyLines = v.removeEmptyLines;
  run.swShortenRows = v.shortenRows;
  run.swDeleteWork = v.deleteWork;
  run.swAddDate = v.addDate;
  // ApplyValues runs first, so the label shows the format just loaded. Its visibility still
  // follows box 7 as it stands.
  v.ApplyValues();
  ShowDateFormatLabel(s.checked[7]);
  run.swMarkToBlank = v.markToBlank;
  run.swZenToHan = v.zenToHan;
  run.swTabToSpaces = v.tabToSpaces;
  s.upDown1 = v.upDown;
  s.edit1 = std::to_string(v.upDown);
  run.swNoHeader = v.noHeader;
  a.noInstallTitle = v.noInstall;
  run.titleLine = v.titleLine;
  run.titleColumn = v.titleColumn;
  run.titleByRegex = v.titleByRegex;
  run.swBlankAtLineEnd = v.blankAtLineEnd;
  run.swIndex = v.index;
  // Box 14 is driven only from the record here. A change to it enables Button3, and the box can be
  // ticked only while indexing is on.
  if (s.checked[14] != v.index) s.button3Enabled = true;
  s.checked[14] = s.enabled[14] = v.index;
  if (v.titleLine > 0 && v.titleColumn > 0) {
    const platform::StringList lines = EditorHeadLines(static_cast<std::size_t>(v.titleLine));
    // The title line is 1-based. If the editor holds fewer lines, the record's own title stays.
    if (static_cast<std::size_t>(v.titleLine) <= lines.Count()) {
      const std::string line = TrimLeadingBlanks(lines[v.titleLine - 1]);
      a.currentTitle = TitleFromColumn(line, v.titleColumn);
      s.titleText = a.currentTitle;
    }
  }
}

// Box numbers do not follow field order: for example, field 6 fills box 2. Box 14 stays at -1 and
// is kept.
void InstallDialogModel::LoadTitleIntoSwitchBoxes(int index) {
  const RecordValues v(TitleRecordAt(index));
  std::array<int, 16> b;
  b.fill(-1);
  b[1] = v.joinLines;
  b[3] = v.leadBlanks;
  b[6] = v.breakAtLeadBlank;
  b[4] = v.removeEmptyLines;
  b[2] = v.shortenRows;
  b[5] = v.deleteWork;
  b[7] = v.addDate;
  b[9] = v.markToBlank;
  b[11] = v.zenToHan;
  b[12] = v.tabToSpaces;
  b[13] = v.noHeader;
  b[15] = v.blankAtLineEnd;
  b[8] = v.cutOut;
  b[10] = v.del;
  SetBoxes(b);
  s.upDown1 = v.upDown;
  s.edit1 = std::to_string(v.upDown);
  v.ApplyValues();
  // Boxes 8 and 10 can be used only when the record gives cut or delete bounds.
  s.enabled[8] = v.cutOut;
  s.enabled[10] = v.del;
  AfterBoxesSet(true);
}

void InstallDialogModel::ShowSwitchesInDialog() {
  const RunSettings& run = Run();
  s.titleText = App().currentTitle;
  std::array<int, 16> b;
  b.fill(-1);
  b[1] = run.swJoinLines;
  b[2] = run.swShortenRows;
  b[3] = run.swLeadBlanks;
  b[4] = run.swRemoveEmptyLines;
  b[5] = run.swDeleteWork;
  b[6] = run.swBreakAtLeadBlank;
  b[7] = run.swAddDate;
  b[8] = run.swCutOut;
  b[9] = run.swMarkToBlank;
  b[10] = run.swDelete;
  b[11] = run.swZenToHan;
  b[12] = run.swTabToSpaces;
  b[13] = run.swNoHeader;
  b[14] = run.swIndex;
  b[15] = run.swBlankAtLineEnd;
  SetBoxes(b);
  // Boxes 8 and 10 are enabled exactly when they are checked, so an unset cut or delete cannot be
  // switched on here.
  s.enabled[8] = s.checked[8];
  s.enabled[10] = s.checked[10];
  AfterBoxesSet(true);
}

void InstallDialogModel::UpdateSwitchEnabling() {
  auto& c = s.checked;
  // Box 4 depends on box 3, and box 6 depends on boxes 1 and 3. A dependent box is unchecked when
  // the box it depends on goes off.
  if (!c[3]) c[4] = c[6] = false;
  if (!c[1]) c[6] = false;
  s.enabled[4] = c[3];
  s.enabled[6] = c[1] && c[3];
  // The TAB width box is editable only while box 12 is checked.
  s.edit1Enabled = c[12];
}

void InstallDialogModel::ShowDateFormatLabel(bool on) {
  s.label2 = on ? Run().dateStampFormat : std::string();
  s.label2Visible = on;
}

void InstallDialogModel::StoreInstallSwitches() {
  AppState& a = App();
  RunSettings& run = Run();
  const auto& c = s.checked;
  // The title names the document on the header's first line: a TAB or line
  // break given with it (a copied line pasted into the box) is left out.
  a.currentTitle = DeleteTabCrLf(s.titleText);
  run.swJoinLines = c[1];
  run.swShortenRows = c[2];
  run.swLeadBlanks = c[3];
  run.swRemoveEmptyLines = c[4];
  run.swDeleteWork = c[5];
  run.swBreakAtLeadBlank = c[6];
  run.swAddDate = c[7];
  run.swCutOut = c[8];
  run.swMarkToBlank = c[9];
  run.swDelete = c[10];
  run.swZenToHan = c[11];
  run.swTabToSpaces = c[12];
  run.swNoHeader = c[13];
  run.swIndex = c[14];
  run.swBlankAtLineEnd = c[15];
  // The switches above are already stored when this throws. The width clamps: "0" gives 1 and "30"
  // gives 20.
  run.tabWidth = std::clamp(StrToIntChecked(s.edit1), kMinTabWidth, kMaxTabWidth);
  // A name typed into the user box chooses the user of that name; a text
  // that names no user keeps the user as it was, whichever row was picked
  // before the typing.
  int user = s.userIndex;
  if (s.userTyped) {
    auto it = std::find(s.userItems.begin(), s.userItems.end(), s.userText);
    // If the user typed "B" and the list is {"A","B"}, user 1 is chosen. A typed name that is not
    // in the list gives -1, and no user is selected.
    user = it == s.userItems.end() ? -1 : static_cast<int>(it - s.userItems.begin());
  }
  if (user >= 0) SelectPalmUser(user);
  // The caption names the user only when NotForPalm is "0".
  SetMainWindowCaption(a.NotForPalm == "0" ? a.programTitle + " - " + a.lastUserNameL : a.programTitle);
}

void InstallDialogModel::ClearSwitchBoxes() {
  std::array<int, 16> b;
  b.fill(0);
  // Boxes 5 and 7 keep their state; every other box, including 14, is unchecked.
  b[0] = b[5] = b[7] = -1;
  SetBoxes(b);
  // The date label is left as it was, since box 7 is kept.
  AfterBoxesSet(false);
}

namespace {
// Runs a command that stores the switches; a bad number leaves the build
// cancelled and passes the error on to be shown.
template <class F>
void StoringCommand(InstallDialogState& s, F&& f) {
  // If the command throws, both flags are reset to 1 and the error is passed on. closed is set
  // only when the command returns normally.
  try {
    f();
  } catch (...) {
    Run().formatOnly = 1;
    Run().installOnly = 1;
    throw;
  }
  s.closed = true;
}
}  // namespace

void InstallDialogModel::Button1Click() {
  StoringCommand(s, [&] {
    StoreInstallSwitches();
    Run().formatOnly = 0;
    Run().installOnly = 0;
    // Clearing both profile flags makes later title loads read SeikeiList records again.
    App().useNiftyLogProfile = false;
    App().useCmnLogProfile = false;
  });
}

void InstallDialogModel::Button4Click() {
  StoringCommand(s, [&] {
    StoreInstallSwitches();
    Run().formatOnly = 1;
    Run().installOnly = 0;
  });
}

void InstallDialogModel::Button5Click() {
  StoringCommand(s, [&] {
    StoreInstallSwitches();
    Run().formatOnly = 0;
    Run().installOnly = 1;
    // This command clears respectNoInstall; Button2 sets it back to true.
    App().respectNoInstall = false;
  });
}

void InstallDialogModel::Button2Click() {
  // Button2 stores no switches, so the run settings keep whatever the last title load gave them.
  Run().formatOnly = 1;
  Run().installOnly = 1;
  App().respectNoInstall = true;
  s.closed = true;
}

void InstallDialogModel::Button3Click() {
  // The save time is taken once, before any check, and written into field 57.
  const TDateTime now = platform::Now();
  auto it = std::find(s.titleItems.begin(), s.titleItems.end(), s.titleText);
  // A title box text that names no listed title saves nothing.
  if (it == s.titleItems.end()) return;
  const auto index = static_cast<std::size_t>(it - s.titleItems.begin());
  auto& titles = App().SeikeiList;
  if (index >= titles.Count()) return;
  // The TAB width is read as every load of the title reads it: one that is
  // no number is told and nothing is saved, for stored it would stop each
  // later build of the title. An empty one loads as the default width.
  const std::string tabWidth = DeleteTabCrLf(s.edit1);
  // The width is only checked here. A non-numeric width throws before the record changes, but "30"
  // is stored as typed and a later load clamps it to 20.
  if (!tabWidth.empty()) StrToIntChecked(tabWidth);
  std::string record = titles[index];
  std::string pos = FindAnsiStrItem(record + "\n", '\t', 8);
  // An existing nonzero date position is kept. When box 7 is checked and the field was empty or
  // "0", position "1" is written. Unchecking box 7 writes "0".
  if (pos.empty() || pos == "0") pos = "1";
  const auto& c = s.checked;
  auto set = [&](int field, const std::string& value) { record = SetAnsiStrItem(record, value, '\t', field); };
  auto flag = [&](int field, int box) { set(field, c[box] ? "1" : "0"); };
  // Each call maps a record field to a box, the reverse of LoadTitleIntoSwitchBoxes. Boxes 8, 10
  // and 14 are not saved.
  flag(2, 1);
  flag(3, 3);
  flag(4, 6);
  flag(5, 4);
  flag(6, 2);
  flag(7, 5);
  flag(17, 9);
  flag(18, 11);
  flag(19, 12);
  flag(25, 13);
  flag(51, 15);
  set(8, c[7] ? pos : "0");
  set(20, tabWidth);
  set(57, platform::FormatDateTime("yyyy/mm/dd hh:nn:ss", now));
  titles[index] = record;
}

// A user change disables Button3.
void InstallDialogModel::ComboBox1Change() { s.button3Enabled = false; }

void InstallDialogModel::ComboBox2Change() {
  auto it = std::find(s.titleItems.begin(), s.titleItems.end(), s.titleText);
  if (it != s.titleItems.end()) {
    const int index = static_cast<int>(it - s.titleItems.begin());
    // The record is loaded into the boxes first, then into the run settings. Button3 ends disabled
    // even when SetBoxes enabled it.
    LoadTitleIntoSwitchBoxes(index);
    ShowDateFormatLabel(s.checked[7]);
    LoadTitleIntoRunSettings(index);
  }
  s.button3Enabled = false;
}

void InstallDialogModel::FormActivate() { s.button3Enabled = false; }

void InstallDialogModel::CheckBoxClick(int n) {
  if (n == 1 || n == 3 || n == 12) UpdateSwitchEnabling();
  if (n == 7) ShowDateFormatLabel(s.checked[7]);
  // A click on any box except box 5 enables Button3.
  if (n != 5) s.button3Enabled = true;
}

void InstallDialogModel::Edit1Change() {
  // The up-down steps from the width typed into its box, as it steps from
  // the one it shows: 15 typed and the up arrow give 16, not the 5 of the
  // width shown before.
  if (const std::optional<int> value = NumberStringValue(s.edit1))
    s.upDown1 = std::clamp(*value, kMinTabWidth, kMaxTabWidth);
  s.button3Enabled = true;
}
