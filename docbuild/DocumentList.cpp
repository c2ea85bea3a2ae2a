#include "docbuild/DocumentList.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <cctype>
#include <string_view>
#include <unordered_map>

#include "core/AppState.h"
#include "core/Helpers.h"
#include "core/Globals.h"
#include "core/Status.h"
#include "core/ViewHooks.h"
#include "core/WorkFolders.h"
#include "docbuild/DocFileLookup.h"
#include "docbuild/Hotsync.h"
#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "platform/DiskName.h"
#include "platform/FileIo.h"
#include "platform/PalmDesktop.h"

// ---- the in-memory list ----

void MemoryDocList::Clear() {
  rows.clear();
  top = 0;
  current = -1;
}

int MemoryDocList::AddRow(const std::string& name, const std::string& caption, const std::string& listedFile) {
  rows.push_back(Row{name, caption, -1, -1, false, listedFile});
  return RowCount() - 1;
}

std::vector<int> MemoryDocList::SelectedRows() const {
  std::vector<int> out;
  for (int i = 0; i < RowCount(); ++i)
    if (rows[i].selected) out.push_back(i);
  return out;
}

void MemoryDocList::SelectRow(int r) {
  for (Row& row : rows) row.selected = false;
  if (r >= 0 && r < RowCount()) rows[r].selected = true;
  current = r;
}

namespace {

using platform::EndsWithNoCase;
using platform::IsRealFolder;
using platform::IsRegularFile;

DocListUi*& Active() {
  static DocListUi* list = nullptr;
  return list;
}


void Fill(platform::StringList& list, const std::vector<std::string>& names) {
  list.Clear();
  for (const std::string& n : names) list.Add(n);
}


// Where the copies of a kind lie: the folder item when it exists, else TEMP
// under the work folder when that exists (where a build puts them then);
// empty with neither.
std::string CopyFolderInUse(int folderItem) {
  const std::string folder = FileCopyFolder(folderItem);
  if (!folder.empty() && platform::DirectoryExists(folder)) return folder;
  const std::string temp = platform::JoinPath(workDir, "TEMP");
  return platform::DirectoryExists(temp) ? temp : std::string();
}

// The copy scans: nothing unless the switch item is "1"; the folder in use.
void ScanCopyOutputs(int switchItem, int folderItem, const char* ext, platform::StringList& list) {
  list.Clear();
  if (FileCopyItem(switchItem) != "1") return;
  const std::string folder = CopyFolderInUse(folderItem);
  if (folder.empty()) return;
  Fill(list, ListFilesByAge(folder, ext));
}

std::string DropExtension(const std::string& name) {
  return name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
}

// A name that may be joined to a folder: not empty, ".", ".." or a path.
bool SafeName(const std::string& diskName) { return IsPlainEntryName(diskName); }

// Removes one file when it is a regular file or a link (a link goes, its
// target stays). Nothing is reported.
void RemoveFile(const std::string& folder, const std::string& diskName) {
  if (folder.empty() || !SafeName(diskName)) return;
  const std::string dot = diskName.substr(std::min(diskName.rfind('.'), diskName.size()));
  const std::string path = platform::JoinPath(folder, DocFileInFolder(folder, diskName, dot));
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return;
  unlink(path.c_str());
}

void RunClearView() {
  if (ListHooks().ClearView) ListHooks().ClearView();
}

// The text files that stand for the documents without a device: the text
// copies when they are made; else the stored texts of the user folder, which
// are then all there is of a document, so that what a session made is listed
// again after a restart and a deletion keeps the other rows.
std::vector<std::string> ListedTextFiles() {
  ScanTxtOutputs();
  if (FileCopyItem(2) == "1") return App().txtFileList.Lines();
  return ListFilesByAge(CurrentUserTextFolder(), ".txt");
}

void MarkRowsFromScans();

// The rebuild has just listed the .pdb copies, the text copies or both: the
// marks are set from those lists, not from a second listing of the same
// folders a moment later.
void FinishRebuild(bool pdbListed, bool txtListed) {
  DocList().EndUpdate();
  if (!pdbListed) ScanPdbOutputs();
  if (!txtListed) ScanTxtOutputs();
  MarkRowsFromScans();
}

}  // namespace

DocListUi& DocList() {
  if (Active()) return *Active();
  return MemoryList();
}

MemoryDocList& MemoryList() {
  static MemoryDocList list;
  return list;
}

void SetDocList(DocListUi* list) { Active() = list; }

