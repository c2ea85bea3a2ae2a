// The PocketPC transfer commands against the device stand-in: the folder
// "PocketPC" of the work folder.
#include <gtest/gtest.h>

#include <QLabel>
#include <QWindow>
#include <filesystem>

#include "core/AppState.h"
#include "core/Globals.h"
#include "core/MainForm.h"
#include "core/Status.h"
#include "output/JpegPages.h"
#include "output/PocketPcProgress.h"
#include "output/PocketPcTransfer.h"
#include "platform/Codec.h"
#include "tests/support/GuiApp.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::ScriptedDialogs;
using testing_support::WriteFile;

namespace {

// Records the open dialog's request before answering from the script.
class RecordingDialogs : public ScriptedDialogs {
 public:
  std::vector<std::string> OpenFiles(const platform::FileDialogRequest& r) override {
    requests.push_back(r);
    return ScriptedDialogs::OpenFiles(r);
  }
  std::vector<platform::FileDialogRequest> requests;
};

class PocketPc : public ::testing::Test {
 protected:
  void SetUp() override {
    GuiApp();
    ResetApp();
    fs::create_directories(Device() + "/My Documents");
    fs::create_directories(Device() + "/My Pictures");
    for (const char* d : {"pdb", "txt", "html", "jpg", "pdf"}) fs::create_directories(Out(d));
    WriteFile(Out("pdb") + "/a.pdb", "PDB-A");
    WriteFile(Out("txt") + "/a.txt", "TXT-A");
    WriteFile(Out("txt") + "/b.txt", "TXT-B");
    WriteFile(Out("html") + "/a.html", "HTML-A");
    WriteFile(Out("jpg") + "/p0001.jpg", "JPG-1");
    WriteFile(Out("jpg") + "/p0002.jpg", "JPG-2");
    App().pdbFileList.SetText("a.pdb\n");
    App().txtFileList.SetText("a.txt\nb.txt\ngone.txt\n");
    App().htmlFileList.SetText("a.html\n");
    App().jpgFileList.SetText("stale.jpg\n");
    form_ = std::make_unique<TMainForm>(std::vector<std::string>{"folivant"});
  }
  void TearDown() override { form_.reset(); }

  std::string Device() const { return dir_.file("PocketPC"); }
  std::string Out(const std::string& kind) const { return dir_.file("out/" + kind); }
  // fileCopyDir with the given items on ("1"); folders and device folders filled in.
  void Switches(std::initializer_list<int> on) {
    std::vector<std::string> v(27, "0");
    v[2] = Out("pdb"), v[3] = Out("txt"), v[5] = Out("html"), v[19] = Out("jpg"), v[23] = Out("pdf");
    v[12] = "\\My Documents";
    v[20] = "\\My Pictures";
    v[17] = v[26] = "";
    for (int n : on) v[n - 1] = "1";
    std::string s;
    for (const auto& item : v) s += platform::Utf8ToSjis(item) + "\t";
    App().fileCopyDir = s;
  }
  std::string U(const std::string& sjis) const { return platform::SjisToUtf8(sjis); }

  testing_support::TempDir dir_;
  testing_support::WorkDirScope scope_{dir_.path()};
  std::unique_ptr<TMainForm> form_;
};

}  // namespace

TEST_F(PocketPc, CopyResults) {
  WriteFile(dir_.file("x.txt"), "X");
  EXPECT_EQ(CopyFileToPocketPC(dir_.file("none.txt"), "\\x.txt"), 0);
  EXPECT_EQ(CopyFileToPocketPC(dir_.file("x.txt"), platform::Utf8ToSjis("\\My Documents\\ｘ.txt")), 1);
  EXPECT_EQ(ReadFile(Device() + "/My Documents/ｘ.txt"), "X");
  EXPECT_EQ(CopyFileToPocketPC(dir_.file("x.txt"), "\\Nowhere\\x.txt"), -3);
  EXPECT_EQ(CopyFileToPocketPC(dir_.file("x.txt"), "\\My Documents\\..\\x.txt"), -3);
  fs::rename(Device(), dir_.file("unplugged"));
  EXPECT_EQ(CopyFileToPocketPC(dir_.file("x.txt"), "\\x.txt"), -1);
  fs::create_directory_symlink(dir_.file("gone"), Device());
  EXPECT_EQ(CopyFileToPocketPC(dir_.file("x.txt"), "\\x.txt"), -2);
}

