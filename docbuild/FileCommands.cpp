#include "docbuild/FileCommands.h"

#include <algorithm>
#include <cmath>

#include "core/AppState.h"
#include "core/EventWait.h"
#include "core/Helpers.h"
#include "core/Globals.h"
#include "core/MainGlue.h"
#include "core/Settings.h"
#include "core/Status.h"
#include "core/ViewHooks.h"
#include "docbuild/DocFileLookup.h"
#include "docbuild/DocumentList.h"
#include "docbuild/Hotsync.h"
#include "docbuild/InstallPipeline.h"
#include "docbuild/InstallSettings.h"
#include "docbuild/RunSettings.h"
#include "docbuild/TextFormatter.h"
#include "html/HtmlToText.h"
#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "platform/DiskName.h"
#include "platform/FileIo.h"
#include "platform/Sjis.h"

FileCommandHooks& FileHooks() {
  static FileCommandHooks hooks;
  return hooks;
}

void WaitPastOneSecond(TDateTime last, bool endAtClose) {
  const double left = PauseLeft(last, 1.0);
  if (!(left > 0)) return;
  const double seconds = left + 0.01;
  if (FileHooks().Wait) FileHooks().Wait(seconds);
  else WaitProcessingEvents(seconds, endAtClose);
}

namespace {

void Call(const std::function<void()>& f) {
  if (f) f();
}

bool ClipboardHasText() { return FileHooks().ClipboardHasText && FileHooks().ClipboardHasText(); }

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsHtmlPath(const std::string& path) {
  const std::string name = BaseName(path);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string ext = name.substr(dot);
  for (char& c : ext) c = platform::AsciiToLower(c);
  return ext == ".htm" || ext == ".html";
}

// The file's bytes; a file that cannot be read stops the command with its message.
// Only a regular file is opened: a named pipe or a device would hold the
// program until something writes to it.
std::string ReadOrThrow(const std::string& path) {
  std::optional<std::string> text;
  if (platform::FileExists(path)) text = platform::ReadWholeFile(path);
  if (!text) throw platform::AppError(platform::DiskPathToSjis(path) + J("を読み込めません。"));
  return *text;
}

void PutTextInEditor(std::string text) {
  App().editStrList.SetText(text);
  if (FileHooks().SelectFontForText) FileHooks().SelectFontForText(text);
  SetEditorText(std::move(text));
}

// Reads the file into the editor (text or HTML); a file that cannot be read
// throws its message and leaves the caption and the status line naming no
// file.
void ReadIntoEditor(const std::string& path, const std::function<void(std::string)>& putText) {
  try {
    if (!IsHtmlPath(path)) {
      // The bytes as read go before the editor gets its copies.
      std::string text = PlainTextToShiftJis(ReadOrThrow(path));
      putText(std::move(text));
    } else {
      HtmlFileToEditor(path);
    }
  } catch (...) {
    CaptionReset();
    ShowStatus("");
    throw;
  }
}

void SelectLastRow() {
  DocListUi& list = DocList();
  if (list.RowCount() > 0) list.SelectRow(list.RowCount() - 1);
}

std::string SaveFilter() { return J("ﾃｷｽﾄﾌｧｲﾙ(*.txt)|*.txt|すべてのﾌｧｲﾙ (*.*)|*.*"); }

std::string ChooseSavePath() {
  platform::FileDialogRequest r;
  r.filter = SaveFilter();
  return platform::CurrentDialogs().SaveFile(r);
}

void SaveLinesOrThrow(const platform::StringList& lines, const std::string& path) {
  // A chosen name that is a link to the user's file: the file takes the
  // text. Renamed over the link, the text would replace the link, and the
  // file it led to would keep its old text. A file the user made read-only
  // keeps its text: the rename through a temporary file would replace it
  // all the same, and take its read-only mark with it.
  const std::string target = platform::FollowedLink(path);
  if (platform::IsReadOnlyFile(target) || !lines.SaveToFile(target))
    throw platform::AppError(platform::DiskPathToSjis(path) + J("に書き込めません。"));
  ShowStatus(platform::FileNameToSjis(BaseName(path)) + J("を保存しました。"));
}

}  // namespace