void UseMemoryDocList() {
  Active() = nullptr;
  MemoryList().Clear();
  {
    ViewSinks v;
    v.addDocListRow = [](const std::string& name, int image) {
      const int row = MemoryList().AddRow(name, "");
      MemoryList().SetRowImage(row, image);
      return row;
    };
    v.setDocListRowSubImage = [](int row, int image) {
      if (row >= 0 && row < MemoryList().RowCount()) MemoryList().SetRowSubImage(row, image);
    };
    SetViewSinks(std::move(v));
  }
}

DocListHooks& ListHooks() {
  static DocListHooks hooks;
  return hooks;
}

// ---- scans ----

namespace {
FolderListingFailure& LastListingFailure() {
  static FolderListingFailure failure;
  return failure;
}
}  // namespace

FolderListingFailure TakeFolderListingFailure() { return std::exchange(LastListingFailure(), FolderListingFailure{}); }

std::vector<std::string> ListFilesByAge(const std::string& folder, const std::string& ext) {
  struct Entry {
    std::string name;
    struct timespec time;
  };
  std::vector<Entry> entries;
  // A copy folder may be a link to a folder elsewhere: the outputs are
  // written through it, and listed through it. Only the files in it must be
  // files of their own.
  if (folder.empty() || !platform::DirectoryExists(folder)) return {};
  const bool whole = platform::ListFolder(folder, [&](const char* entry) {
    const std::string name = entry;
    struct stat st {};
    if (SafeName(name) && EndsWithNoCase(name, ext) && IsRegularFile(platform::JoinPath(folder, name), &st))
      entries.push_back(Entry{name, st.st_mtim});
    return true;
  });
  // A folder gone in between is as a missing one; any other failure is kept
  // for the caller to tell: the list must not pass for whole.
  if (!whole && errno != ENOENT && errno != ENOTDIR) LastListingFailure() = FolderListingFailure{folder, errno};
  std::sort(entries.begin(), entries.end(), [](const Entry& x, const Entry& y) {
    if (x.time.tv_sec != y.time.tv_sec) return x.time.tv_sec < y.time.tv_sec;
    if (x.time.tv_nsec != y.time.tv_nsec) return x.time.tv_nsec < y.time.tv_nsec;
    return x.name < y.name;
  });
  std::vector<std::string> names;
  names.reserve(entries.size());
  for (Entry& e : entries) names.push_back(std::move(e.name));
  return names;
}

std::string DocFileInFolder(const std::string& folder, const std::string& diskName, std::string_view ext) {
  struct stat st {};
  if (folder.empty() || ext.empty() || diskName.size() < ext.size() || !EndsWithNoCase(diskName, ext) ||
      lstat(platform::JoinPath(folder, diskName).c_str(), &st) == 0 || errno != ENOENT)
    return diskName;
  // The extension in capitals, as Windows programs write it, or in small
  // letters: each a look-up of its own, so that a delete of many rows whose
  // files are mostly missing never lists a large folder for each.
  const std::string stem = diskName.substr(0, diskName.size() - ext.size());
  for (const bool upper : {true, false}) {
    std::string name = stem;
    for (const char c : ext) name += static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(c))
                                                             : std::tolower(static_cast<unsigned char>(c)));
    if (name != diskName && lstat(platform::JoinPath(folder, name).c_str(), &st) == 0) return name;
  }
  return diskName;
}

bool ListHasDocFile(const std::vector<std::string>& list, const std::string& F, const std::string& ext) {
  const std::string want = platform::DiskFileName(F, ext);
  for (const std::string& name : list) {
    if (name.size() != want.size() || !EndsWithNoCase(name, ext)) continue;
    if (name.compare(0, name.size() - ext.size(), want, 0, want.size() - ext.size()) == 0) return true;
  }
  return false;
}

DocFileSet::DocFileSet(const std::vector<std::string>& list, std::string ext) : ext_(std::move(ext)) {
  stems_.reserve(list.size());
  for (const std::string& name : list)
    if (EndsWithNoCase(name, ext_)) stems_.insert(std::string_view(name).substr(0, name.size() - ext_.size()));
}

bool DocFileSet::Has(const std::string& F) const { return HasFile(platform::DiskFileName(F, ext_)); }

bool DocFileSet::HasFile(std::string_view diskName) const {
  if (diskName.size() < ext_.size() || !EndsWithNoCase(diskName, ext_)) return false;
  return stems_.count(diskName.substr(0, diskName.size() - ext_.size())) > 0;
}