TEST_F(PocketPc, FolderCommandSendsEveryKindThatIsOn) {
  Switches({1, 2, 5, 14, 15, 16, 19, 22});
  ScriptedDialogs dialogs;
  dialogs.ExpectMessage("PocketPCへファイルを転送します。接続を確認してください。", platform::IDOK);
  SpeedButton17Click(*form_);
  const std::string& ask = dialogs.shown().at(0);
  EXPECT_NE(ask.find(Out("txt") + "\n転送ファイル数：3\n"), std::string::npos) << ask;
  // The .jpg list was scanned again before it was counted.
  EXPECT_NE(ask.find(Out("jpg") + "\n転送ファイル数：2\n"), std::string::npos) << ask;
  EXPECT_NE(ask.find("＜転送先＞\n\\My Documents\n\\My Pictures\n"), std::string::npos) << ask;
  EXPECT_EQ(ReadFile(Device() + "/My Documents/a.pdb"), "PDB-A");
  EXPECT_EQ(ReadFile(Device() + "/My Documents/b.txt"), "TXT-B");
  EXPECT_EQ(ReadFile(Device() + "/My Documents/a.html"), "HTML-A");
  EXPECT_EQ(ReadFile(Device() + "/My Pictures/p0002.jpg"), "JPG-2");
  // A listed name whose file is gone is skipped and not counted.
  EXPECT_EQ(U(StatusText()), "6個のファイルをPocetPCへ転送しました。");
  EXPECT_EQ(FormActiveSync, nullptr);
}

TEST_F(PocketPc, FolderCommandWithOnlyThePdfSwitchSendsNothing) {
  Switches({25});
  ScriptedDialogs dialogs;
  dialogs.ExpectMessage("", platform::IDOK);
  SpeedButton17Click(*form_);
  EXPECT_EQ(dialogs.shown().at(0),
            "PocketPCへファイルを転送します。接続を確認してください。\n＜転送元＞\n＜転送先＞\n");
  EXPECT_EQ(U(StatusText()), "0個のファイルをPocetPCへ転送しました。");
  EXPECT_EQ(dialogs.shown().size(), 1u);

  // Cancelling the question sends nothing.
  Switches({2, 15});
  dialogs.ExpectMessage("", platform::IDCANCEL);
  SpeedButton17Click(*form_);
  EXPECT_FALSE(fs::exists(Device() + "/My Documents/a.txt"));
}

TEST_F(PocketPc, FolderCommandReportsAnyFailedKind) {
  Switches({1, 2, 14, 15, 19, 22});
  ScriptedDialogs dialogs;
  // A missing .jpg device folder: the other kinds are still sent, then the box.
  fs::remove(Device() + "/My Pictures");
  dialogs.ExpectMessage("", platform::IDOK).ExpectMessage("PocetPCへ転送できません。");
  SpeedButton17Click(*form_);
  EXPECT_EQ(ReadFile(Device() + "/My Documents/a.txt"), "TXT-A");
  EXPECT_EQ(U(StatusText()), "3個のファイルをPocetPCへ転送しました。");

  // A .pdb that cannot be written, then the .txt files sent: still reported.
  fs::create_directories(Device() + "/My Pictures");
  fs::remove(Device() + "/My Documents/a.pdb");
  fs::create_directories(Device() + "/My Documents/a.pdb");
  dialogs.ExpectMessage("", platform::IDOK).ExpectMessage("PocetPCへ転送できません。");
  SpeedButton17Click(*form_);
  EXPECT_EQ(U(StatusText()), "4個のファイルをPocetPCへ転送しました。");
  EXPECT_EQ(dialogs.remaining(), 0u);
  fs::remove(Device() + "/My Documents/a.pdb");

  // No device at all: each kind ends at its first file; the count stays 0.
  fs::remove_all(Device());
  dialogs.ExpectMessage("", platform::IDOK).ExpectMessage("rapi.dllがみつかりません。");
  SpeedButton17Click(*form_);
  EXPECT_EQ(U(StatusText()), "0個のファイルをPocetPCへ転送しました。");
}

