// The document list without a window: scans, rebuilds, de-duplication,
// deletion and un-reserving.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "docbuild/DocumentList.h"
#include "docbuild/DocumentViewer.h"
#include "docbuild/FileCommands.h"
#include "tests/docbuild/InstallFixture.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using testing_support::ScriptedDialogs;
using testing_support::WriteFile;

namespace {

// Writes a file whose modification time is `age` seconds after a fixed time.
void WriteAged(const std::string& path, int age, const std::string& data = "x") {
  fs::create_directories(fs::path(path).parent_path());
  WriteFile(path, data);
  fs::last_write_time(path, fs::file_time_type(std::chrono::seconds(1'600'000'000 + age)));
}

std::vector<std::string> Names(const platform::StringList& l) { return l.Lines(); }

std::vector<std::string> RowNames() {
  std::vector<std::string> out;
  for (const auto& r : MemoryList().rows) out.push_back(r.name);
  return out;
}

struct ListFixture : InstallFixture {
  explicit ListFixture(const std::string& mode) : InstallFixture(mode) { UseMemoryDocList(); }
  ~ListFixture() { ListHooks() = DocListHooks{}; }
  std::string Install(const std::string& name, const std::string& user = "TaroU") const {
    return PdbPath(name, user);
  }
  std::string Stored(const std::string& name, const std::string& user = "TaroU") const {
    return Path(user + "/" + platform::DiskFileName(name, ".txt"));
  }
  void SetCopyFolders() {
    for (const char* d : {"pdb", "txt", "html", "pdf", "jpg"}) fs::create_directories(Path(d));
    std::string o = "1\t1\t" + Path("pdb") + "\t" + Path("txt") + "\t1\t" + Path("html") + "\t";
    o = SetAnsiStrItem(o, "1", '\t', 19);
    o = SetAnsiStrItem(o, Path("jpg"), '\t', 20);
    o = SetAnsiStrItem(o, "1", '\t', 23);
    o = SetAnsiStrItem(o, Path("pdf"), '\t', 24);
    App().fileCopyDir = o;
  }
};

}  // namespace

// A .pdb copy folder that is a link to a folder elsewhere lists the
// documents written into it; a file that is a link is still not one of them.
TEST(DocListScan, ACopyFolderReachedThroughALinkIsListed) {
  ListFixture f("2");
  WriteAged(f.Path("real/A.pdb"), 1);
  WriteAged(f.Path("other.pdb"), 2);
  fs::create_directory_symlink(f.Path("real"), f.Path("pdb"));
  fs::create_symlink(f.Path("other.pdb"), f.Path("real/B.pdb"));
  App().fileCopyDir = "1\t0\t" + f.Path("pdb") + "\t\t";
  RebuildDocList();
  EXPECT_EQ(RowNames(), std::vector<std::string>{"A"});
}

TEST(DocListScan, CopyScansUseTheirFolderOrTempSortedOldestFirstAnyCase) {
  ListFixture f("1");
  AppState& a = App();
  fs::create_directories(f.Path("TEMP"));
  WriteAged(f.Path("TEMP/b.txt"), 30);
  WriteAged(f.Path("TEMP/A.TXT"), 10);
  WriteAged(f.Path("TEMP/c.txt"), 20);
  WriteAged(f.Path("TEMP/skip.pdb"), 5);
  fs::create_directory(f.Path("TEMP/dir.txt"));

  a.fileCopyDir = "0\t0\t\t" + f.Path("missing") + "\t";
  ScanTxtOutputs();
  EXPECT_TRUE(a.txtFileList.Empty());  // switch off

  a.fileCopyDir = "0\t1\t\t" + f.Path("missing") + "\t";
  ScanTxtOutputs();
  EXPECT_EQ(Names(a.txtFileList), (std::vector<std::string>{"A.TXT", "c.txt", "b.txt"}));

  fs::create_directories(f.Path("copies"));
  WriteAged(f.Path("copies/z.txt"), 1);
  a.fileCopyDir = "0\t1\t\t" + f.Path("copies") + "\t";
  ScanTxtOutputs();
  EXPECT_EQ(Names(a.txtFileList), (std::vector<std::string>{"z.txt"}));

  fs::remove_all(f.Path("TEMP"));
  a.fileCopyDir = "0\t1\t\t" + f.Path("missing") + "\t1\t\t";
  ScanTxtOutputs();
  ScanHtmlOutputs();
  EXPECT_TRUE(a.txtFileList.Empty());
  EXPECT_TRUE(a.htmlFileList.Empty());
}

TEST(DocListScan, PdbScanFollowsTheDeviceMode) {
  ListFixture f("0");
  AppState& a = App();
  WriteAged(f.Install("new"), 20);
  WriteAged(f.Install("old"), 10);
  WriteAged(f.Path("pdbcopy/copy.PDB"), 1);
  a.fileCopyDir = "1\t0\t" + f.Path("pdbcopy") + "\t\t";

  ScanPdbOutputs();
  EXPECT_EQ(Names(a.pdbFileList), (std::vector<std::string>{"old.pdb", "new.pdb"}));
  a.NotForPalm = "2";
  ScanPdbOutputs();
  EXPECT_EQ(Names(a.pdbFileList), (std::vector<std::string>{"copy.PDB"}));
  a.NotForPalm = "1";
  ScanPdbOutputs();
  EXPECT_TRUE(a.pdbFileList.Empty());

  ScanInstallPdb("TaroU");
  EXPECT_EQ(a.pdbFileList.Count(), 2u);
  ScanInstallPdb("..");
  EXPECT_TRUE(a.pdbFileList.Empty());
}

// The set built once for a whole list finds a document's file exactly as the
// scan of the list does: the extension in any case, the name in its own.
TEST(DocListScan, TheFileSetFindsWhatTheListScanFinds) {
  const std::vector<std::string> files = {"Memo.pdb", "Other.PDB", "memo2.pdb", "Cut.txt", ".pdb", "pdb", "A.pdb.txt"};
  for (const char* ext : {".pdb", ".txt"}) {
    const DocFileSet set(files, ext);
    for (const char* name : {"Memo", "memo", "Other", "memo2", "Memo2", "Cut", "", "A.pdb", "A", "pdb", ".", "x"}) {
      SCOPED_TRACE(std::string(ext) + " " + name);
      EXPECT_EQ(set.Has(name), ListHasDocFile(files, name, ext));
    }
  }
  EXPECT_TRUE(DocFileSet(files, ".pdb").Has("Other"));
  EXPECT_FALSE(DocFileSet(files, ".pdb").Has("memo"));
}

TEST(DocListRebuild, ListsByDeviceModeWithIcons) {
  ListFixture f("0");
  AppState& a = App();
  f.SetCopyFolders();
  WriteAged(f.Install(J("日報")), 10);
  WriteAged(f.Install("Memo"), 20);
  WriteAged(f.Path("txt/" + platform::DiskFileName(J("日報"), ".txt")), 5);
  int cleared = 0;
  ListHooks().ClearView = [&] { ++cleared; };

  RebuildDocList();
  EXPECT_EQ(cleared, 1);
  EXPECT_EQ(RowNames(), (std::vector<std::string>{J("日報"), "Memo"}));
  EXPECT_EQ(Names(a.docNameList), RowNames());
  const auto& rows = MemoryList().rows;
  EXPECT_EQ(rows[0].image, 0);
  EXPECT_EQ(rows[0].subImage, 2);
  EXPECT_EQ(rows[1].image, 0);
  EXPECT_EQ(rows[1].subImage, -1);

  // Copy-folder mode: the .pdb copies with image 1.
  a.NotForPalm = "2";
  WriteAged(f.Path("pdb/Memo.pdb"), 3);
  RebuildDocList();
  ASSERT_EQ(RowNames(), (std::vector<std::string>{"Memo"}));
  EXPECT_EQ(rows[0].image, 1);

  // No device and no text copy switch: the documents are the stored texts
  // of the user folder, and this user has none.
  a.NotForPalm = "1";
  a.fileCopyDir = "0\t0\t\t\t";
  RebuildDocList();
  EXPECT_TRUE(RowNames().empty());
}

// Without a device and with no text copies (a new data folder's settings),
// the documents made in one session are listed again after a restart, and
// deleting one of them keeps the others in the list.
TEST(DocListRebuild, WithoutDeviceOrTextCopiesTheStoredTextsAreListed) {
  ListFixture f("1");
  App().fileCopyDir = "0\t0\tC:\tC:\t";
  fs::create_directories(f.Path("in"));
  for (const std::string& name : {std::string("A"), J("表示"), std::string("C")}) {
    const std::string file = f.Path("in/" + platform::DiskFileName(name, ".txt"));
    WriteFile(file, name + " body\r\n");
    App().installFileName = 1;
    QuickInstallFile(file);
  }
  ASSERT_EQ(RowNames(), (std::vector<std::string>{"A", J("表示"), "C"}));
  // The next start: the names in the order they were made, oldest first.
  WriteAged(f.Stored("A", "USER"), 1, "A");
  WriteAged(f.Stored(J("表示"), "USER"), 2, "B");
  WriteAged(f.Stored("C", "USER"), 3, "C");
  RebuildDocList();
  ASSERT_EQ(RowNames(), (std::vector<std::string>{"A", J("表示"), "C"}));
  EXPECT_EQ(Names(App().docNameList), RowNames());
  for (const auto& row : MemoryList().rows) {
    EXPECT_EQ(row.image, -1);
    EXPECT_EQ(row.subImage, -1);
  }
  EXPECT_TRUE(App().txtFileList.Empty());  // no text copy is claimed

  MemoryList().SelectRow(1);
  {
    ScriptedDialogs d;
    d.ExpectMessage("選択した文書を削除します。", platform::IDYES);
    D4Click();
  }
  EXPECT_FALSE(fs::exists(f.Stored(J("表示"), "USER")));
  EXPECT_EQ(RowNames(), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(MemoryList().SelectedRows(), std::vector<int>{1});
}

TEST(DocListRebuild, RemoveDuplicateDocsKeepsTheLastOfEqualNames) {
  ListFixture f("1");
  int jumped = 0;
  ListHooks().JumpToIndexEntry = [&](int k) { jumped = k; };
  for (const char* n : {"A", "B", "A", "", ""}) MemoryList().AddRow(n, "");
  RemoveDuplicateDocs();
  EXPECT_EQ(RowNames(), (std::vector<std::string>{"B", "A", "", ""}));
  EXPECT_EQ(Names(App().docNameList), RowNames());
  EXPECT_EQ(MemoryList().SelectedRows(), std::vector<int>{3});
  EXPECT_EQ(jumped, 1);
}

// A name too long for a file name is listed after a restart as its files
// name it (cut, with a hash); made again, the document is listed under its
// whole name. Both rows name the same files: one stays.
TEST(DocListRebuild, RemoveDuplicateDocsTakesACutLongNameForItsWholeName) {
  ListFixture f("1");
  std::string whole;
  for (int i = 0; i < 100; ++i) whole += J("あ");
  const std::string onDisk = platform::DiskFileName(whole, ".txt");
  const std::string listed = platform::Utf8ToSjis(onDisk.substr(0, onDisk.size() - 4));
  ASSERT_NE(listed, whole);
  for (const std::string& n : {listed, std::string("B"), whole}) MemoryList().AddRow(n, "");
  RemoveDuplicateDocs();
  EXPECT_EQ(RowNames(), (std::vector<std::string>{"B", whole}));
  EXPECT_EQ(Names(App().docNameList), RowNames());
}

TEST(DocListDelete, DeletesEveryFileOfTheSelectedDocumentAndSelectsTheNextRow) {
  ListFixture f("0");
  f.SetCopyFolders();
  for (const char* n : {"A", "B", "C"}) {
    WriteAged(f.Install(n), n[0]);
    WriteAged(f.Stored(n), 1);
  }
  for (const char* p : {"txt/B.txt", "pdb/B.pdb", "html/B.html", "pdf/B.pdf", "jpg/B/p1.jpg"})
    WriteAged(f.Path(p), 1);
  const std::string installHtml = (fs::path(f.Install("B")).parent_path() / "B.html").string();
  WriteAged(installHtml, 1);
  // A link named like a page folder leads elsewhere: its target stays.
  WriteAged(f.Path("elsewhere/keep.jpg"), 1);
  fs::create_symlink(f.Path("elsewhere"), f.Path("jpg/C"));
  RebuildDocList();
  ASSERT_EQ(RowNames(), (std::vector<std::string>{"A", "B", "C"}));

  MemoryList().SelectRow(1);
  {
    ScriptedDialogs d;
    d.ExpectMessage("選択した文書を削除します。", platform::IDNO);
    D4Click();
  }
  EXPECT_TRUE(fs::exists(f.Install("B")));

  {
    ScriptedDialogs d;
    d.ExpectMessage("選択した文書を削除します。", platform::IDYES);
    D4Click();
  }
  for (const std::string& p : {f.Install("B"), f.Stored("B"), f.Path("txt/B.txt"), f.Path("pdb/B.pdb"),
                               f.Path("html/B.html"), f.Path("pdf/B.pdf"), f.Path("jpg/B"),
                               installHtml})
    EXPECT_FALSE(fs::exists(p)) << p;
  EXPECT_EQ(RowNames(), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(MemoryList().SelectedRows(), std::vector<int>{1});  // the row now at the deleted index

  // Deleting the last row selects the new last row; the linked page folder
  // is not followed.
  {
    ScriptedDialogs d;
    d.ExpectMessage("選択した文書を削除します。", platform::IDYES);
    D4Click();
  }
  EXPECT_EQ(RowNames(), (std::vector<std::string>{"A"}));
  EXPECT_EQ(MemoryList().SelectedRows(), std::vector<int>{0});
  EXPECT_TRUE(fs::exists(f.Path("elsewhere/keep.jpg")));
  EXPECT_TRUE(fs::exists(f.Stored("A")));
}

// The Palm user chosen in the install dialog: the list then shows that
// user's documents, as after ﾕｰｻﾞｰ選択, so that a row opens and deletes the
// files it names. A build that only formats keeps its text in view.
TEST(DocListRebuild, AUserChosenInTheInstallDialogListsThatUsersDocuments) {
  ListFixture f("0");
  // Documents made an hour ago: a new build lists after them.
  for (const std::string& p : {f.Install("OnlyTaro"), f.Stored("OnlyTaro"), f.Install("OnlyHana", "HanaU"),
                               f.Stored("OnlyHana", "HanaU")}) {
    WriteAged(p, 0);
    fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::hours(1));
  }
  RebuildDocList();
  ASSERT_EQ(RowNames(), std::vector<std::string>{"OnlyTaro"});

  auto build = [](int user, const char* title, void (InstallDialogModel::*button)()) {
    SetInstallDialogRunner([=](InstallDialogModel& m) {
      m.s.userIndex = user;
      m.s.userText = App().palmUserNameList[user];
      m.s.titleText = title;
      m.s.checked[7] = false;  // no date stamp
      (m.*button)();
    });
    SetEditorText(J("本文\r\n"));
    SpeedButton1Click();
  };
  build(1, "New", &InstallDialogModel::Button1Click);
  EXPECT_EQ(App().currentUserDir, "HanaU");
  EXPECT_EQ(RowNames(), (std::vector<std::string>{"OnlyHana", "New"}));
  EXPECT_EQ(Names(App().docNameList), RowNames());
  EXPECT_EQ(MemoryList().SelectedRows(), std::vector<int>{1});
  EXPECT_EQ(MemoryList().rows[0].image, 0);

  // Deleting the first row removes Hana's document; Taro's stay.
  MemoryList().SelectRow(0);
  {
    ScriptedDialogs d;
    d.ExpectMessage("選択した文書を削除します。", platform::IDYES);
    D4Click();
  }
  EXPECT_FALSE(fs::exists(f.Install("OnlyHana", "HanaU")));
  EXPECT_TRUE(fs::exists(f.Install("OnlyTaro")));
  EXPECT_EQ(RowNames(), std::vector<std::string>{"New"});

  build(0, "Draft", &InstallDialogModel::Button4Click);  // 整形のみ
  EXPECT_EQ(RowNames(), std::vector<std::string>{"OnlyTaro"});
  EXPECT_NE(EditorText().find(J("本文")), std::string::npos);
  EXPECT_TRUE(fs::exists(f.Stored("Draft")));
}

// A copy folder that is missing sends the copies to TEMP for the session;
// the list shows them from there, and deleting a row deletes them there.
TEST(DocListDelete, CopiesInTempWhileTheirFolderIsMissingAreDeleted) {
  ListFixture f("1");
  App().fileCopyDir = "1\t1\t" + f.Path("missing") + "\t" + f.Path("missing") + "\t";
  WriteAged(f.Path("TEMP/A.txt"), 1);
  WriteAged(f.Path("TEMP/A.pdb"), 1);
  WriteAged(f.Stored("A", "USER"), 1);
  WriteAged(f.Path("TEMP/B.txt"), 2);
  RebuildDocList();
  ASSERT_EQ(RowNames(), (std::vector<std::string>{"A", "B"}));
  MemoryList().SelectRow(0);
  {
    ScriptedDialogs d;
    d.ExpectMessage("選択した文書を削除します。", platform::IDYES);
    D4Click();
  }
  for (const char* p : {"TEMP/A.txt", "TEMP/A.pdb", "USER/A.txt"}) EXPECT_FALSE(fs::exists(f.Path(p))) << p;
  EXPECT_TRUE(fs::exists(f.Path("TEMP/B.txt")));
  EXPECT_EQ(RowNames(), std::vector<std::string>{"B"});
}

TEST(DocListDelete, EmptyOrDotNamesDeleteNothing) {
  ListFixture f("1");
  App().fileCopyDir = "0\t1\t\t" + f.Path("txt") + "\t";
  WriteAged(f.Path("txt/keep.txt"), 1);
  WriteAged(f.Stored("keep", "USER"), 1);
  for (const char* n : {"", ".", ".."}) MemoryList().AddRow(n, "");
  for (auto& r : MemoryList().rows) r.selected = true;
  {
    ScriptedDialogs d;
    d.ExpectMessage("選択した3文書を削除します。", platform::IDYES);
    D4Click();
  }
  EXPECT_TRUE(fs::exists(f.Path("txt/keep.txt")));
  EXPECT_TRUE(fs::exists(f.Stored("keep", "USER")));
}

// A deleted document's name is gone from the list's names as well: made
// again and listed once, it is not listed twice when another row is deleted
// later, and the list is the one a restart shows.
TEST(DocListDelete, ADeletedDocumentMadeAgainStaysOneRowAfterTheNextDelete) {
  ListFixture f("1");
  App().fileCopyDir = "0\t1\t\t" + f.Path("txt") + "\t";
  for (const char* d : {"in", "txt"}) fs::create_directories(f.Path(d));
  const auto make = [&](const std::string& name) {
    const std::string file = f.Path("in/" + name + ".txt");
    WriteFile(file, name + " body\r\n");
    App().installFileName = 1;
    QuickInstallFile(file);
  };
  const auto remove = [](int row) {
    MemoryList().SelectRow(row);
    ScriptedDialogs d;
    d.ExpectMessage("選択した文書を削除します。", platform::IDYES);
    D4Click();
  };
  for (const char* n : {"A", "B", "C"}) make(n);
  ASSERT_EQ(RowNames(), (std::vector<std::string>{"A", "B", "C"}));
  remove(0);
  ASSERT_EQ(RowNames(), (std::vector<std::string>{"B", "C"}));
  make("A");
  ASSERT_EQ(RowNames(), (std::vector<std::string>{"B", "C", "A"}));
  remove(0);
  EXPECT_EQ(RowNames(), (std::vector<std::string>{"C", "A"}));
  EXPECT_EQ(Names(App().docNameList), RowNames());
  remove(0);
  EXPECT_EQ(RowNames(), (std::vector<std::string>{"A"}));
  EXPECT_TRUE(fs::exists(f.Path("txt/A.txt")));
}

TEST(DocListDelete, UnreserveRemovesOnlyThePdbsAndKeepsTheRow) {
  ListFixture f("0");
  f.SetCopyFolders();
  WriteAged(f.Install("A"), 1);
  WriteAged(f.Install("B"), 2);
  WriteAged(f.Path("pdb/A.pdb"), 1);
  WriteAged(f.Path("txt/A.txt"), 1);
  WriteAged(f.Stored("A"), 1);
  RebuildDocList();
  MemoryList().rows[0].selected = true;
  {
    ScriptedDialogs d;
    d.ExpectMessage("選択した文書を予約解除します。", platform::IDYES);
    K6Click();
  }
  EXPECT_FALSE(fs::exists(f.Install("A")));
  EXPECT_FALSE(fs::exists(f.Path("pdb/A.pdb")));
  EXPECT_TRUE(fs::exists(f.Stored("A")));
  EXPECT_TRUE(fs::exists(f.Path("txt/A.txt")));
  ASSERT_EQ(RowNames(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(MemoryList().rows[0].image, -1);
  EXPECT_EQ(MemoryList().rows[0].subImage, 2);
  EXPECT_EQ(MemoryList().rows[1].image, 0);

  // Copy-folder mode asks about the PDB files; No changes nothing.
  App().NotForPalm = "2";
  for (auto& r : MemoryList().rows) r.selected = true;
  {
    ScriptedDialogs d;
    d.ExpectMessage("選択した2文書のPDBﾌｧｲﾙを削除します。", platform::IDNO);
    K6Click();
  }
  EXPECT_TRUE(fs::exists(f.Install("B")));
}

TEST(DocListColumns, FirstColumnByDeviceMode) {
  ListFixture f("1");
  EXPECT_EQ(DocListColumnWidths(300, 15), (std::pair<int, int>{1, 259}));
  App().NotForPalm = "2";
  EXPECT_EQ(DocListColumnWidths(300, 15), (std::pair<int, int>{15, 245}));
}

// After a restart the rows are read back from the file names. A name too long
// for the disk was cut and ends in "~" and a hash, and a file the user put
// there may hold a blank: such a row still names its files, so its text opens
// and deleting it removes them all, also the copies of a longer extension,
// which were cut a little shorter.
TEST(DocListDelete, RowsReadBackFromLongOrBlankNamesOpenAndDelete) {
  std::string japanese, mixed = "ab";
  for (int i = 0; i < 120; ++i) japanese += J("あ");
  for (int i = 0; i < 100; ++i) mixed += J("表") + "x";
  for (const std::string& name : {japanese, mixed, std::string(300, 'a'), std::string("my notes")}) {
    SCOPED_TRACE(name.size());
    ListFixture f("0");
    f.SetCopyFolders();
    std::vector<std::string> files = {f.Install(name), f.Stored(name)};
    for (const char* ext : {".html", ".pdf"}) {
      files.push_back(f.Path(std::string(ext + 1) + "/" + platform::DiskFileName(name, ext)));
      files.push_back((fs::path(f.Install(name)).parent_path() / platform::DiskFileName(name, ext)).string());
    }
    for (const std::string& file : files) WriteAged(file, 1, "text\r\n");
    RebuildDocList();
    ASSERT_EQ(MemoryList().rows.size(), 1u);
    const std::string row = MemoryList().rows[0].name;
    EXPECT_EQ(MemoryList().rows[0].image, 0);
    EXPECT_EQ(StoredTextPath(row), f.Stored(name));
    MemoryList().SelectRow(0);
    {
      ScriptedDialogs d;
      d.ExpectMessage("選択した文書を削除します。", platform::IDYES);
      D4Click();
    }
    for (const std::string& file : files) EXPECT_FALSE(fs::exists(file)) << file;
    EXPECT_TRUE(MemoryList().rows.empty());
  }
}

// Documents another program wrote with their extensions in capitals
// ("Memo.PDB", "Memo.TXT", as Windows programs often name them) are listed,
// and their row opens that text and deletes those files. A file whose name
// differs in its stem is another document and stays.
TEST(DocListDelete, FilesWithCapitalExtensionsOpenAndDelete) {
  ListFixture f("0");
  f.SetCopyFolders();
  const std::string install = fs::path(f.Install("Memo")).parent_path().string();
  const std::vector<std::string> files = {install + "/Memo.PDB", f.Path("TaroU/Memo.TXT"), f.Path("txt/Memo.TXT"),
                                          f.Path("pdb/Memo.PDB"), f.Path("html/Memo.HTML")};
  for (const std::string& file : files) WriteAged(file, 1, "text\r\n");
  WriteAged(f.Path("TaroU/MEMO.txt"), 1, "other\r\n");
  RebuildDocList();
  ASSERT_EQ(RowNames(), std::vector<std::string>{"Memo"});
  EXPECT_EQ(MemoryList().rows[0].image, 0);
  EXPECT_EQ(MemoryList().rows[0].subImage, 2);
  EXPECT_EQ(StoredTextPath("Memo"), f.Path("TaroU/Memo.TXT"));
  MemoryList().SelectRow(0);
  {
    ScriptedDialogs d;
    d.ExpectMessage("選択した文書を削除します。", platform::IDYES);
    D4Click();
  }
  for (const std::string& file : files) EXPECT_FALSE(fs::exists(file)) << file;
  EXPECT_TRUE(fs::exists(f.Path("TaroU/MEMO.txt")));
  EXPECT_TRUE(MemoryList().rows.empty());
}

// Stored texts another program wrote under names the program never writes
// (a name that begins with a dot, kept by the program as "_"; a bare ".txt";
// an extension in mixed case) are listed, and each row reaches the file it
// was listed from: 全保存 takes each text once, and deleting a row removes
// that file and never the program's "_memo.txt" of another row.
TEST(DocListDelete, RowsListedFromDotOrMixedCaseNamesReachTheirOwnFiles) {
  ListFixture f("1");
  const std::vector<std::pair<std::string, std::string>> files = {
      {".memo.txt", "dot"}, {"_memo.txt", "under"}, {".txt", "bare"}, {"Mixed.Txt", "mixed"}};
  int age = 0;
  for (const auto& [name, text] : files) WriteAged(f.Path("USER/" + name), ++age, text + "\r\n");
  RebuildDocList();
  ASSERT_EQ(RowNames(), (std::vector<std::string>{".memo", "_memo", "", "Mixed"}));

  const std::string all = f.Path("all.txt");
  {
    ScriptedDialogs d;
    d.ExpectSave(all);
    Z1Click();
  }
  const std::string saved = testing_support::ReadFile(all);
  const std::string rule = saved.substr(0, saved.find('\r'));
  ASSERT_FALSE(rule.empty());
  EXPECT_EQ(saved,
            rule + "\r\ndot\r\n" + rule + "\r\nunder\r\n" + rule + "\r\nbare\r\n" + rule + "\r\nmixed\r\n");

  const auto remove = [](int row) {
    MemoryList().SelectRow(row);
    ScriptedDialogs d;
    d.ExpectMessage("選択した文書を削除します。", platform::IDYES);
    D4Click();
  };
  remove(0);
  EXPECT_FALSE(fs::exists(f.Path("USER/.memo.txt")));
  EXPECT_TRUE(fs::exists(f.Path("USER/_memo.txt")));
  ASSERT_EQ(RowNames(), (std::vector<std::string>{"_memo", "", "Mixed"}));
  remove(2);
  remove(1);
  EXPECT_FALSE(fs::exists(f.Path("USER/.txt")));
  EXPECT_FALSE(fs::exists(f.Path("USER/Mixed.Txt")));
  EXPECT_EQ(RowNames(), std::vector<std::string>{"_memo"});
  EXPECT_TRUE(fs::exists(f.Path("USER/_memo.txt")));
}

// The same in the Palm list, whose rows come from the Install folder: each
// row's marks follow its own text copy, un-reserving takes its own .pdb, and
// deleting it takes every file of its name and none of the program's
// "_memo" document beside it.
TEST(DocListDelete, PalmRowsListedFromDotOrMixedCaseNamesMarkUnreserveAndDelete) {
  ListFixture f("0");
  f.SetCopyFolders();
  const std::string install = fs::path(f.Install("x")).parent_path().string();
  WriteAged(install + "/Mixed.Pdb", 3);
  WriteAged(f.Path("TaroU/Mixed.Txt"), 1, "mixed\r\n");
  const std::vector<std::string> dotFiles = {install + "/.memo.pdb", install + "/.memo.html", f.Path("TaroU/.memo.txt"),
                                             f.Path("txt/.memo.txt"), f.Path("pdb/.memo.pdb"), f.Path("html/.memo.html"),
                                             f.Path("pdf/.memo.pdf")};
  const std::vector<std::string> underFiles = {install + "/_memo.pdb", f.Path("TaroU/_memo.txt"), f.Path("html/_memo.html"),
                                               f.Path("pdb/_memo.pdb")};
  for (const std::string& file : dotFiles) WriteAged(file, 1);
  for (const std::string& file : underFiles) WriteAged(file, 1);
  RebuildDocList();
  ASSERT_EQ(RowNames(), (std::vector<std::string>{".memo", "_memo", "Mixed"}));
  for (const auto& row : MemoryList().rows) {
    EXPECT_EQ(row.image, 0) << row.name;
    EXPECT_EQ(row.subImage, row.name == ".memo" ? 2 : -1) << row.name;
  }

  MemoryList().SelectRow(2);
  {
    ScriptedDialogs d;
    d.ExpectMessage("選択した文書を予約解除します。", platform::IDYES);
    K6Click();
  }
  EXPECT_FALSE(fs::exists(install + "/Mixed.Pdb"));
  EXPECT_TRUE(fs::exists(f.Path("TaroU/Mixed.Txt")));
  EXPECT_EQ(MemoryList().rows[2].image, -1);

  MemoryList().SelectRow(0);
  {
    ScriptedDialogs d;
    d.ExpectMessage("選択した文書を削除します。", platform::IDYES);
    D4Click();
  }
  for (const std::string& file : dotFiles) EXPECT_FALSE(fs::exists(file)) << file;
  for (const std::string& file : underFiles) EXPECT_TRUE(fs::exists(file)) << file;
  EXPECT_EQ(RowNames(), std::vector<std::string>{"_memo"});
}

// With no file descriptor left at start-up (a limit set far too low) the
// user folder cannot be listed: said in the box and on the standard error,
// not shown as a list with no document, and every stored text stays.
TEST(DocListRebuild, AFolderThatCannotBeListedIsToldNotShownEmpty) {
  ListFixture f("1");
  App().fileCopyDir = "0\t0\tC:\tC:\t";
  WriteAged(f.Stored("A", "USER"), 1, "A");
  ScriptedDialogs dialogs;
  dialogs.ExpectMessage("を読み込めません。\n開いているファイルが多すぎます。\n文書の一覧を表示できません。");
  testing::internal::CaptureStderr();
  testing_support::NoFreeDescriptors noDescriptors;
  ASSERT_TRUE(noDescriptors.ok());
  RebuildDocList();
  noDescriptors.End();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("フォルダ " + f.Path("USER") + " を読み込めません（開いているファイルが多すぎます）"), std::string::npos)
      << err;
  EXPECT_TRUE(RowNames().empty());
  EXPECT_EQ(testing_support::ReadFile(f.Stored("A", "USER")), "A");

  // With descriptors again the same folder lists its text, without a word.
  RebuildDocList();
  EXPECT_EQ(RowNames(), std::vector<std::string>{"A"});
}