std::string DocRowFileName(const std::string& F, const std::string& listedFile, std::string_view ext) {
  // The list is made of files whose extensions (".txt", ".pdb") have four
  // characters.
  constexpr std::size_t kListedExt = 4;
  constexpr std::size_t kNameMax = 255;
  if (listedFile.size() >= kListedExt) {
    if (ext.size() == kListedExt && EndsWithNoCase(listedFile, ext)) return listedFile;
    const std::string_view stem = std::string_view(listedFile).substr(0, listedFile.size() - kListedExt);
    if (stem.size() + ext.size() <= kNameMax) return std::string(stem) + std::string(ext);
  }
  // The program's own names; a longer extension is cut from a name read back
  // from a cut file name as the program cut it.
  if (ext == ".txt" || ext == ".pdb") return platform::DiskFileName(F, ext);
  return platform::DiskFileNameOfCutName(F, ext);
}

void ScanInstallPdb(const std::string& userDir) {
  AppState& a = App();
  a.pdbFileList.Clear();
  if (a.palmDesktopDir.empty()) return;
  ScanInstallFolderPdb(platform::PalmInstallFolder(a.palmDesktopDir, userDir));
}

void ScanPdbOutputs() {
  AppState& a = App();
  a.pdbFileList.Clear();
  std::string folder;
  if (a.NotForPalm == "0") folder = CurrentUserInstallFolder();
  else if (a.NotForPalm == "2") folder = FileCopyFolder(3);
  else return;
  Fill(a.pdbFileList, ListFilesByAge(folder, ".pdb"));
}

void ScanTxtOutputs() { ScanCopyOutputs(2, 4, ".txt", App().txtFileList); }
void ScanHtmlOutputs() { ScanCopyOutputs(5, 6, ".html", App().htmlFileList); }
void ScanJpgOutputs() { ScanCopyOutputs(19, 20, ".jpg", App().jpgFileList); }

std::string JpgPageFolderName(const std::string& txtDiskName) {
  std::string name = txtDiskName.size() > 4 ? txtDiskName.substr(0, txtDiskName.size() - 4) : std::string();
  return SafeName(name) ? name : std::string("_");
}

bool ListJpgPages(const std::string& folder, std::vector<std::string>& pages) {
  pages.clear();
  if (folder.empty() || !IsRealFolder(folder)) return true;
  const bool whole = platform::ListFolder(folder, [&pages](const char* entry) {
    std::string name = entry;
    if (SafeName(name) && EndsWithNoCase(name, ".jpg")) pages.push_back(std::move(name));
    return true;
  });
  if (!whole) pages.clear();
  return whole;
}

bool EmptyJpgPageFolder(const std::string& folder) {
  if (folder.empty() || !IsRealFolder(folder)) return true;
  std::vector<std::string> pages;
  if (!ListJpgPages(folder, pages)) return false;
  for (const std::string& name : pages) {
    const std::string path = platform::JoinPath(folder, name);
    if (IsRegularFile(path)) unlink(path.c_str());
  }
  // Pages are written through temporary files: those of a killed run go too.
  platform::RemoveStaleTempFiles(folder);
  return true;
}

// ---- list operations ----

void RebuildDocList() {
  RunClearView();
  TakeFolderListingFailure();
  RebuildDocListKeepingView();
  // A document folder that is there but cannot be read (at start-up with no
  // file descriptor left, or no permission) lists no document: said, so that
  // the empty list is not taken for documents lost. The files stay as they are.
  const FolderListingFailure failure = TakeFolderListingFailure();
  if (failure.folder.empty()) return;
  const bool outOfFiles = failure.error == EMFILE || failure.error == ENFILE;
  platform::TellOnStandardError("フォルダ " + failure.folder + " を読み込めません（" +
                                platform::SystemErrorTextUtf8(failure.error) +
                                "）。文書の一覧を表示できません。文書はそのまま残っています。");
  const std::string folder = platform::DiskPathToSjis(failure.folder);
  ShowStatus(J("フォルダ ") + folder + J(" を読み込めません。"));
  platform::MsgBox(J("フォルダ ") + folder + J(" を読み込めません。\n") +
                       (outOfFiles ? J("開いているファイルが多すぎます。\n") : std::string()) +
                       J("文書の一覧を表示できません。文書はそのまま残っています。"),
                   J("エラー"), platform::MB_OK | platform::MB_ICONERROR);
}