// ---- rules ----

void InsertRecent(platform::StringList& list, const std::string& entry) {
  list.Insert(0, entry);
  for (std::size_t i = list.Count(); i-- > 1;)
    if (list[i] == entry || i >= 5) list.Delete(i);
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ProposedDocName(const std::string& fileName, int installFileName) {
  if (installFileName != 1) return {};
  const int dot = PosOf(".", fileName);
  return dot > 0 ? fileName.substr(0, dot - 1) : std::string();
}

std::string DateTimeStamp(TDateTime t) {
  static const char* const kDays[] = {"日", "月", "火", "水", "木", "金", "土"};
  return platform::FormatDateTime("yyyy/mm/dd", t) + "(" + J(kDays[platform::DayOfWeek(t) - 1]) + ")" +
         platform::FormatDateTime(" hh:nn ", t);
}

std::string OpenFileFilter(const std::string& pattern, bool halfWidth) {
  const std::string head = J("ユーザー指定(") + pattern + ")|" + pattern + "|";
  if (halfWidth)
    return head + J("すべてのﾌｧｲﾙ|*.*|ﾃｷｽﾄﾌｧｲﾙ(txt)|*.txt|HTML (htm html)|*.htm;*.html");
  return head + J("すべてのファイル|*.*|テキストファイル(txt)|*.txt|HTML (htm html)|*.htm;*.html");
}

void CaptionReset() {
  const AppState& a = App();
  SetMainWindowCaption(a.NotForPalm == "0" ? a.programTitle + " - " + a.lastUserNameL : a.programTitle);
}

// ---- operations ----

namespace {
void LoadFileIntoEditor(const std::string& path, bool recent) {
  AppState& a = App();
  const std::string name = platform::FileNameToSjis(BaseName(path));
  ShowStatus(name + J("を読み込み中・・・・"));
  SetMainWindowCaption(a.programTitle + " - " + name);
  ReadIntoEditor(path, PutTextInEditor);
  Call(FileHooks().CaretToStart);
  // Kept so that the item opens this file again: its names as Shift_JIS
  // text reads them (a name from a Mac or a Windows archive too).
  if (recent) InsertRecent(a.recentFileList, platform::DiskPathToSjis(path));
  CaptionReset();
  ShowStatus("");
}
}  // namespace

void LoadDocumentFile(const std::string& path) { LoadFileIntoEditor(path, true); }

void LoadTitleFile(const std::string& path) { LoadFileIntoEditor(path, false); }

namespace {
enum class HtmlOutcome { Converted, Missing, NoData, Empty };

// The cleaned text of a page's bytes in text (its lines as they come); see
// CleanHtmlBytes for mayHoldFrame.
HtmlOutcome CleanHtmlPage(std::string_view bytes, int mode, std::string& text, bool* mayHoldFrame = nullptr) {
  AppState& a = App();
  if (bytes.size() < 10) {
    a.htmlTextList.Clear();
    a.htmlTextList.Add("No Data");
    return HtmlOutcome::NoData;
  }
  text = CleanHtmlBytes(bytes, mode, mayHoldFrame);
  if (text.empty()) return HtmlOutcome::Empty;
  // Cut to its HTML part, a page keeps its byte order mark: the mark tells
  // the code its bytes are in, where its meta tag may still name another.
  if (BeginsWithUtf8Mark(bytes) && !BeginsWithUtf8Mark(text)) text.insert(0, "\xEF\xBB\xBF");
  return HtmlOutcome::Converted;
}

// The file's bytes; none when it is missing or cannot be read.
std::optional<std::string> ReadHtmlFile(const std::string& path) {
  if (!platform::FileExists(path)) return std::nullopt;
  std::optional<std::string> bytes = platform::ReadWholeFile(path);
  if (bytes) *bytes = Utf16PageAsUtf8(std::move(*bytes));
  return bytes;
}

// The cleaned text of the file in text (its lines as they come).
HtmlOutcome CleanHtml(const std::optional<std::string>& bytes, int mode, std::string& text) {
  if (!bytes) return HtmlOutcome::Missing;
  return CleanHtmlPage(*bytes, mode, text);
}

HtmlOutcome CleanHtml(const std::string& path, int mode, std::string& text) {
  return CleanHtml(ReadHtmlFile(path), mode, text);
}

// The cleaning as text (lines ended by CR LF) after an outcome.
bool ConvertedText(HtmlOutcome outcome, std::string& text) {
  if (outcome != HtmlOutcome::Converted) return false;
  text = platform::StringList::WithCrLfLines(std::move(text));
  if (debugMode) platform::WriteFileAtomic(platform::JoinPath(workDir, "HTMLtest0.txt"), text);
  return true;
}

// The same for the cleaning of a page whose every line ends in CR LF: the
// cleaning takes out the CR and LF of a line end together or not at all, so
// only its last line may be left without one.
bool ConvertedCrLfText(HtmlOutcome outcome, std::string& text) {
  if (outcome != HtmlOutcome::Converted) return false;
  if (text.back() != '\n') {
    const std::size_t lastLf = text.rfind('\n');
    if (text.find('\r', lastLf == std::string::npos ? 0 : lastLf + 1) == std::string::npos)
      text += "\r\n";
    else
      text = platform::StringList::WithCrLfLines(std::move(text));
  }
  if (debugMode) platform::WriteFileAtomic(platform::JoinPath(workDir, "HTMLtest0.txt"), text);
  return true;
}

HtmlOutcome CleanHtml(const std::optional<std::string>& bytes, int mode) {
  AppState& a = App();
  std::string text;
  const HtmlOutcome outcome = CleanHtml(bytes, mode, text);
  if (outcome != HtmlOutcome::Converted) return outcome;
  a.htmlTextList.SetText(text);
  if (debugMode) a.htmlTextList.SaveToFile(platform::JoinPath(workDir, "HTMLtest0.txt"));
  return HtmlOutcome::Converted;
}

HtmlOutcome CleanHtml(const std::string& path, int mode) { return CleanHtml(ReadHtmlFile(path), mode); }

// The charset a file's cleaned text is read in: the one it names itself, or,
// when it names none (the cleaning takes away the <HTML> tag that the head is
// looked for after), the one the file's meta tag declares, as the patrol
// reads a page. Only the names the converter reads by are taken from the
// file: with them the converter keeps to the declared code where its own
// recognition would misread the text; every other file converts as before.
std::string OpenedHtmlCharset(std::string_view cleaned, std::string_view bytes) {
  // A file that begins with the UTF-8 byte order mark is UTF-8, whatever
  // its meta tag says, as a browser shows it.
  if (BeginsWithUtf8Mark(bytes)) return "utf-8";
  std::string charset = GetHtmlCharset(cleaned);
  if (!charset.empty()) return charset;
  std::string declared = GetHtmlCharset(bytes);
  return ConvertsToShiftJis(declared) ? declared : std::string();
}
}  // namespace

std::string CleanedHtmlFile(const std::string& path, std::string& charset) {
  AppState& a = App();
  a.htmlTextList.Clear();
  const std::optional<std::string> bytes = ReadHtmlFile(path);
  CleanHtml(bytes, 0);
  std::string text = a.htmlTextList.Text();
  charset = OpenedHtmlCharset(text, bytes ? std::string_view(*bytes) : std::string_view());
  return text;
}

int HtmlToText(const std::string& path, int mode) {
  return CleanHtml(path, mode) == HtmlOutcome::Converted ? 1 : 0;
}

bool HtmlToText(const std::string& path, int mode, std::string& text) {
  return ConvertedText(CleanHtml(path, mode, text), text);
}

bool HtmlPageToText(std::string_view page, int mode, std::string& text, bool* mayHoldFrame) {
  return ConvertedCrLfText(CleanHtmlPage(page, mode, text, mayHoldFrame), text);
}

bool HtmlPageAsItCameToText(std::string_view page, int mode, std::string& text, bool* mayHoldFrame) {
  // A page under ten bytes may reach ten with its line ends made CR LF: it
  // goes the long way, as does one the cleaning has more to do with.
  if (page.size() >= 10 && CleanHtmlBytesWithCrLfLines(page, mode, text, mayHoldFrame)) {
    // What CleanHtmlPage does after the cleaning: the first bytes of the
    // page are the same with its line ends made CR LF.
    if (text.empty()) return false;
    if (BeginsWithUtf8Mark(page) && !BeginsWithUtf8Mark(text)) text.insert(0, "\xEF\xBB\xBF");
    return ConvertedCrLfText(HtmlOutcome::Converted, text);
  }
  return HtmlPageToText(platform::StringList::WithCrLfLines(std::string(page)), mode, text, mayHoldFrame);
}

void HtmlFileToEditor(const std::string& path) {
  AppState& a = App();
  const std::optional<std::string> bytes = ReadHtmlFile(path);
  switch (CleanHtml(bytes, 0)) {
    case HtmlOutcome::Missing:
      ReadOrThrow(path);  // says why it cannot be read
      PutTextInEditor("");
      return;
    case HtmlOutcome::NoData:
      PutTextInEditor("No Data\r\n");
      return;
    case HtmlOutcome::Empty:
      // Nothing left after cleaning: an empty text, never the previous file's.
      PutTextInEditor("");
      return;
    case HtmlOutcome::Converted:
      break;
  }
  std::string text = a.htmlTextList.Text();
  const std::string charset = OpenedHtmlCharset(text, *bytes);
  text = ConvertToShiftJis(text, charset);
  a.editStrList.SetText(text);
  if (debugMode) a.editStrList.SaveToFile(platform::JoinPath(workDir, "editstr.txt"));
  ShowStatus(J("HTMLタグ削除中・・・・"));
  text = HtmlToPlainText(text, a.urlOption == "0" ? 0 : 1, a.lineStrLength, charset);
  PutTextInEditor(std::move(text));
}

void QuickInstallFile(const std::string& path) {
  AppState& a = App();
  Call(FileHooks().UpdateEditState);
  if (path.empty()) return;
  S1Click();
  // A name in Shift_JIS bytes names the document as it stands.
  const std::string name = platform::FileNameToSjis(BaseName(path));
  ShowStatus(name + J("を読み込み中・・・・"));
  SetMainWindowCaption(a.programTitle + " - " + name);
  ReadIntoEditor(path, [&a](std::string text) {
    a.editStrList.SetText(text);
    SetEditorText(std::move(text));
  });
  Run().nextDocFileTitle = ProposedDocName(name, a.installFileName);
  InstallDocument(0);
  RefreshDocListIcons();
  CaptionReset();
}

void QuickInstallEach(const std::vector<std::string>& files, const std::function<void(const std::string&)>& after) {
  const LongWorkHold hold;
  TDateTime lastEnd = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (Run().swAddDate && i > 0) {
      // The date stamp of the next document must differ from the last one.
      const double remaining = PauseLeft(lastEnd, 2.0);
      if (remaining > 0) {
        if (FileHooks().Wait) FileHooks().Wait(remaining);
        else WaitProcessingEvents(remaining);
      }
    }
    // A file that cannot be read says so; the others still install.
    platform::RunGuarded([&] { QuickInstallFile(files[i]); });
    if (after) after(files[i]);
    lastEnd = platform::Now();
  }
}

