// The order of a patrol run and its conditions, with recording stages in
// place of the network ones; errors of a stage; the mail log.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <stdexcept>

#include "core/AppState.h"
#include "core/Status.h"
#include "core/ViewHooks.h"
#include "docbuild/FileCommands.h"
#include "patrol/PatrolRun.h"
#include "patrol/Pop3Reception.h"
#include "platform/Codec.h"
#include "tests/patrol/PatrolTestUtil.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSupport.h"
#include "titles/OptionStrings.h"

namespace fs = std::filesystem;
using testing_support::ReadFile;

namespace {

class PatrolRunTest : public patrol_test::PatrolTest {
 public:
  void SetUp() override {
    PatrolTest::SetUp();
    patrolCancelled = false;
    PatrolStages& s = Stages();
    s = {};
    s.ConnectIfNeeded = [this] {
      log.push_back("connect");
      return connectResult;
    };
    s.PatrolWeb = [this](PatrolState& st, bool offline) {
      log.push_back(offline ? "web offline" : "web");
      if (webThrows) throw std::runtime_error("web stage broke");
      if (cancelInWeb) patrolCancelled = true;
      return st.countCheckedWeb() > 0;
    };
    s.ReceivePop3Mail = [this](PatrolState&, bool offline) {
      log.push_back(offline ? "mail offline" : "mail");
      return true;
    };
    s.ImportReceivedMail = [this](PatrolState&) {
      log.push_back("import");
      return true;
    };
    s.HangUpRasConnection = [this] { log.push_back("hangup"); };
    s.FormatWebPages = [this](PatrolState&) { log.push_back("format"); };
    s.ImportTerminalLogs = [this](int, const std::string&, const std::string&) {
      log.push_back("file");
      return true;
    };
    FileHooks().ClearIndexTree = [this] { log.push_back("tree"); };
    view.lockControls = [this] { log.push_back("lock"); };
    view.setElapsedTimer = [this](bool on) { log.push_back(on ? "timer on" : "timer off"); };
    view.disableSwitches = [this](int step) { log.push_back("switches " + std::to_string(step)); };
    view.enableWebList = [this] { log.push_back("web list"); };
    view.hideDialog = [this] { log.push_back("hide"); };
    view.closeDialog = [this] { log.push_back("close"); };

    // The loop of cases runs SetUp again on the same state.
    state.webPatrol = state.mailReception = true;
    state.offline = state.hangUp = state.filePatrol = false;
    state.hangUpEnabled = true;
    state.webChecked = {true};
    state.fileTitleIndexList.Clear();
    state.fileTitleList.Clear();
    state.fileWeekdayList.Clear();
    state.fileChecked.clear();
    connectResult = 0;
    webThrows = cancelInWeb = false;
  }
  void TearDown() override {
    Stages() = {};
    FileHooks() = {};
    patrolCancelled = false;
    PatrolTest::TearDown();
  }
  std::vector<std::string> Run(bool byHand = false) {
    log.clear();
    RunPatrol(state, view, byHand);
    return log;
  }
  void MailLogTo(const std::string& folder) {
    MailOptions o;
    o.keepMailLog = true;
    o.mailLogDir = platform::Utf8ToSjis(folder);
    App().MailOption = o.Compose();
  }
  // A file title with a log that exists, checked in the file list.
  void AddFileRow() {
    const std::string path = dir.file("f.log");
    testing_support::WriteFile(path, "x\r\n");
    App().SeikeiList.Add(std::string("Log\t") + std::string(28, '\t') + "FN\t" + platform::Utf8ToSjis(path) + "\t");
    state.fileTitleIndexList.Add(std::to_string(App().SeikeiList.Count() - 1));
    state.fileTitleList.Add("Log");
    state.fileWeekdayList.Add("1\t1\t1\t1\t1\t1\t1");
    state.fileChecked.push_back(true);
  }