void RebuildDocListKeepingView() {
  AppState& a = App();
  DocListUi& list = DocList();
  list.BeginUpdate();
  list.Clear();
  a.docNameList.Clear();
  const bool pdbMode = a.NotForPalm == "0" || a.NotForPalm == "2";
  std::vector<std::string> taken;
  if (pdbMode) {
    ScanTxtOutputs();
    ScanPdbOutputs();
    taken = a.pdbFileList.Lines();
  } else {
    taken = ListedTextFiles();
  }
  for (const std::string& file : taken) {
    const std::string name = platform::Utf8ToSjis(DropExtension(file));
    list.AddRow(name, "", file);
    a.docNameList.Add(name);
  }
  // Both kinds are listed in the .pdb mode; the text copies in the other.
  FinishRebuild(pdbMode, true);
}

void RebuildDocListByNames() {
  AppState& a = App();
  RunClearView();
  DocListUi& list = DocList();
  // The names go in step with the rows: each row's file is taken with its
  // name, so that the row made again reaches the file it was listed from.
  std::vector<std::string> listed(a.docNameList.Count());
  for (std::size_t i = 0; i < listed.size() && static_cast<int>(i) < list.RowCount(); ++i)
    if (list.RowName(static_cast<int>(i)) == a.docNameList[i]) listed[i] = list.RowFile(static_cast<int>(i));
  list.BeginUpdate();
  list.Clear();
  const bool pdbMode = a.NotForPalm == "0" || a.NotForPalm == "2";
  if (pdbMode) ScanPdbOutputs();
  const std::vector<std::string> taken = pdbMode ? a.pdbFileList.Lines() : ListedTextFiles();
  const char* ext = pdbMode ? ".pdb" : ".txt";
  // The names keep step with the rows: a name whose document is gone leaves
  // both, so that the document made again under it is listed once.
  platform::StringList kept;
  const DocFileSet files(taken, ext);
  for (std::size_t i = 0; i < listed.size(); ++i) {
    const std::string& name = a.docNameList[i];
    if (files.HasFile(DocRowFileName(name, listed[i], ext))) {
      list.AddRow(name, "", listed[i]);
      kept.Add(name);
    }
  }
  a.docNameList = std::move(kept);
  FinishRebuild(pdbMode, !pdbMode);
}

void RemoveDuplicateDocs() {
  AppState& a = App();
  DocListUi& list = DocList();
  struct Kept {
    std::string name, caption, file;
  };
  // A named row stays only when no later row names its files: each name is
  // read once, and the last row of each is found through one table. Names
  // are compared as their files are named, so that a long name listed as
  // its files name it (cut, with a hash) meets the whole name it was cut from,
  // and a row listed from "Memo.TXT" meets the "Memo" just made again.
  const int n = list.RowCount();
  std::vector<std::string> names(static_cast<std::size_t>(n)), listed(static_cast<std::size_t>(n)),
      stems(static_cast<std::size_t>(n));
  std::unordered_map<std::string_view, int> last;
  last.reserve(names.size());
  for (int i = 0; i < n; ++i) {
    names[i] = list.RowName(i);
    if (names[i].empty()) continue;
    listed[i] = list.RowFile(i);
    stems[i] = DropExtension(DocRowFileName(names[i], listed[i], ".txt"));
    last[stems[i]] = i;
  }
  std::vector<Kept> kept;
  for (int i = 0; i < n; ++i)
    if (names[i].empty() || last[stems[i]] == i) kept.push_back(Kept{names[i], list.RowCaption(i), list.RowFile(i)});
  list.BeginUpdate();
  list.Clear();
  a.docNameList.Clear();
  for (const Kept& k : kept) {
    list.AddRow(k.name, k.caption, k.file);
    a.docNameList.Add(k.name);
  }
  list.EndUpdate();
  if (list.RowCount() > 0) {
    list.SelectRow(list.RowCount() - 1);
    if (ListHooks().JumpToIndexEntry) ListHooks().JumpToIndexEntry(1);
  }
}

void RefreshDocListIcons() {
  ScanPdbOutputs();
  ScanTxtOutputs();
  MarkRowsFromScans();
}

namespace {

// The rows' marks from the lists of .pdb and text copies just made; then the
// HTML copies are listed and their list page written.
void MarkRowsFromScans() {
  AppState& a = App();
  ScanHtmlOutputs();
  DocListUi& list = DocList();
  // Each row's marks are set once, to what they end as: a row whose marks
  // stay as they were is not touched. The list is drawn once afterwards,
  // not once for each row that changed.
  const DocFileSet pdbs(a.pdbFileList.Lines(), ".pdb"), txts(a.txtFileList.Lines(), ".txt");
  const int pdbImage = a.NotForPalm == "0" ? 0 : a.NotForPalm == "2" ? 1 : -1;
  list.BeginUpdate();
  for (int i = 0; i < list.RowCount(); ++i) {
    const std::string F = list.RowName(i), listed = list.RowFile(i);
    list.SetRowImage(i, pdbs.HasFile(DocRowFileName(F, listed, ".pdb")) ? pdbImage : -1);
    list.SetRowSubImage(i, txts.HasFile(DocRowFileName(F, listed, ".txt")) ? 2 : -1);
  }
  list.EndUpdate();
  if (ListHooks().WriteHtmlDocList) ListHooks().WriteHtmlDocList();
}

}  // namespace