void QuickInstallFiles(const std::string& startDir) {
  AppState& a = App();
  platform::FileDialogRequest r;
  r.title = J("速攻ｲﾝｽﾄｰﾙ(複数選択可能)");
  r.filter = OpenFileFilter(a.fileExtension, true);
  r.initialDir = startDir;
  r.multiSelect = true;
  const std::vector<std::string> files = platform::CurrentDialogs().OpenFiles(r);
  if (!files.empty()) {
    Call(FileHooks().ClearView);
    RememberRecentFolder(FolderOf(files[0]));
    QuickInstallEach(files, [&a](const std::string& path) { a.quickInstallDir = FolderOf(path); });
    SelectLastRow();
    ShowStatus(a.lastUserNameL + J("へｲﾝｽﾄｰﾙ終了(ﾌｧｲﾙ数=") + std::to_string(files.size()) + ")");
    Call(FileHooks().ClearClipboard);
  }
  Call(FileHooks().UpdateDocNavButtons);
  Call(FileHooks().UpdateEditState);
}

void SelectNewLastRow(int rowsBefore) {
  if (DocList().RowCount() > rowsBefore) SelectLastRow();
  Call(FileHooks().UpdateDocNavButtons);
}

void RememberRecentFolder(const std::string& folder) {
  InsertRecent(App().recentFolderList, platform::DiskPathToSjis(folder));
}

