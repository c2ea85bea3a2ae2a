// "pdfﾌｧｲﾙ転送(&P)": every file of the PDF folder, or the files the user picks,
// copied into the PDF transfer folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>

#include "core/AppState.h"
#include "core/Helpers.h"
#include "core/Status.h"
#include "output/PdfFolderTransfer.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::ScriptedDialogs;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// Each test gets a fresh temp folder as the work folder, with a PDF folder "pdf" and a transfer
// folder "to" made inside it and written into the settings before the test body runs.
struct PdfTransfer : ::testing::Test {
  TempDir dir;
  testing_support::WorkDirScope scope{dir.path()};
  std::string pdf = dir.file("pdf"), target = dir.file("to");
  void SetUp() override {
    ResetApp();
    fs::create_directories(pdf);
    fs::create_directories(target);
    Folders(pdf, target);
  }
  // Starts from 30 empty tab-separated items so items 24, 26 and 27 exist, then puts the PDF
  // folder in item 24, "1" in item 26 and the transfer folder in item 27, both paths converted
  // with Utf8ToSjis.
  void Folders(const std::string& from, const std::string& to) {
    std::string o(30, '\t');
    o = SetAnsiStrItem(o, platform::Utf8ToSjis(from), '\t', 24);
    o = SetAnsiStrItem(o, "1", '\t', 26);
    App().fileCopyDir = SetAnsiStrItem(o, platform::Utf8ToSjis(to), '\t', 27);
  }
  // The question both commands ask: a fixed line, a label line, then the transfer folder as the
  // test gave it, each line ending in a newline.
  std::string Confirmation() const { return "pdfﾌｧｲﾙを転送します。\n＜転送先＞\n" + target + "\n"; }
};

}  // namespace

TEST_F(PdfTransfer, AllCopiesRegularFilesAndFailsWhenOneCannotBeCopied) {
  WriteFile(pdf + "/b.pdf", "B");
  WriteFile(pdf + "/a.pdf", "A");
  // Any regular file at the top level is transferred, not only .pdf files, which makes the count
  // three with a.pdf and b.pdf.
  WriteFile(pdf + "/notes.txt", "other files go too");
  // The dot file, the subfolder with its contents and the named pipe must all stay behind; a pipe
  // is not a regular file, and opening one for reading waits for a writer.
  WriteFile(pdf + "/.hidden.pdf", "stays");
  fs::create_directories(pdf + "/sub");
  WriteFile(pdf + "/sub/in.pdf", "stays");
  ASSERT_EQ(mkfifo((pdf + "/pipe.pdf").c_str(), 0644), 0);
  // An older a.pdf already in the transfer folder shows that an existing file is overwritten.
  WriteFile(target + "/a.pdf", "old");

  ScriptedDialogs dialogs;
  dialogs.ExpectMessage(Confirmation(), platform::IDOK);
  T8Click();
  EXPECT_EQ(dialogs.shown().at(0), Confirmation());
  EXPECT_EQ(StatusText(), J("3個のpdfﾌｧｲﾙを転送しました。"));
  EXPECT_EQ(ReadFile(target + "/a.pdf"), "A");  // replaced without asking
  EXPECT_EQ(ReadFile(target + "/b.pdf"), "B");
  EXPECT_EQ(ReadFile(target + "/notes.txt"), "other files go too");
  for (const char* left : {".hidden.pdf", "sub", "pipe.pdf"}) EXPECT_FALSE(fs::exists(target + "/" + left)) << left;
  // A run where every file is copied writes no error log in the work folder.
  EXPECT_FALSE(fs::exists(dir.file("ErrLog.txt")));

  // A file that cannot be copied (here a folder holds its name, as a full
  // disk refuses one) is never told as transferred: the error log names it.
  WriteFile(pdf + "/c.pdf", "C");
  fs::create_directories(target + "/c.pdf");
  dialogs.ExpectMessage(Confirmation(), platform::IDOK);
  T8Click();
  EXPECT_EQ(StatusText(), J("転送できませんでした。"));
  // The blocking folder is left in place, and the file copied in the first run still holds its
  // content.
  EXPECT_TRUE(fs::is_directory(target + "/c.pdf"));
  EXPECT_EQ(ReadFile(target + "/b.pdf"), "B");
  const std::string log = ReadFile(dir.file("ErrLog.txt"));
  // rfind at position 0 checks that the log starts with the failure message and CRLF; the failing
  // destination path, in Shift-JIS, comes later in the log.
  EXPECT_EQ(log.rfind(J("転送できませんでした。") + "\r\n", 0), 0u) << log;
  EXPECT_NE(log.find(platform::Utf8ToSjis(target + "/c.pdf") + "\r\n"), std::string::npos) << log;
}