int DeleteDocFiles(int kind) {
  const std::string install = CurrentUserInstallFolder();
  const std::string stored = CurrentUserTextFolder();
  // The .pdb and text copies lie where the build put them: in TEMP while
  // their folder is missing.
  const std::string pdbCopy = CopyFolderInUse(3), txtCopy = CopyFolderInUse(4), html = FileCopyFolder(6),
                    pdf = FileCopyFolder(24), jpg = FileCopyFolder(20);
  DocListUi& list = DocList();
  int last = -1;
  list.BeginUpdate();
  for (int row : list.SelectedRows()) {
    last = row;
    // The row holds the file-name form already; cleaning it once more would
    // take the "~" out of a long name that was cut with a hash.
    const std::string F = list.RowName(row), listed = list.RowFile(row);
    // An empty, "." or ".." name names no document of the program's: never
    // act on a folder. A row listed from a file reaches that file's name.
    if (listed.empty() && (F.empty() || F == "." || F == "..")) continue;
    const std::string txt = DocRowFileName(F, listed, ".txt"), pdb = DocRowFileName(F, listed, ".pdb");
    if (kind == 1) {
      const std::string htmlName = DocRowFileName(F, listed, ".html"), pdfName = DocRowFileName(F, listed, ".pdf");
      RemoveFile(stored, txt);
      RemoveFile(install, pdb);
      RemoveFile(install, htmlName);
      RemoveFile(install, pdfName);
      RemoveFile(txtCopy, txt);
      RemoveFile(pdbCopy, pdb);
      RemoveFile(html, htmlName);
      RemoveFile(pdf, pdfName);
      // The pages of a name that leaves no folder name of its own (a bare
      // ".txt") are no document's: the folder "_" is the program's own.
      if (!jpg.empty() && SafeName(DropExtension(txt))) {
        const std::string pages = platform::JoinPath(jpg, JpgPageFolderName(txt));
        TestLogStr("jpgDirName", platform::Utf8ToSjis(pages));
        if (IsRealFolder(pages)) {
          EmptyJpgPageFolder(pages);
          rmdir(pages.c_str());  // only when nothing else is left in it
        }
      }
    } else {
      RemoveFile(install, pdb);
      RemoveFile(pdbCopy, pdb);
    }
  }
  list.EndUpdate();
  if (kind == 1) RebuildDocListByNames();
  else RefreshDocListIcons();
  return last;
}

void D4Click() {
  DocListUi& list = DocList();
  const std::size_t n = list.SelectedRows().size();
  if (n == 0) return;
  const std::string text =
      n == 1 ? J("選択した文書を削除します。") : J("選択した") + std::to_string(n) + J("文書を削除します。");
  if (platform::MsgBox(text, J("削除確認"), platform::MB_YESNO) == platform::IDNO) return;
  const int top = list.TopRow();
  const int r = DeleteDocFiles(1);
  list.ScrollToTop(std::min(top, std::max(list.RowCount() - 1, 0)));
  if (list.RowCount() == 0) return;
  list.SelectRow(r >= 0 && r < list.RowCount() ? r : list.RowCount() - 1);
}

void K6Click() {
  DocListUi& list = DocList();
  const std::size_t n = list.SelectedRows().size();
  if (n == 0) return;
  const bool pdbOnly = App().NotForPalm == "2";
  std::string text;
  if (n == 1)
    text = pdbOnly ? J("選択した文書のPDBﾌｧｲﾙを削除します。") : J("選択した文書を予約解除します。");
  else
    text = J("選択した") + std::to_string(n) + (pdbOnly ? J("文書のPDBﾌｧｲﾙを削除します。") : J("文書を予約解除します。"));
  if (platform::MsgBox(text, J("予約解除確認"), platform::MB_YESNO) == platform::IDNO) return;
  DeleteDocFiles(2);
}

std::pair<int, int> DocListColumnWidths(int listWidth, int column1Width) {
  const std::string& mode = App().NotForPalm;
  const int c0 = (mode == "0" || mode == "2") ? 15 : 1;
  return {c0, listWidth - c0 - column1Width - 25};
}