void OpenRecentFile(int k) {
  AppState& a = App();
  const std::vector<std::string> entries = RecentEntries(a.recentFileList);
  if (k >= 1 && k <= static_cast<int>(entries.size())) {
    const std::string entry = entries[k - 1];
    const std::string path = platform::SjisPathToDisk(entry);
    if (!platform::FileExists(path)) {
      platform::MsgBox(entry + J("が見つかりません。"), "", platform::MB_OK);
    } else {
      Call(FileHooks().ClearView);
      LoadDocumentFile(path);
      Call(FileHooks().ClearClipboard);
      a.openFileDir = FolderOf(path);
      Call(FileHooks().ColourLinks);
      Call(FileHooks().CaretToStart);
    }
  }
  Call(FileHooks().UpdateEditState);
}

void OpenRecentFolder(int k) {
  AppState& a = App();
  const std::vector<std::string> entries = RecentEntries(a.recentFolderList);
  if (k < 1 || k > static_cast<int>(entries.size())) return;
  a.openFileDir = workDir;
  a.quickInstallDir = workDir;
  QuickInstallFiles(platform::SjisPathToDisk(entries[k - 1]));
}

platform::StringList SaveAllLines() {
  platform::StringList out;
  const std::string separator(static_cast<std::size_t>(std::max(0, 2 * SettingsLineUnitLength("$$"))), '$');
  const std::string folder = CurrentUserTextFolder();
  DocListUi& list = DocList();
  for (int i = 0; i < list.RowCount(); ++i) {
    const std::string F = list.RowName(i), listed = list.RowFile(i);
    if (F.empty() && listed.empty()) continue;
    const std::string path = platform::JoinPath(folder, DocFileInFolder(folder, DocRowFileName(F, listed, ".txt"), ".txt"));
    if (!platform::FileExists(path)) continue;
    platform::StringList text;
    // A stored text that is there but cannot be read stops the save: the
    // file would lack that document while the status said it was saved.
    if (!text.LoadFromFile(path)) throw platform::AppError(platform::DiskPathToSjis(path) + J("を読み込めません。"));
    out.Add(separator);
    for (std::string& line : text) out.Add(std::move(line));
  }
  return out;
}