  testing_support::TempDir dir;
  testing_support::WorkDirScope scope{dir.path()};
  PatrolState state;
  PatrolRunView view;
  std::vector<std::string> log;
  int connectResult = 0;
  bool webThrows = false, cancelInWeb = false;
};

using Steps = std::vector<std::string>;

// In debug mode the run's traces mark its steps.
TEST_F(PatrolRunTest, AllStagesInTheirOrder) {
  testing_support::WorkDirScope debug{dir.path(), true};
  SetTraceSink([this](const std::string& line) {
    if (line.starts_with("debug041010-=")) log.push_back(line.substr(12));
  });
  state.filePatrol = state.hangUp = true;
  AddFileRow();
  App().combinedMailList.Add("old mail");
  state.linkPageTextList.Add("old page");
  const Steps steps = Run();
  SetTraceSink({});
  EXPECT_EQ(steps, (Steps{"lock", "timer on", "tree", "connect", "switches 6", "web", "=1", "switches 8", "mail",
                          "web list", "=2", "hangup", "timer off", "hide", "=3", "format", "=4", "import", "=5",
                          "switches 14", "file", "=6", "=7", "=8", "close"}));
  EXPECT_EQ(App().combinedMailList.Count(), 0u);
  EXPECT_EQ(state.linkPageTextList.Count(), 0u);
  EXPECT_EQ(state.patrolStartTime, platform::Now());
}

// The editor shows no page or mail of the run: its view is held from the
// first stage to the end of the run, also when a stage fails.
TEST_F(PatrolRunTest, TheEditorIsHeldForTheWholeRun) {
  std::vector<bool> held;
  Stages().PatrolWeb = [&](PatrolState&, bool) {
    held.push_back(EditorViewHeld());
    throw std::runtime_error("web stage broke");
    return true;
  };
  Stages().FormatWebPages = [&](PatrolState&) { held.push_back(EditorViewHeld()); };
  view.closeDialog = [&] { held.push_back(EditorViewHeld()); };
  Run();
  EXPECT_EQ(held, (std::vector<bool>{true, true}));
  EXPECT_FALSE(EditorViewHeld());
}

// The edge cases of the run's conditions, each against the stages it calls.
TEST_F(PatrolRunTest, ConditionsBetweenTheStages) {
  const struct Case {
    const char* name;
    std::function<void(PatrolRunTest&)> setUp;
    Steps stages;  // the log less the view's entries
  } cases[] = {
      {"no web title checked: mail still received, nothing formatted",
       [](PatrolRunTest& t) { t.state.webChecked = {false}; }, {"connect", "web", "mail", "import"}},
      {"offline: no connection, hang-up still asked",
       [](PatrolRunTest& t) { t.state.offline = t.state.hangUp = true; },
       {"web offline", "mail offline", "hangup", "format", "import"}},
      {"hang-up switch disabled on a LAN",
       [](PatrolRunTest& t) {
         t.state.hangUp = true;
         t.state.hangUpEnabled = false;
       },
       {"connect", "web", "mail", "format", "import"}},
      {"a title's own patrol time receives no mail",
       [](PatrolRunTest&) { App().patrolRunMode = 2; }, {"connect", "web", "format"}},
      {"only the file switch: no connection",
       [](PatrolRunTest& t) {
         t.state.webPatrol = t.state.mailReception = false;
         t.state.filePatrol = true;
         t.AddFileRow();
       },
       {"file"}},
      {"cancel during the web fetch: fetched pages formatted, no file installed",
       [](PatrolRunTest& t) {
         t.cancelInWeb = true;
         t.state.filePatrol = true;
         t.AddFileRow();
       },
       {"connect", "web", "mail", "format", "import"}},
      {"dial-up refused: nothing runs", [](PatrolRunTest& t) { t.connectResult = 1; }, {"connect"}},
  };
  const std::set<std::string> viewSteps{"lock", "timer on", "timer off", "tree", "web list", "hide", "close",
                                        "switches 6", "switches 8", "switches 14"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    c.setUp(*this);
    Steps stages;
    for (const std::string& s : Run())
      if (!viewSteps.count(s)) stages.push_back(s);
    EXPECT_EQ(stages, c.stages);
  }
}

// A refused dial-up leaves the dialog locked with its timer running and open.
TEST_F(PatrolRunTest, RefusedDialUpEndsTheRunAtOnce) {
  connectResult = 1;
  App().mailLogList.Add("log line");
  MailLogTo(dir.path());
  EXPECT_EQ(Run(), (Steps{"lock", "timer on", "tree", "connect"}));
  EXPECT_EQ(App().mailLogList.Count(), 1u);
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// A stage that throws is reported and the run goes on to its end; only a run
// by hand shows the message.
TEST_F(PatrolRunTest, AThrowingStageIsReportedAndTheRunGoesOn) {
  webThrows = true;
  {
    testing_support::ScriptedDialogs dialogs;  // an automatic run asks nothing
    const Steps steps = Run();
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "mail"), 1);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "format"), 0);
    EXPECT_EQ(steps.back(), "close");
    EXPECT_EQ(StatusText(), "web stage broke");
    const std::string errLog = ReadFile(dir.file("ErrLog.txt"));
    EXPECT_NE(errLog.find("PatrolWeb\r\nweb stage broke\r\n"), std::string::npos);
  }
  testing_support::ScriptedDialogs dialogs;
  dialogs.ExpectMessage("web stage broke");
  EXPECT_EQ(Run(true).back(), "close");
}