TEST_F(PdfTransfer, AllOnAnEmptyFolderAndCancel) {
  {
    ScriptedDialogs dialogs;
    // An empty PDF folder still brings up the question, and the status then reports failure
    // because no file was transferred.
    dialogs.ExpectMessage("pdfﾌｧｲﾙを転送します。", platform::IDOK);
    T8Click();
    EXPECT_EQ(StatusText(), J("転送できませんでした。"));
  }
  WriteFile(pdf + "/a.pdf", "A");
  // Clears the failure message so the cancel case below can show that the status is left
  // untouched.
  ShowStatus("");
  ScriptedDialogs dialogs;
  dialogs.ExpectMessage("pdfﾌｧｲﾙを転送します。", platform::IDCANCEL);
  T8Click();
  EXPECT_FALSE(fs::exists(target + "/a.pdf"));
  EXPECT_EQ(StatusText(), "");
}

TEST_F(PdfTransfer, MissingFoldersStopBothCommandsBeforeAnyQuestion) {
  WriteFile(dir.file("file.pdf"), "x");
  // Each case gives the two folder settings and the path the single error box must name: a missing
  // PDF folder is named even when the transfer folder is missing too, an empty transfer path gives
  // an empty name, and a transfer path that is a file counts as missing.
  const struct {
    std::string from, to, box;
  } cases[] = {
      {dir.file("gone"), dir.file("gone2"), dir.file("gone")},  // the PDF folder first
      {pdf, dir.file("gone2"), dir.file("gone2")},
      {pdf, "", ""},
      {pdf, dir.file("file.pdf"), dir.file("file.pdf")},
  };
  // Both the transfer-all command and the pick-files command run for every case, with the settings
  // and the scripted dialogs renewed each time.
  for (const auto& c : cases)
    for (void (*command)() : {&T8Click, &N39Click}) {
      Folders(c.from, c.to);
      ScriptedDialogs dialogs;
      dialogs.ExpectMessage(c.box + "が見つかりません。");
      command();
      // Only the error box is shown, so neither the file picker nor the confirmation came up.
      EXPECT_EQ(dialogs.shown().size(), 1u);
      EXPECT_EQ(dialogs.shown().at(0), c.box + "が見つかりません。");
    }
}

TEST_F(PdfTransfer, ChosenFilesAreCopied) {
  WriteFile(pdf + "/one.pdf", "1");
  // A file name outside ASCII has to pass through picking and copying unchanged.
  WriteFile(pdf + "/二.pdf", "2");
  ScriptedDialogs dialogs;
  dialogs.ExpectOpen({pdf + "/one.pdf", pdf + "/二.pdf"}).ExpectMessage(Confirmation(), platform::IDOK);
  N39Click();
  EXPECT_EQ(StatusText(), J("2個のpdfﾌｧｲﾙを転送しました。"));
  EXPECT_EQ(ReadFile(target + "/one.pdf"), "1");
  EXPECT_EQ(ReadFile(target + "/二.pdf"), "2");
  EXPECT_FALSE(fs::exists(dir.file("ErrLog.txt")));

  // One chosen file that cannot be copied fails the command; the others go.
  fs::remove(target + "/one.pdf");
  fs::remove(target + "/二.pdf");
  // A folder named "二.pdf" blocks that copy; picking it first shows that a failure does not stop
  // one.pdf, which comes after it, from being copied.
  fs::create_directories(target + "/二.pdf");
  ScriptedDialogs failing;
  failing.ExpectOpen({pdf + "/二.pdf", pdf + "/one.pdf"}).ExpectMessage(Confirmation(), platform::IDOK);
  N39Click();
  EXPECT_EQ(StatusText(), J("転送できませんでした。"));
  EXPECT_EQ(ReadFile(target + "/one.pdf"), "1");
  EXPECT_NE(ReadFile(dir.file("ErrLog.txt")).find(platform::Utf8ToSjis(target + "/二.pdf")), std::string::npos);

  // A chosen file gone before it was read is named where it was.
  fs::remove(dir.file("ErrLog.txt"));
  // The same scripted dialogs object takes a new script; gone.pdf never existed, and the log names
  // its source path rather than a destination.
  failing.ExpectOpen({pdf + "/gone.pdf"}).ExpectMessage(Confirmation(), platform::IDOK);
  N39Click();
  EXPECT_EQ(StatusText(), J("転送できませんでした。"));
  EXPECT_NE(ReadFile(dir.file("ErrLog.txt")).find(platform::Utf8ToSjis(pdf + "/gone.pdf") + "\r\n"), std::string::npos);

  // Cancelled dialog: no question, nothing copied.
  fs::remove(target + "/one.pdf");
  ScriptedDialogs cancelled;
  // An empty selection stands for a cancelled picker: no message is shown and no file is copied.
  cancelled.ExpectOpen({});
  N39Click();
  EXPECT_TRUE(cancelled.shown().empty());
  EXPECT_FALSE(fs::exists(target + "/one.pdf"));
}
