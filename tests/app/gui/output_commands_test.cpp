// The output writers and transfer commands as a user meets them: documents
// built from the main window with text copies, HTML pages and the iPod
// transfer switched on, then sent to an iPod folder.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QTreeWidget>
#include <filesystem>
#include <memory>
#include <set>

#include "app/Wiring.h"
#include "core/AppState.h"
#include "core/Helpers.h"
#include "core/MainForm.h"
#include "core/Status.h"
#include "docbuild/FileCommands.h"
#include "platform/Codec.h"
#include "platform/DateTime.h"
#include "platform/DiskName.h"
#include "platform/Registry.h"
#include "tests/output/PageChecks.h"
#include "tests/support/GuiApp.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::ScriptedDialogs;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// Collects the bare names of the entries directly inside the folder, without descending, so a
// transfer's result can be compared whatever order the directory lists them in.
std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
  return out;
}

}  // namespace

TEST(OutputCommands, QuickInstallsMakePagesAndTheIpodGetsTheirNotes) {
  GuiApp();
  InstallSubsystemHooks();
  ResetApp();
  TempDir dir, registry;
  const fs::path oldCwd = fs::current_path();
  const std::string work = dir.file("work");
  // The work folder and the three output folders are siblings under one temporary folder, and the
  // work folder becomes the current one.
  for (const char* sub : {"work", "copies", "html", "ipod"}) fs::create_directories(dir.file(sub));
  fs::current_path(work);
  {
    testing_support::WorkDirScope scope(work);
    platform::SetRegistryRoot(registry.path());
    // Installs run with no real pause between them.
    FileHooks().Wait = [](double) {};
    ScriptedDialogs dialogs;
    TMainForm form({"folivant"});
    ConnectMainWindow(form);
    form.show();
    QApplication::processEvents();
    ASSERT_TRUE(form.startupDone());

    // The option line starts as 30 empty tab-separated items. Items 2, 5 and 17 are set to "1" and
    // items 4, 6 and 18 name the copies, HTML and iPod folders, with the paths converted to
    // Shift_JIS.
    std::string o(30, '\t');
    for (auto [item, value] : {std::pair{2, std::string("1")}, {4, dir.file("copies")}, {5, std::string("1")},
                               {6, dir.file("html")}, {17, std::string("1")}, {18, dir.file("ipod")}})
      o = SetAnsiStrItem(o, platform::Utf8ToSjis(value), '\t', item);
    App().fileCopyDir = o;
    // Applies the new option line to the window; the next line checks that it turned the iPod
    // command on.
    form.ApplyIpodPdfOptions();
    ASSERT_TRUE(form.Item("iPodI1")->isEnabled());

    // Quick installs are named after the time: one minute apart.
    TDateTime now = platform::EncodeDate(2011, 2, 3) + platform::EncodeTime(4, 5, 6);
    // The clock reads now by reference, so moving now forward one minute after each quick install
    // gives the second document a different name from the first.
    platform::SetClock([&now] { return now; });
    // The first text carries <, >, & and @, and the second a query with &. The pages checked below
    // must escape them.
    for (const char* text : {"一つ目の文書 <script>x</script> & a&b@x.jp\n本文\n", "二つ目の文書\nhttp://w.jp/?a=1&b=2\n"}) {
      QGuiApplication::clipboard()->setText(QString::fromUtf8(text));
      form.Item("Q1")->trigger();
      now += platform::EncodeTime(0, 1, 0);
    }
    ASSERT_EQ(App().docNameList.Count(), 2u);
    for (const std::string& F : App().docNameList) {
      const std::string page = dir.file("html/" + platform::DiskFileName(F, ".html"));
      ASSERT_TRUE(fs::exists(page)) << page;
      EXPECT_EQ(output_checks::TidyComplaints(page), "") << page;
    }
    const std::string list = dir.file("html/FVNDCindex.html");
    ASSERT_TRUE(fs::exists(list));
    EXPECT_EQ(output_checks::TidyComplaints(list), "");

    WriteFile(dir.file("ipod/mine.txt"), "the user's own");
    form.Item("iPodI1")->trigger();
    EXPECT_EQ(StatusText(), J("4個のファイルをiPodへ転送しました。"));
    // Each document gets a .linx and a .txt file, numbered 001 and 002 in list order. The user's
    // own file sits outside FVN and is not counted.
    EXPECT_EQ(Names(dir.file("ipod/FVN")), (std::set<std::string>{"001.linx", "001001.txt", "002.linx", "002001.txt"}));

    // The first document deleted: the second transfer leaves only the
    // other's notes, and the user's file.
    dialogs.ExpectMessage("", platform::IDYES);
    const std::string gone = App().docNameList[0], kept = App().docNameList[1];
    QTreeWidget* rows = form.ListView1();
    rows->clearSelection();
    rows->setCurrentItem(rows->topLevelItem(0));
    rows->topLevelItem(0)->setSelected(true);
    // The click is emitted as a user's would be, so the window takes row 0 as the chosen document.
    emit rows->itemClicked(rows->topLevelItem(0), 2);
    QApplication::processEvents();
    // The command is enabled by hand so that it can be triggered whatever state left it disabled.
    form.Item("D4")->setEnabled(true);
    form.Item("D4")->trigger();
    ASSERT_EQ(rows->topLevelItemCount(), 1);
    EXPECT_EQ(App().docNameList.Lines(), std::vector<std::string>{kept});
    // The list page is written again without it.
    EXPECT_EQ(ReadFile(list).find(gone), std::string::npos);
    EXPECT_NE(ReadFile(list).find(kept), std::string::npos);
    form.Item("SpeedButton18")->trigger();
    EXPECT_EQ(StatusText(), J("2個のファイルをiPodへ転送しました。"));
    // With the first document gone, the kept document is now numbered 001, and its old 002 files
    // are removed.
    EXPECT_EQ(Names(dir.file("ipod/FVN")), (std::set<std::string>{"001.linx", "001001.txt"}));
    EXPECT_NE(ReadFile(dir.file("ipod/FVN/001001.txt")).find(J("二つ目の文書")), std::string::npos);
    EXPECT_EQ(ReadFile(dir.file("ipod/mine.txt")), "the user's own");
    EXPECT_EQ(output_checks::TidyComplaints(list), "");
    form.close();
    QApplication::processEvents();
    platform::SetClock({});
  }
  fs::current_path(oldCwd);
}