void BuildRuleLines() {
  AppState& a = App();
  a.ruleLineList.Clear();
  const std::string& chars = a.lineString2;
  for (std::size_t i = 0; i < chars.size() / 2; ++i) {
    const std::string c = chars.substr(2 * i, 2);
    // Bounded as the document header's rule line is: a huge length from a
    // settings file would otherwise take all memory at start-up.
    const int n = std::min(a.lineStrLengthS == 1 ? SettingsLineUnitLength(c) : a.lineStrLength, kMaxRuleLineUnits);
    std::string line;
    for (int k = 0; k < n; ++k) line += c;
    a.ruleLineList.Add(line);
  }
  // The rule line under a document's header follows the same length, so a
  // length stored in the settings, or read from another settings file, is
  // taken by the next document at once.
  a.ruleLineText = HeaderRuleLine();
}

// ---- commands ----

void OpenItemClick() {
  AppState& a = App();
  platform::FileDialogRequest r;
  r.title = J("ﾌｧｲﾙを開く");
  r.filter = OpenFileFilter(a.fileExtension, false);
  r.initialDir = a.openFileDir;
  r.multiSelect = true;
  const std::vector<std::string> files = platform::CurrentDialogs().OpenFiles(r);
  if (!files.empty()) {
    Call(FileHooks().ClearView);
    LoadDocumentFile(files[0]);
    Call(FileHooks().ClearClipboard);
    a.openFileDir = FolderOf(files[0]);
    Call(FileHooks().ColourLinks);
    Call(FileHooks().CaretToStart);
    Call(FileHooks().ClearIndexTree);
  }
  Call(FileHooks().UpdateEditState);
}

