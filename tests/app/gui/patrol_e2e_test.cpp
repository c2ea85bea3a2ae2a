// A start-up patrol through the main window as the program builds it: the
// settings ask for a file patrol of changed files at start-up and to quit
// afterwards; the program installs the checked files, closes by itself and
// keeps the files' times for the next start.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QTreeWidget>
#include <chrono>
#include <filesystem>
#include <memory>
#include <set>

#include "app/Wiring.h"
#include "core/AppState.h"
#include "core/MainForm.h"
#include "core/Status.h"
#include "patrol/PatrolDialog.h"
#include "patrol/Schedule.h"
#include "platform/Codec.h"
#include "platform/DateTime.h"
#include "platform/DialogRunner.h"
#include "platform/ElapsedClock.h"
#include "tests/app/gui/UserFlowsFixture.h"
#include "tests/docbuild/PalmDocReference.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSupport.h"
#include "titles/TitleRecord.h"

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::ScriptedDialogs;
using testing_support::WriteFile;

namespace {

class StartupPatrol : public UserFlows {
 protected:
  // The texts of the .pdb files of the copy folder.
  std::multiset<std::string> CopiedTexts() const {
    std::multiset<std::string> texts;
    for (const auto& entry : fs::directory_iterator(PdbDir()))
      if (entry.is_regular_file()) texts.insert(palmdoc_ref::DecodeText(palmdoc_ref::ParsePdb(ReadFile(entry.path().string()))));
    return texts;
  }
  static bool AnyContains(const std::multiset<std::string>& texts, const std::string& part) {
    for (const std::string& t : texts)
      if (t.find(part) != std::string::npos) return true;
    return false;
  }
  std::string PdbDir() const { return dir_.file("pdb"); }
  std::string Source(const std::string& name) const { return dir_.file("src/" + name); }
  // A fresh process: start, let the patrol run and the queued close happen.
  void StartAndLetItQuit() {
    ResetApp();
    Start();
    for (int i = 0; i < 5 && form_->isVisible(); ++i) QApplication::processEvents();
    EXPECT_FALSE(form_->isVisible()) << "the program did not close after the patrol";
    form_.reset();
  }
};

TEST_F(StartupPatrol, InstallsTheCheckedChangedFilesQuitsAndRemembersTheirTimes) {
  fs::create_directories(PdbDir());
  fs::create_directories(dir_.file("src"));
  const char* const names[] = {"T1", "T2", "T3"};
  // Written an hour ago: a file written in the second the patrol reads it is
  // taken once more at the next patrol.
  for (const char* name : names) {
    const std::string path = Source(std::string(name) + ".txt");
    WriteFile(path, J("本文の") + name + "\r\n");
    fs::last_write_time(path, fs::last_write_time(path) - std::chrono::hours(1));
  }

  ScriptedDialogs dialogs;  // nothing is asked at any start
  Start();
  AppState& a = App();
  a.NotForPalm = "2";
  a.fileCopyDir = "1\t0\t" + PdbDir() + "\t\t0\t\t";
  for (const char* name : names) {
    TitleRecord r = NewTitleRecord(name, 38000.0);
    r.WebKubun = "F";
    r.urlOrPath = Source(std::string(name) + ".txt");
    a.SeikeiList.Add(r.Compose());
  }
  a.KidouOption = "1\t0\t";                               // patrol at start-up, no timer
  a.WebMailOption = "0\t0\t0\t0\t1\t1\t0\t0\t1\t";        // quit after, files, only changed files
  a.CheckedFile = "2\tT1\tT2";
  Close();  // the settings file the next starts read
  const std::string written = ReadFile(WorkFile("Folivant.ini"));

  StartAndLetItQuit();
  const auto first = CopiedTexts();
  EXPECT_EQ(first.size(), 2u);
  EXPECT_TRUE(AnyContains(first, J("本文のT1")));
  EXPECT_TRUE(AnyContains(first, J("本文のT2")));
  EXPECT_FALSE(AnyContains(first, J("本文のT3")));
  const std::string ini = ReadFile(WorkFile("Folivant.ini"));
  EXPECT_NE(ini, written) << "the settings were not written at the close";
  EXPECT_NE(ini.find("KidouOption=1\t"), std::string::npos);

  // Unchanged files: nothing is installed.
  for (const auto& entry : fs::directory_iterator(PdbDir())) fs::remove(entry.path());
  StartAndLetItQuit();
  EXPECT_TRUE(CopiedTexts().empty());

  // One file changed: only that one.
  const fs::path t2 = Source("T2.txt");
  fs::last_write_time(t2, fs::last_write_time(t2) + std::chrono::hours(1));
  StartAndLetItQuit();
  const auto third = CopiedTexts();
  ASSERT_EQ(third.size(), 1u);
  EXPECT_TRUE(AnyContains(third, J("本文のT2")));
}

// A patrol time that goes by while a start-up message waits for the user (the
// copy-folder alarm) runs once the timer is up, with its own titles, as one
// that goes by while any other message is open. Before, it was lost. A patrol
// at start-up, which runs every checked title after the message, stands for
// it instead of a second run.
TEST_F(StartupPatrol, ATimeThatGoesByDuringAStartUpMessageRunsAfterIt) {
  const struct {
    const char* kidouOption;
    std::vector<std::string> runs;  // the selection of each automatic run ("" at start-up)
  } cases[] = {
      {"0\t2\t\t\t", {"1\tT1\t"}},  // the titles' own times
      {"1\t2\t\t\t", {""}},          // and a patrol at start-up
  };
  for (const auto& c : cases) {
    ResetApp();
    fs::remove(WorkFile("Folivant.ini"));  // a fresh start: no alarm yet
    {
      ScriptedDialogs dialogs;
      Start();
      AppState& a = App();
      a.fileCopyDir = "1\t0\t" + dir_.file("missing") + "\t\t0\t\t";  // the alarm at every start
      a.SeikeiList.Clear();
      for (const char* name : {"T1", "T2"}) {
        TitleRecord r = NewTitleRecord(name, 38000.0);
        r.WebKubun = "F";
        r.urlOrPath = Source(std::string(name) + ".txt");
        r.patrolHour = name == std::string("T1") ? "12" : "13";
        r.patrolMinute = "00";
        a.SeikeiList.Add(r.Compose());
      }
      a.KidouOption = c.kidouOption;
      a.CheckedFile = "2\tT1\tT2\t";
      Close();
    }
    ResetApp();
    ScriptedDialogs dialogs;
    dialogs.ExpectMessage("PDBファイルのコピー先フォルダ");
    // The alarm is answered at 12:10; the program was started at 11:58.
    platform::SetClock([&] {
      const bool answered = !dialogs.shown().empty();
      return platform::EncodeDate(2008, 3, 1) + platform::EncodeTime(answered ? 12 : 11, answered ? 10 : 58, 0);
    });
    // The twelve minutes went by while the alarm waited.
    platform::SetElapsedClock([] { return platform::Now() * 86400.0; });
    std::vector<std::string> runs;
    const auto realRun = Launch().runAutomatic;
    Launch().runAutomatic = [&runs] {
      runs.push_back(App().patrolRunMode == 2 ? TimedSelection() : "");
      return false;
    };
    Start();
    Timer3Timer();
    Timer3Timer();
    platform::SetClock({});
    platform::SetElapsedClock({});
    EXPECT_EQ(runs, c.runs) << c.kidouOption;
    form_->Timer3()->stop();  // no tick of the real clock before the close
    Launch().runAutomatic = realRun;
    Close();
  }
}

// The rows of the document list keep their state icons after a patrol at
// start-up, at the daily time and by hand (the File menu's file patrol).
TEST_F(StartupPatrol, RowsKeepTheirStateIconsAfterEveryKindOfPatrol) {
  fs::create_directories(PdbDir());
  fs::create_directories(dir_.file("txt"));
  fs::create_directories(dir_.file("src"));
  for (const char* name : {"T1", "T2"}) WriteFile(Source(std::string(name) + ".txt"), J("本文の") + name + "\r\n");

  ScriptedDialogs dialogs;
  Start();
  AppState& a = App();
  a.NotForPalm = "2";
  a.fileCopyDir = "1\t1\t" + PdbDir() + "\t" + dir_.file("txt") + "\t0\t\t";  // .pdb and text copies
  for (const char* name : {"T1", "T2"}) {
    TitleRecord r = NewTitleRecord(name, 38000.0);
    r.WebKubun = "F";
    r.urlOrPath = Source(std::string(name) + ".txt");
    a.SeikeiList.Add(r.Compose());
  }
  a.KidouOption = "1\t0\t";                         // patrol at start-up
  a.WebMailOption = "0\t0\t0\t0\t0\t1\t0\t0\t0\t";  // files, every time, no quit
  a.CheckedFile = "2\tT1\tT2";
  Close();

  const auto expectIcons = [this](const char* when) {
    QApplication::processEvents();
    // Each run names its documents after the title and the time of the run.
    ASSERT_GE(List()->topLevelItemCount(), 2) << when;
    for (int i = 0; i < List()->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* row = List()->topLevelItem(i);
      EXPECT_EQ(row->data(0, Qt::UserRole).toInt(), 1) << when << " row " << i;  // .pdb made in the copy folder
      EXPECT_EQ(row->data(1, Qt::UserRole).toInt(), 2) << when << " row " << i;  // text copy present
      EXPECT_FALSE(row->text(0).isEmpty()) << when << " row " << i;
    }
  };
  Start();
  expectIcons("start-up");

  App().KidouOption = "0\t1\t12\t00\t";
  platform::SetClock([] { return platform::EncodeDate(2008, 3, 1) + platform::EncodeTime(12, 0, 0); });
  Timer3Timer();
  platform::SetClock({});
  EXPECT_EQ(App().LastJunkaiDate, "2008/03/01 12:00");
  expectIcons("daily time");

  int shown = 0;
  ModalDialogRunner() = [&](QDialog& d) {
    ++shown;
    d.show();
    auto* form = qobject_cast<TForm4*>(&d);
    ASSERT_NE(form, nullptr);
    form->Button1Click();
  };
  Trigger("A1");
  ModalDialogRunner() = nullptr;
  EXPECT_EQ(shown, 1);
  expectIcons("by hand");
}

// A .pdb that cannot be written (here a folder holds its name) must not stop
// an unattended run: no box waits, the failure is in the status line and
// "ErrLog.txt", the next title is installed and the program quits.
TEST_F(StartupPatrol, APdbThatCannotBeWrittenIsLoggedAndTheRunGoesOn) {
  fs::create_directories(PdbDir() + "/T1.pdb");
  fs::create_directories(dir_.file("src"));
  for (const char* name : {"T1", "T2"}) WriteFile(Source(std::string(name) + ".txt"), J("本文の") + name + "\r\n");

  ScriptedDialogs dialogs;  // nothing may be asked
  Start();
  AppState& a = App();
  a.NotForPalm = "2";
  a.fileCopyDir = "1\t0\t" + PdbDir() + "\t\t0\t\t";
  for (const char* name : {"T1", "T2"}) {
    TitleRecord r = NewTitleRecord(name, 38000.0);
    r.dateStampPos = "0";  // the document is named after the title alone
    r.WebKubun = "F";
    r.urlOrPath = Source(std::string(name) + ".txt");
    a.SeikeiList.Add(r.Compose());
  }
  a.KidouOption = "1\t0\t";
  a.WebMailOption = "0\t0\t0\t0\t1\t1\t0\t0\t0\t";
  a.CheckedFile = "2\tT1\tT2";
  Close();

  StartAndLetItQuit();
  const auto texts = CopiedTexts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_TRUE(AnyContains(texts, J("本文のT2")));
  const std::string log = ReadFile(WorkFile("ErrLog.txt"));
  EXPECT_NE(log.find(J("T1.pdbを作成できませんでした。")), std::string::npos) << log;
  for (const auto& entry : fs::directory_iterator(PdbDir()))
    EXPECT_NE(entry.path().filename().string().rfind(".fv", 0), 0u) << "a temporary file was left";
}

// An unattended patrol in which documents could not be made (a full disk, a
// folder in the way) ends by saying so in the status bar. Before, the view of
// the last document took the bar, and the run looked as though it had gone
// well.
TEST_F(StartupPatrol, DocumentsNotMadeAreToldWhenTheRunEnds) {
  fs::create_directories(PdbDir() + "/T1.pdb");
  fs::create_directories(PdbDir() + "/T2.pdb");
  fs::create_directories(dir_.file("src"));
  const char* const names[] = {"T1", "T2", "T3"};
  for (const char* name : names) WriteFile(Source(std::string(name) + ".txt"), J("本文の") + name + "\r\n");

  ScriptedDialogs dialogs;  // nothing may be asked
  Start();
  AppState& a = App();
  a.NotForPalm = "2";
  a.fileCopyDir = "1\t0\t" + PdbDir() + "\t\t0\t\t";
  for (const char* name : names) {
    TitleRecord r = NewTitleRecord(name, 38000.0);
    r.dateStampPos = "0";
    r.WebKubun = "F";
    r.urlOrPath = Source(std::string(name) + ".txt");
    a.SeikeiList.Add(r.Compose());
  }
  a.KidouOption = "1\t0\t";
  a.WebMailOption = "0\t0\t0\t0\t0\t1\t0\t0\t0\t";  // files, no quit
  a.CheckedFile = "3\tT1\tT2\tT3";
  Close();

  ResetApp();
  Start();
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  ASSERT_TRUE(form_->isVisible());
  EXPECT_EQ(CopiedTexts().size(), 1u);
  EXPECT_EQ(StatusText(), J("T2.pdbを作成できませんでした。（ほか1件）"));

  // A run in which every document is made says nothing of the one before.
  fs::remove(PdbDir() + "/T1.pdb");
  fs::remove(PdbDir() + "/T2.pdb");
  Close();
  ResetApp();
  Start();
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  EXPECT_EQ(CopiedTexts().size(), 3u);
  EXPECT_EQ(StatusText().find(J("できませんでした")), std::string::npos) << StatusText();
  Close();
}

}  // namespace