// A failed reception of a run by hand ends in a message; when the program is
// ended from outside during the run (the session logging out), the close that
// waits for the run is not held by that message: the failure stays in the
// status bar and the error log.
TEST_F(PatrolRunTest, AMailFailureAsksNothingWhenTheProgramIsBeingEnded) {
  for (const bool ending : {false, true}) {
    SCOPED_TRACE(ending ? "ended from outside" : "by hand");
    SetUp();
    App().closeUnattended = false;
    Stages().ReceivePop3Mail = [this, ending](PatrolState&, bool) {
      log.push_back("mail");
      PatrolMailPage().failure = J("pop.example.comとのメール受信に失敗しました。");
      if (ending) App().closeUnattended = true;  // what the end signal sets
      return true;
    };
    testing_support::ScriptedDialogs dialogs;
    if (!ending) dialogs.ExpectMessage("メール受信に失敗しました");
    const std::vector<std::string> steps = Run(true);
    EXPECT_EQ(steps.back(), "close");
    EXPECT_EQ(dialogs.shown().size(), ending ? 0u : 1u);
  }
  App().closeUnattended = false;
  PatrolMailPage().failure.clear();
}

// The same for a stage that breaks (a proxy port that is no number, a mail
// log folder gone) in a run by hand after an end signal: its message would
// hold the close until the program is killed outright.
TEST_F(PatrolRunTest, ABreakingStageAsksNothingWhenTheProgramIsBeingEnded) {
  webThrows = true;
  App().closeUnattended = true;
  testing_support::ScriptedDialogs dialogs;
  const std::vector<std::string> steps = Run(true);
  App().closeUnattended = false;
  EXPECT_EQ(steps.back(), "close");
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_EQ(StatusText(), "web stage broke");
  EXPECT_NE(ReadFile(dir.file("ErrLog.txt")).find("PatrolWeb\r\nweb stage broke\r\n"), std::string::npos);
}

TEST_F(PatrolRunTest, MailLogIsAppendedWithinAMinuteAndKeptWhenItCannotBeWritten) {
  testing_support::TempDir logs;
  const std::string file = logs.file("NiftyMail0301_1200.LOG");
  // Item 13 empty: nothing written, the lines stay for the next run.
  MailLogTo("");
  App().mailLogList.Add("first");
  Run();
  EXPECT_EQ(App().mailLogList.Count(), 1u);

  MailLogTo(logs.path());
  Run();
  EXPECT_EQ(ReadFile(file), "first\r\n");
  EXPECT_EQ(App().mailLogList.Count(), 0u);
  App().mailLogList.Add("second");
  Run();
  EXPECT_EQ(ReadFile(file), "first\r\nsecond\r\n") << "a second run in the same minute keeps the first log";

  // A missing folder is reported; the lines stay.
  testing_support::ScriptedDialogs dialogs;
  dialogs.ExpectMessage("メールログの保存フォルダがありません");
  MailLogTo(logs.file("gone"));
  App().mailLogList.Add("third");
  EXPECT_EQ(Run(true).back(), "close");
  EXPECT_EQ(App().mailLogList.Count(), 1u);

  // A folder that is a link to a folder elsewhere takes the log.
  fs::create_directory_symlink(logs.path(), logs.file("linked"));
  MailLogTo(logs.file("linked"));
  Run();
  EXPECT_EQ(ReadFile(file), "first\r\nsecond\r\nthird\r\n");
  EXPECT_EQ(App().mailLogList.Count(), 0u);
}