void N14Click() { QuickInstallFiles(App().quickInstallDir); }

void SaveItemClick() {
  const std::string path = ChooseSavePath();
  if (!path.empty()) {
    platform::StringList lines;
    lines.SetText(EditorText());
    SaveLinesOrThrow(lines, path);
  }
  Call(FileHooks().UpdateEditState);
}

void Z1Click() {
  const std::string path = ChooseSavePath();
  if (!path.empty()) {
    SetBusyCursor(true);
    struct Restore {
      ~Restore() { SetBusyCursor(false); }
    } restore;
    SaveLinesOrThrow(SaveAllLines(), path);
  }
  Call(FileHooks().UpdateEditState);
}

void S1Click() {
  Call(FileHooks().ClearView);
  Call(FileHooks().UpdateEditState);
  ShowStatus("");
}

void SpeedButton1Click() {
  const std::string user = App().currentUserDir;
  const int failedBefore = FailedInstallCount();
  InstallDocument(1);
  // A Palm user chosen in the dialog: the list shows that user's documents,
  // as after ﾕｰｻﾞｰ選択, so that opening or deleting a row acts on the files
  // the row names (rows of the user before would open nothing, and deleting
  // one would remove the new user's document of that name).
  if (App().currentUserDir != user) RebuildDocListKeepingView();
  // A built document is shown from the list. Formatted only, closed without
  // a build, or a build that made no document (its text or .pdb could not be
  // written), the text stays in view: it is what the user typed or pasted,
  // which selecting a row would replace.
  if (Run().formatOnly == 0 && FailedInstallCount() == failedBefore) SelectLastRow();
  // The HTML list page then lists the new document's page, as after a quick
  // install (a rebuild for another user has written it already).
  if (Run().formatOnly == 0 && App().currentUserDir == user) RefreshDocListIcons();
  Call(FileHooks().UpdateEditState);
}

void SpeedButton7Click() {
  Call(FileHooks().UpdateEditState);
  if (!ClipboardHasText()) return;
  S1Click();
  Call(FileHooks().PasteAtCaret);
  ShowStatus("");
  const int failedBefore = FailedInstallCount();
  InstallDocument(0);
  // A build that made no document leaves the pasted text in view.
  if (FailedInstallCount() == failedBefore) SelectLastRow();
  RefreshDocListIcons();
}

void H1Click() {
  CaptionReset();
  Call(FileHooks().PasteAtCaret);
  ShowStatus("");
  SpeedButton1Click();
}

void L2Click() {
  Call(FileHooks().UpdateEditState);
  if (!ClipboardHasText()) return;
  S1Click();
  Call(FileHooks().PasteAtCaret);
  ShowStatus("");
  SpeedButton1Click();
}