TEST_F(PocketPc, FileChoiceStartsInTheFirstSwitchedFolderAndStopsAtAFailure) {
  Switches({14});
  RecordingDialogs dialogs;
  fs::create_directories(Device() + "/My Documents/b.txt");  // the second file's name is taken by a folder
  dialogs.ExpectOpen({Out("txt") + "/a.txt", Out("txt") + "/b.txt", Out("pdb") + "/a.pdb"});
  dialogs.ExpectMessage("転送ファイル数：3\n＜転送先＞\n\\My Documents\n", platform::IDOK);
  N35Click(*form_);
  ASSERT_EQ(dialogs.requests.size(), 1u);
  EXPECT_EQ(dialogs.requests[0].initialDir, Out("pdb"));
  EXPECT_EQ(dialogs.requests[0].filterIndex, 1);
  EXPECT_TRUE(dialogs.requests[0].multiSelect);
  EXPECT_EQ(U(dialogs.requests[0].title), "ﾌｧｲﾙを開く");
  EXPECT_EQ(U(StatusText()), "PocetPCへ転送できません。");
  EXPECT_EQ(ReadFile(Device() + "/My Documents/a.txt"), "TXT-A");
  EXPECT_FALSE(fs::exists(Device() + "/My Documents/a.pdb"));

  // Only the .jpg switch: its folder and filter; the .jpg device folder.
  Switches({22});
  dialogs.ExpectOpen({Out("jpg") + "/p0001.jpg"});
  dialogs.ExpectMessage("＜転送先＞\n\\My Pictures\n", platform::IDOK);
  N35Click(*form_);
  EXPECT_EQ(dialogs.requests[1].initialDir, Out("jpg"));
  EXPECT_EQ(dialogs.requests[1].filterIndex, 4);
  EXPECT_EQ(U(StatusText()), "1個のファイルをPocetPCへ転送しました。");
  EXPECT_EQ(ReadFile(Device() + "/My Pictures/p0001.jpg"), "JPG-1");

  // A cancelled choice does nothing.
  dialogs.ExpectOpen({});
  N35Click(*form_);
}

// A name Shift_JIS cannot hold would reach the device with "?" in its place,
// where "Zoë.pdf" and "Zoè.pdf" would take one name, the second replacing the
// first. Such a file is refused as one the device cannot write.
TEST_F(PocketPc, NamesShiftJisCannotHoldAreRefused) {
  Switches({25});
  ScriptedDialogs dialogs;
  WriteFile(Out("pdf") + "/Zoë.pdf", "PDF-E");
  WriteFile(Out("pdf") + "/Zoè.pdf", "PDF-F");
  WriteFile(Out("pdf") + "/日本語.pdf", "PDF-J");
  dialogs.ExpectOpen({Out("pdf") + "/日本語.pdf", Out("pdf") + "/Zoë.pdf", Out("pdf") + "/Zoè.pdf"});
  dialogs.ExpectMessage("転送ファイル数：3\n", platform::IDOK);
  N35Click(*form_);
  EXPECT_EQ(U(StatusText()), "PocetPCへ転送できません。");
  EXPECT_EQ(ReadFile(Device() + "/My Documents/日本語.pdf"), "PDF-J");
  EXPECT_EQ(std::distance(fs::directory_iterator(Device() + "/My Documents"), fs::directory_iterator()), 1);

  // The folder command: the kind ends at such a name, with the box.
  Switches({2, 15});
  App().txtFileList.SetText("a.txt\nnaïve.txt\ncafé.txt\nb.txt\n");  // naïve.txt is gone: passed by
  WriteFile(Out("txt") + "/café.txt", "TXT-C");
  dialogs.ExpectMessage("", platform::IDOK).ExpectMessage("PocetPCへ転送できません。");
  SpeedButton17Click(*form_);
  EXPECT_EQ(U(StatusText()), "1個のファイルをPocetPCへ転送しました。");
  EXPECT_EQ(ReadFile(Device() + "/My Documents/a.txt"), "TXT-A");
  EXPECT_FALSE(fs::exists(Device() + "/My Documents/caf?.txt"));
}

// The progress window is on the screen, its label showing the file being
// sent, while the transfer runs: shown without the events that put it on
// the screen, it stood as an empty frame over what was there before until
// the transfer had ended.
TEST_F(PocketPc, TheProgressWindowIsOnTheScreenWhileFilesAreSent) {
  Switches({2, 15});
  std::vector<std::string> seen;
  debugMode = true;
  SetTraceSink([&](const std::string& line) {
    if (line.rfind("bufStr=", 0) != 0) return;
    const QWindow* window = FormActiveSync ? FormActiveSync->windowHandle() : nullptr;
    seen.push_back(std::string(window && window->isExposed() ? "shown " : "hidden ") +
                   (FormActiveSync ? FormActiveSync->Label1()->text().toStdString() : ""));
  });
  ScriptedDialogs dialogs;
  dialogs.ExpectMessage("", platform::IDOK);
  SpeedButton17Click(*form_);
  SetTraceSink({});
  debugMode = false;
  EXPECT_EQ(seen, (std::vector<std::string>{"shown (1/3)a.txt", "shown (2/3)b.txt", "shown (3/3)gone.txt"}));
  EXPECT_EQ(ReadFile(Device() + "/My Documents/b.txt"), "TXT-B");
}