// A mail log folder a Mac named (a voiced kana as the kana and a combining
// mark) is kept with its kana composed, as the settings file holds it; the
// log is written into the folder as it is named on disk.
TEST_F(PatrolRunTest, MailLogGoesIntoAFolderNamedOnAMac) {
  testing_support::TempDir logs;
  const std::string folder = logs.file("\xE3\x82\xBF\xE3\x82\x99\xE3\x82\xA6\xE3\x83\xB3");  // ダウン taken apart
  fs::create_directory(folder);
  MailLogTo(logs.file("ダウン"));
  ASSERT_FALSE(fs::exists(logs.file("ダウン")));
  App().mailLogList.Add("mail");
  EXPECT_EQ(Run().back(), "close");
  EXPECT_EQ(ReadFile(folder + "/NiftyMail0301_1200.LOG"), "mail\r\n");
  EXPECT_EQ(App().mailLogList.Count(), 0u);
  EXPECT_FALSE(fs::exists(dir.file("ErrLog.txt")));

  // A log that cannot be written there is named as the folder is kept, not
  // with a "?" for the mark.
  fs::remove(folder + "/NiftyMail0301_1200.LOG");
  fs::create_directory(folder + "/NiftyMail0301_1200.LOG");
  testing_support::ScriptedDialogs dialogs;
  dialogs.ExpectMessage(logs.file("ダウン") + "/NiftyMail0301_1200.LOG：メールログを保存できません");
  App().mailLogList.Add("more");
  EXPECT_EQ(Run(true).back(), "close");
  EXPECT_EQ(App().mailLogList.Count(), 1u);
}

// The combined mail document is asked for after the reception, also when no
// mail was received, and finds nothing of an earlier run.
TEST_F(PatrolRunTest, CombinedMailStartsEmptyEachRun) {
  MailOptions o;
  o.combineMails = true;
  App().MailOption = o.Compose();
  App().patrolRunMode = 2;
  App().combinedMailList.Add("earlier mail");
  EXPECT_EQ(Run().back(), "close");
  EXPECT_EQ(App().combinedMailList.Count(), 0u);
  EXPECT_FALSE(fs::exists(dir.file("ErrLog.txt")));
}

}  // namespace

// The run's page files answer whether a path is among them as their list
// does, a path stored twice staying there until both are taken out.
TEST(LookedUpList, ContainsFollowsAddsDeletesAndClear) {
  LookedUpList files;
  files.Add("01/a.htm");
  files.Add("01/b.htm");
  files.Add("01/a.htm");
  EXPECT_TRUE(files.Contains("01/a.htm"));
  EXPECT_EQ(files.IndexOf("01/b.htm"), 1);
  EXPECT_EQ(files.IndexOf("01/c.htm"), -1);
  files.Delete(0);
  EXPECT_TRUE(files.Contains("01/a.htm"));
  EXPECT_EQ(files.IndexOf("01/a.htm"), 1);
  files.Delete(static_cast<std::size_t>(files.IndexOf("01/a.htm")));
  EXPECT_FALSE(files.Contains("01/a.htm"));
  files.Delete(5);  // past the end: nothing
  EXPECT_EQ(files.Lines(), std::vector<std::string>{"01/b.htm"});
  files.Clear();
  EXPECT_FALSE(files.Contains("01/b.htm"));
  EXPECT_TRUE(files.Empty());
}
