// The reserved-document list ListView1: its rows are built from the files on
// disk for the current Palm user, marked with icons for the files that exist,
// kept in step with docNameList, de-duplicated, deleted and un-reserved. Also
// the four folder scans whose file lists other parts of the program read.
//
// The file lists (pdbFileList, txtFileList, htmlFileList, jpgFileList) hold
// the bare on-disk names (UTF-8, with their extension), as the exit clean-up
// does; a row's name is the CP932 file-name form F of the document, whose
// files are platform::DiskFileName(F, ext). A row listed from a file on disk
// keeps that file's name beside it, and its files are named after that file
// (DocRowFileName): a name another program wrote need not be the one the
// program would write for F.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// The rows of the list as the logic sees them. The main window's tree widget
// and an in-memory list (no window) both implement it.
class DocListUi {
 public:
  virtual ~DocListUi() = default;
  virtual int RowCount() const = 0;
  virtual std::string RowName(int row) const = 0;     // CP932 file-name form
  virtual std::string RowCaption(int row) const = 0;  // the row's own caption
  // The file on disk the row was listed from (its name with its extension,
  // UTF-8); empty for a row added for a document just made.
  virtual std::string RowFile(int row) const = 0;
  virtual int RowImage(int row) const = 0;            // -1 none, 0 reserved, 1 .pdb copied
  virtual int RowSubImage(int row) const = 0;         // -1 none, 2 text copy
  virtual void Clear() = 0;
  // Adds a row (empty first sub-item, no images) listed from the file named
  // listedFile (empty: none); returns its index.
  virtual int AddRow(const std::string& name, const std::string& caption, const std::string& listedFile) = 0;
  int AddRow(const std::string& name, const std::string& caption) { return AddRow(name, caption, {}); }
  virtual void SetRowImage(int row, int image) = 0;
  virtual void SetRowSubImage(int row, int image) = 0;
  virtual std::vector<int> SelectedRows() const = 0;
  // Makes row the only selected row and gives it the focus mark (a changed
  // selection opens the row in the viewer).
  virtual void SelectRow(int row) = 0;
  virtual int TopRow() const = 0;
  virtual void ScrollToTop(int row) = 0;
  virtual void BeginUpdate() {}
  virtual void EndUpdate() {}
};

// The list without a window.
class MemoryDocList : public DocListUi {
 public:
  struct Row {
    std::string name, caption;
    int image = -1, subImage = -1;
    bool selected = false;
    std::string file;  // listed from
  };
  std::vector<Row> rows;
  int top = 0;
  int current = -1;

  int RowCount() const override { return static_cast<int>(rows.size()); }
  std::string RowName(int r) const override { return rows[r].name; }
  std::string RowCaption(int r) const override { return rows[r].caption; }
  std::string RowFile(int r) const override { return rows[r].file; }
  int RowImage(int r) const override { return rows[r].image; }
  int RowSubImage(int r) const override { return rows[r].subImage; }
  void Clear() override;
  using DocListUi::AddRow;
  int AddRow(const std::string& name, const std::string& caption, const std::string& listedFile) override;
  void SetRowImage(int r, int image) override { rows[r].image = image; }
  void SetRowSubImage(int r, int image) override { rows[r].subImage = image; }
  std::vector<int> SelectedRows() const override;
  void SelectRow(int r) override;
  int TopRow() const override { return top; }
  void ScrollToTop(int r) override { top = r; }
};

// The list in use: the main window's once it is wired, else an in-memory one.
DocListUi& DocList();
// Uses list (not owned); nullptr goes back to the in-memory list.
void SetDocList(DocListUi* list);
// Runs without a window: an empty in-memory list that also receives the rows
// the install pipeline adds (replaces the view sinks; tests).
void UseMemoryDocList();
// The in-memory list (tests).
MemoryDocList& MemoryList();

// What the list needs of the viewer and of the output writers. Each hook does
// nothing while empty.
struct DocListHooks {
  std::function<void()> ClearView;                 // empty the editor and the index tree
  std::function<void(int entry)> JumpToIndexEntry;  // show an index entry of the open text
  std::function<void()> WriteHtmlDocList;           // the HTML document list page
};
DocListHooks& ListHooks();

// ---- scans ----
// The .pdb files of a Palm user's Install folder (user folder name in CP932),
// sorted by name.
void ScanInstallPdb(const std::string& userDir);
void ScanPdbOutputs();
void ScanTxtOutputs();
void ScanHtmlOutputs();
void ScanJpgOutputs();

// The normal files of folder whose names end in ext (any case), oldest first
// (the same time: by name). A missing folder gives nothing.
std::vector<std::string> ListFilesByAge(const std::string& folder, const std::string& ext);
// The last folder ListFilesByAge could not read though it was there (no file
// descriptor left, no permission), with the error; taking it clears it.
struct FolderListingFailure {
  std::string folder;  // on disk; empty when every listing worked
  int error = 0;
};
FolderListingFailure TakeFolderListingFailure();

// True when list holds the on-disk name of document F with ext (the extension
// compared in any case).
bool ListHasDocFile(const std::vector<std::string>& list, const std::string& F, const std::string& ext);

// ListHasDocFile for many names over one list: the list is read once, and
// each name is then found without reading it again. Holds views into list,
// which must outlive it.
class DocFileSet {
 public:
  DocFileSet(const std::vector<std::string>& list, std::string ext);
  bool Has(const std::string& F) const;
  // True when the list holds the file named diskName, its extension in any
  // case.
  bool HasFile(std::string_view diskName) const;

 private:
  std::string ext_;
  // The names that end in ext, without it.
  std::unordered_set<std::string_view> stems_;
};

// The JPEG pages folder of a document whose stored text is named txtDiskName
// (its .txt name on disk): that name less its last four characters; "_" when
// that leaves an empty, "." or ".." name.
std::string JpgPageFolderName(const std::string& txtDiskName);
// The names of the .jpg files (any case) lying in folder, as EmptyJpgPageFolder
// finds them (none for a folder that is not there or is a link). False, with
// errno set and no name, when the folder cannot be listed whole.
bool ListJpgPages(const std::string& folder, std::vector<std::string>& pages);
// Removes the .jpg files (any case) lying in folder, and the temporary files
// that a killed run left there; other files, sub-folders and links stay, and
// a folder that is itself a link is left alone. False, with errno set and
// nothing removed, when the folder is there but cannot be listed whole.
bool EmptyJpgPageFolder(const std::string& folder);

// ---- list operations ----
void RebuildDocList();
// The rows of RebuildDocList, while the editor keeps what it shows.
void RebuildDocListKeepingView();
void RebuildDocListByNames();
void RemoveDuplicateDocs();
void RefreshDocListIcons();
// kind 1 deletes the documents of the selected rows, kind 2 cancels their
// reservation. Returns the index of the last selected row handled, -1 when
// none was selected.
int DeleteDocFiles(int kind);
void D4Click();  // "選択文書を削除(&D)"
void K6Click();  // "選択文書の予約解除(&K)"

// Column widths for the list's width: {column 0, column 2}.
std::pair<int, int> DocListColumnWidths(int listWidth, int column1Width);
