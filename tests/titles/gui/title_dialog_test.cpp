// The settings and title dialog driven offscreen: titles loaded and
// registered, the kind and dependent-control rules, and the common pages.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QApplication>

#include "tests/support/GuiApp.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QFontDialog>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTabBar>
#include <QTableWidget>
#include <QToolButton>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <tuple>

#include "core/AppState.h"
#include "core/Helpers.h"
#include "core/MainHooks.h"
#include "core/Settings.h"
#include "core/TitleKinds.h"
#include "platform/Codec.h"
#include "platform/DateTime.h"
#include "platform/DiskName.h"
#include "platform/FileIo.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSupport.h"
#include "titles/TitleDialogOpeners.h"
#include "titles/TitleRecord.h"
#include "titles/TitleDialog.h"

using testing_support::ScriptedDialogs;
using testing_support::TempDir;
using testing_support::WorkDirScope;

namespace {

const TDateTime kOld = platform::EncodeDate(2004, 5, 6) + platform::EncodeTime(7, 8, 9);
const TDateTime kNow = platform::EncodeDate(2005, 1, 2) + platform::EncodeTime(3, 4, 5);
const char* kNowText = "2005/01/02 03:04:05";

template <class T>
T* W(TForm2& f, const char* name) {
  T* w = f.findChild<T*>(name);
  EXPECT_NE(w, nullptr) << name;
  return w;
}
QPushButton* Btn(TForm2& f, const char* n) { return W<QPushButton>(f, n); }
QCheckBox* Chk(TForm2& f, const char* n) { return W<QCheckBox>(f, n); }
QLineEdit* Ed(TForm2& f, const char* n) { return W<QLineEdit>(f, n); }
QString U(const char* utf8) { return QString::fromUtf8(utf8); }
std::string Item(const std::string& s, int n) { return FindAnsiStrItem(s, '\t', n); }

// The user picks item i of a combo box.
void Pick(TForm2& f, const char* combo, int i) {
  QComboBox* c = W<QComboBox>(f, combo);
  c->setCurrentIndex(i);
  emit c->activated(i);
}

std::string StatusText(TForm2& f) {
  return platform::QToSjis(W<QStatusBar>(f, "StatusBar1")->currentMessage());
}

std::string Record(const std::string& name, const std::string& kind = "",
                   std::function<void(TitleRecord&)> edit = {}) {
  TitleRecord r = NewTitleRecord(name, kOld);
  r.WebKubun = kind;
  if (edit) edit(r);
  return r.Compose();
}

class TitleDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GuiApp();
    ResetApp();
    scope_ = std::make_unique<WorkDirScope>(tmp_.path());
    SetDefaultSettings();
    BuildTitleKindList();
    platform::SetClock([] { return kNow; });
    TitleDialogHooks() = Form2Hooks{};
    Hooks().BuildScheduleList = [this] { ++scheduleBuilds_; };
    TitleDialogHooks().startScheduleTimer = [this] { ++timerStarts_; };
  }
  void TearDown() override {
    platform::SetClock({});
    TitleDialogHooks() = Form2Hooks{};
    Hooks().BuildScheduleList = nullptr;
  }
  // The next opener shows the dialog and runs script on it.
  void Script(std::function<void(TForm2&)> script) {
    TitleDialogHooks().runModal = [script](TForm2& f) {
      f.show();
      script(f);
      EXPECT_FALSE(f.isVisible()) << "the script left the dialog open";
    };
  }

  TempDir tmp_;
  std::unique_ptr<WorkDirScope> scope_;
  ScriptedDialogs dialogs_;
  int scheduleBuilds_ = 0;
  int timerStarts_ = 0;
};

// ---------------------------------------------------------------------------
// Registering titles

TEST_F(TitleDialogTest, NewTitleIsRegisteredOnceWithTheNewTitleValues) {
  App().SeikeiList.Add(Record("Old"));
  Script([](TForm2& f) {
    EXPECT_FALSE(Btn(f, "Button1")->isEnabled()) << "no name yet";
    EXPECT_FALSE(Chk(f, "CheckBox1")->isEnabled());
    Ed(f, "Edit1")->setText("News");
    EXPECT_TRUE(Chk(f, "CheckBox1")->isEnabled());
    Btn(f, "Button1")->click();
    EXPECT_EQ(StatusText(f), "News" + J("を新規登録しました"));
    EXPECT_EQ(titleDialogMode, 2);
    Btn(f, "Button1")->click();  // a second press adds nothing
    Btn(f, "Button4")->click();  // nor does closing
  });
  OpenNewTitleDialog();
  ASSERT_EQ(App().SeikeiList.Count(), 2u);
  EXPECT_EQ(App().SeikeiList[1], NewTitleRecord("News", kNow).Compose());
  EXPECT_EQ(Item(App().SeikeiList[1], 57), kNowText);
  EXPECT_EQ(scheduleBuilds_, 1);
}

// After "登録" the dialog stays on the title it stored: a change made after
// it is stored by the next press or by closing, not dropped without a word.
TEST_F(TitleDialogTest, AChangeAfterRegisteringIsStoredToo) {
  App().SeikeiList.Add(Record("Old", "1"));
  Script([](TForm2& f) {
    Ed(f, "Edit1")->setText("News");
    Pick(f, "ComboBox4", 3);  // "Web-一般"
    Btn(f, "Button1")->click();
    EXPECT_EQ(StatusText(f), "News" + J("を新規登録しました"));
    EXPECT_TRUE(Ed(f, "Edit17")->isEnabled());
    Ed(f, "Edit17")->setText("http://n/");
    Btn(f, "Button4")->click();
  });
  OpenNewTitleDialog();
  ASSERT_EQ(App().SeikeiList.Count(), 2u);
  EXPECT_EQ(Item(App().SeikeiList[1], 1), "News");
  EXPECT_EQ(Item(App().SeikeiList[1], 31), "http://n/");

  Script([](TForm2& f) {
    Pick(f, "ComboBox2", 0);
    Ed(f, "Edit2")->setText("cut");
    Btn(f, "Button1")->click();
    EXPECT_EQ(StatusText(f), "Old" + J("を編集登録しました"));
    Ed(f, "Edit3")->setText("end");
    Btn(f, "Button1")->click();
    Ed(f, "Edit1")->setText("Older");
    Btn(f, "Button4")->click();
  });
  OpenEditTitleDialog();
  ASSERT_EQ(App().SeikeiList.Count(), 2u);
  EXPECT_EQ(Item(App().SeikeiList[0], 1), "Older");
  EXPECT_EQ(Item(App().SeikeiList[0], 9), "cut");
  EXPECT_EQ(Item(App().SeikeiList[0], 10), "end");
}

// The title list opens on the title chosen last time without loading it: a
// registration made without choosing a title stores nothing over that title.
TEST_F(TitleDialogTest, OpeningTheTitleListWithoutChoosingStoresOverNoTitle) {
  App().SeikeiList.Add(Record("A", "1"));
  App().SeikeiList.Add(Record("B", "1", [](TitleRecord& r) { r.urlOrPath = "http://b/"; }));
  App().form2Box2Index = "1";
  const platform::StringList before = App().SeikeiList;
  Script([](TForm2& f) {
    auto* box = W<QComboBox>(f, "ComboBox2");
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), box->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &press);
    box->hidePopup();  // Esc: nothing chosen
    EXPECT_EQ(box->currentIndex(), 1) << "the list opens on the title chosen last";
    Ed(f, "Edit1")->setText("New");
    Btn(f, "Button1")->click();
    Btn(f, "Button4")->click();
  });
  OpenEditTitleDialog();
  ASSERT_EQ(App().SeikeiList.Count(), 2u);
  EXPECT_EQ(App().SeikeiList[1], before[1]);
}

TEST_F(TitleDialogTest, DuplicateNameBecomesASecondRecordAndEmptyNameRegistersNothing) {
  App().SeikeiList.Add(Record("News"));
  Script([](TForm2& f) {
    Btn(f, "Button1")->click();  // empty name: nothing, no message
    EXPECT_EQ(StatusText(f), "");
    Ed(f, "Edit1")->setText("\t\r\n");  // as pasted: no name either
    Btn(f, "Button1")->click();
    EXPECT_EQ(StatusText(f), "");
    Ed(f, "Edit1")->setText("News");
    Btn(f, "Button4")->click();  // closing registers the shown title
  });
  OpenNewTitleDialog();
  ASSERT_EQ(App().SeikeiList.Count(), 2u);
  EXPECT_EQ(TitleNameOf(App().SeikeiList[0]), "News");
  EXPECT_EQ(TitleNameOf(App().SeikeiList[1]), "News");
}

// A title registered under the name of another one (or a name that gives the
// same file name) with no rules of its own leaves the other title's
// tag-rule file as it is; the title's own rules still go to its file.
TEST_F(TitleDialogTest, ANameOfAnotherTitleLeavesThatTitlesRuleFile) {
  const std::string rules = "<t11>\tx11\r\n";
  for (const char* name : {"News", "Ne/ws"}) {
    SCOPED_TRACE(name);
    App().SeikeiList.Clear();
    App().SeikeiList.Add(Record("News", "1"));
    App().SeikeiList.Add(Record("Other", "1"));
    testing_support::WriteFile(TagRuleFilePath("News"), rules);
    Script([name](TForm2& f) {
      Ed(f, "Edit1")->setText(name);
      Btn(f, "Button1")->click();
      Btn(f, "Button4")->click();
    });
    OpenNewTitleDialog();
    ASSERT_EQ(App().SeikeiList.Count(), 3u);
    EXPECT_EQ(testing_support::ReadFile(TagRuleFilePath("News")), rules);
    // Renaming another title to it keeps the file too.
    Script([name](TForm2& f) {
      Pick(f, "ComboBox2", 1);
      Ed(f, "Edit1")->setText(name);
      Btn(f, "Button4")->click();
    });
    OpenEditTitleDialog();
    EXPECT_EQ(TitleNameOf(App().SeikeiList[1]), name);
    EXPECT_EQ(testing_support::ReadFile(TagRuleFilePath("News")), rules);
  }
  // The title's own file follows its grid: emptied rows remove it.
  Script([](TForm2& f) {
    Pick(f, "ComboBox2", 0);
    EXPECT_EQ(TForm2::Cell(W<QTableWidget>(f, "StringGrid1"), 11, 0), "<t11>");
    TForm2::SetCell(W<QTableWidget>(f, "StringGrid1"), 11, 0, "");
    Btn(f, "Button1")->click();
    Btn(f, "Button2")->click();
  });
  OpenEditTitleDialog();
  EXPECT_FALSE(platform::FileExists(TagRuleFilePath("News")));
}

// A rules file kept by hand with a blank line after each rule: the blank
// lines take no grid rows, so a registration of the title (here with nothing
// changed) writes every rule back instead of the first twenty.
TEST_F(TitleDialogTest, BlankLinesOfAHandKeptRuleFileTakeNoRows) {
  App().SeikeiList.Clear();
  App().SeikeiList.Add(Record("News", "1"));
  std::string kept, written;
  for (int i = 1; i <= 30; ++i) {
    const std::string rule = "<t" + std::to_string(i) + ">\tx" + std::to_string(i);
    kept += rule + "\n\n";
    written += rule + "\r\n";
  }
  testing_support::WriteFile(TagRuleFilePath("News"), kept);
  Script([](TForm2& f) {
    Pick(f, "ComboBox2", 0);
    EXPECT_EQ(TForm2::Cell(W<QTableWidget>(f, "StringGrid1"), 12, 0), "<t2>");
    Btn(f, "Button1")->click();
    Btn(f, "Button2")->click();
  });
  OpenEditTitleDialog();
  EXPECT_EQ(testing_support::ReadFile(TagRuleFilePath("News")), written);
}

// A title's rules file that is there but cannot be read (another owner's
// file, a failing disk) shows no rows: the title says so when it is loaded,
// and registering it, with a change or without, leaves the file as it is.
TEST_F(TitleDialogTest, ARulesFileThatCannotBeReadIsNotWrittenOver) {
  App().SeikeiList.Clear();
  App().SeikeiList.Add(Record("News", "1"));
  const std::string path = TagRuleFilePath("News");
  ASSERT_EQ(symlink("/proc/self/mem", path.c_str()), 0);  // a file whose reading fails
  dialogs_.ExpectMessage("NewsHTML2TXT.txtを読み込めません。");
  Script([](TForm2& f) {
    Pick(f, "ComboBox2", 0);
    EXPECT_EQ(TForm2::Cell(W<QTableWidget>(f, "StringGrid1"), 11, 0), "");
    Ed(f, "Edit2")->setText("changed");
    Btn(f, "Button1")->click();
    Btn(f, "Button2")->click();
  });
  OpenEditTitleDialog();
  struct stat st {};
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// A disk that fills up: rules that cannot be stored keep the dialog open
// with the title as it was, so that 閉じる does not throw the typed rows away;
// once there is room the same press stores them. A change of the boxes alone
// does not write the rules again, so it is stored on the full disk too.
TEST_F(TitleDialogTest, RulesThatCannotBeStoredKeepTheDialogOpen) {
  App().SeikeiList.Clear();
  App().SeikeiList.Add(Record("News", "1"));
  const std::string before = App().SeikeiList[0];
  const std::string path = TagRuleFilePath("News");
  testing_support::WriteFile(path, "<old>\tx\r\n");
  // Said with the system's reason.
  const std::string failed = "NewsHTML2TXT.txt を保存できません。\n" + std::string(std::strerror(EFBIG)) + "。";
  dialogs_.ExpectMessage(failed).ExpectMessage(failed);
  Script([&](TForm2& f) {
    auto* grid = W<QTableWidget>(f, "StringGrid1");
    Pick(f, "ComboBox2", 0);
    {
      testing_support::FileSizeLimit full(4);
      Ed(f, "Edit6")->setText("changed");
      Btn(f, "Button1")->click();
      EXPECT_NE(App().SeikeiList[0], before) << "a change of the boxes alone is stored";
      TForm2::SetCell(grid, 12, 0, "<new>");
      Btn(f, "Button1")->click();
      EXPECT_EQ(TForm2::Cell(grid, 12, 0), "<new>");
      Btn(f, "Button4")->click();
      EXPECT_TRUE(f.isVisible()) << "closed with rules that were not stored";
    }
    EXPECT_EQ(testing_support::ReadFile(path), "<old>\tx\r\n");
    Btn(f, "Button4")->click();
  });
  OpenEditTitleDialog();
  EXPECT_EQ(testing_support::ReadFile(path), "<old>\tx\r\n<new>\t\r\n");
  for (const auto& entry : std::filesystem::directory_iterator(tmp_.path()))
    EXPECT_NE(entry.path().filename().string().rfind(".fv", 0), 0u) << "a temporary file was left";
}

TEST_F(TitleDialogTest, UnchangedTitleKeepsItsDateAndAChangeStoresANewOne) {
  // A custom date format that is no item of the box counts as unchanged too.
  App().SeikeiList.Add(Record("Daily", "1", [](TitleRecord& r) { r.dateStampFormat = "yyyy-mm"; }));
  const std::string before = App().SeikeiList[0];
  Script([&](TForm2& f) {
    Pick(f, "ComboBox2", 0);
    EXPECT_EQ(StatusText(f), J("設定日：") + "2004/05/06 07:08:09");
    Btn(f, "Button1")->click();
    EXPECT_EQ(App().SeikeiList[0], before);
    EXPECT_EQ(StatusText(f), J("設定日：") + "2004/05/06 07:08:09") << "no status text";

    Pick(f, "ComboBox2", 0);
    Ed(f, "Edit6")->setText("word\tpasted");
    Btn(f, "Button1")->click();
    EXPECT_EQ(StatusText(f), "Daily" + J("を編集登録しました"));
    EXPECT_EQ(Ed(f, "Edit6")->text(), "wordpasted") << "the box shows what is stored";
    Btn(f, "Button2")->click();
  });
  OpenEditTitleDialog();
  ASSERT_EQ(App().SeikeiList.Count(), 1u);
  EXPECT_EQ(Item(App().SeikeiList[0], 13), "wordpasted");
  EXPECT_EQ(Item(App().SeikeiList[0], 57), kNowText);
  EXPECT_EQ(Item(App().SeikeiList[0], 58), "yyyy-mm");
  EXPECT_EQ(App().form2Box2Index, "0");
}

// Values longer than a box holds by default (32767 characters) come back
// whole: looking at a title never cuts its address or other texts.
TEST_F(TitleDialogTest, VeryLongValuesSurviveOpenAndClose) {
  const std::string longUrl = "http://x/?q=" + std::string(40000, 'a') + J("表");
  App().SeikeiList.Add(Record("Long", "1", [&](TitleRecord& r) {
    r.urlOrPath = longUrl;
    r.cutStart = std::string(33000, 'b');
    r.linkNumbers = std::string(35000, '1');
    r.dateStampFormat = std::string(33000, 'y');
  }));
  const std::string before = App().SeikeiList[0];
  Script([](TForm2& f) {
    Pick(f, "ComboBox2", 0);
    Btn(f, "Button4")->click();
  });
  OpenEditTitleDialog();
  EXPECT_EQ(App().SeikeiList[0], before);
  EXPECT_EQ(Item(App().SeikeiList[0], 31), longUrl);
}

// Patrol knows its selected titles by name: a title renamed here stays
// selected (and in the start-up selection), and a title that keeps the old
// name keeps its selection too.
TEST_F(TitleDialogTest, ARenamedTitleStaysSelectedForPatrol) {
  AppState& a = App();
  a.SeikeiList.Add(Record("News", "1"));
  a.SeikeiList.Add(Record("Log", "F"));
  a.SeikeiList.Add(Record("Dup", "1"));
  a.SeikeiList.Add(Record("Dup", "1"));
  a.SeikeiList.Add(Record("Free", "1"));
  a.CheckedWeb = "3\tNews\tDup\tOther";
  a.savedCheckedWeb = "1\tNews";
  a.CheckedFile = "1\tLog\t";
  const auto rename = [this](int row, const char* utf8) {
    Script([row, utf8](TForm2& f) {
      Pick(f, "ComboBox2", row);
      Ed(f, "Edit1")->setText(U(utf8));
      Btn(f, "Button4")->click();
    });
    OpenEditTitleDialog();
  };
  rename(0, "表示ニュース");
  EXPECT_EQ(a.CheckedWeb, "3\t" + J("表示ニュース") + "\tDup\tOther");
  EXPECT_EQ(a.savedCheckedWeb, "1\t" + J("表示ニュース"));
  rename(1, "Log2");
  EXPECT_EQ(a.CheckedFile, "1\tLog2\t");
  rename(3, "Dup2");
  EXPECT_EQ(a.CheckedWeb, "4\t" + J("表示ニュース") + "\tDup\tOther\tDup2");
  rename(4, "Other");  // not selected: nothing changes
  EXPECT_EQ(a.CheckedWeb, "4\t" + J("表示ニュース") + "\tDup\tOther\tDup2");
  rename(2, "Other");  // the last Dup becomes a name already selected
  EXPECT_EQ(a.CheckedWeb, "3\t" + J("表示ニュース") + "\tOther\tDup2");
}

// Looking at a title changes nothing, also where the dialog cannot show a
// stored value as it is (an empty flag or number, a title line without its
// switch, as board, community and pasted titles hold them): the record and its
// setting date stay, so that a newer template is still offered for it.
TEST_F(TitleDialogTest, LookingAtATitleKeepsItsRecordAndDate) {
  App().SeikeiList.Add(Record("Board", "no:", [](TitleRecord& r) {
    for (int n : {63, 64, 77, 81, 82, 97, 98, 100, 101}) r.Field(n).clear();
    r.titleByLine = "0";
    r.titleLine = "0";
    r.titleColumn = "0";
    r.urlOrPath = "http://b/mes/1/";
  }));
  App().SeikeiList.Add(Record("File", "F", [](TitleRecord& r) { r.Field(77).clear(); }));
  const platform::StringList before = App().SeikeiList;
  Script([](TForm2& f) {
    Pick(f, "ComboBox2", 0);
    Btn(f, "Button1")->click();
    Pick(f, "ComboBox2", 1);
    Btn(f, "Button4")->click();
  });
  OpenEditTitleDialog();
  EXPECT_EQ(App().SeikeiList[0], before[0]);
  EXPECT_EQ(App().SeikeiList[1], before[1]);

  // A change stores the record the dialog shows, with a new date.
  Script([](TForm2& f) {
    Pick(f, "ComboBox2", 0);
    Chk(f, "CheckBox5")->toggle();
    Btn(f, "Button4")->click();
  });
  OpenEditTitleDialog();
  EXPECT_EQ(Item(App().SeikeiList[0], 57), kNowText);
  EXPECT_EQ(Item(App().SeikeiList[0], 101), "0");
}

TEST_F(TitleDialogTest, UnknownKindSurvivesOpenAndClose) {
  App().SeikeiList.Add(Record("Tele", "TV", [](TitleRecord& r) { r.urlOrPath = "http://tv/"; }));
  const std::string before = App().SeikeiList[0];
  Script([](TForm2& f) {
    Pick(f, "ComboBox2", 0);
    EXPECT_EQ(Ed(f, "Edit17")->text(), "http://tv/");
    EXPECT_TRUE(f.TabShown(f.findChild<QWidget*>("TabSheet8"))) << "TV is a web kind";
    EXPECT_FALSE(f.TabShown(f.findChild<QWidget*>("TabSheet12")));
    Btn(f, "Button4")->click();
  });
  OpenEditTitleDialog();
  ASSERT_EQ(App().SeikeiList.Count(), 1u);
  EXPECT_EQ(App().SeikeiList[0], before);

  // Picking another kind replaces the code.
  Script([](TForm2& f) {
    Pick(f, "ComboBox2", 0);
    Pick(f, "ComboBox4", 3);  // "Web-一般"
    Btn(f, "Button4")->click();
  });
  OpenEditTitleDialog();
  EXPECT_EQ(Item(App().SeikeiList[0], 30), "1");
}

// A file chosen for a file title whose name a Mac wrote ("ダ" as "タ" and a
// combining mark) or that keeps Shift_JIS bytes (unpacked from a Windows
// archive) was refused at registration for a character the settings cannot
// keep. Its name is kept as it reads, and the patrol finds the file by it.
TEST_F(TitleDialogTest, AFileNamedOnAnotherSystemIsKeptAsItReads) {
  App().SeikeiList.Add(Record("Logs", "F", [](TitleRecord& r) { r.urlOrPath = "/var/log/app.log"; }));
  dialogs_.ExpectOpen({"/data/\xE3\x82\xBF\xE3\x82\x99\xE3\x83\xA1.txt"})  // ダメ.txt
      .ExpectOpen({"/data/\x95\x5C\x8E\xA6/a.log"});                      // 表示/a.log
  for (const std::string& kept : {J("/data/ダメ.txt"), std::string("/data/\x95\x5C\x8E\xA6/a.log")}) {
    Script([](TForm2& f) {
      Pick(f, "ComboBox2", 0);
      Btn(f, "Button12")->click();
      Btn(f, "Button4")->click();
    });
    OpenEditTitleDialog();
    EXPECT_EQ(Item(App().SeikeiList[0], 31), kept);
  }
  EXPECT_TRUE(dialogs_.shown().empty());
}

// A file whose path Shift_JIS cannot hold is shown as it is; the chooser
// opened again starts at it, as it does for any other file in the box.
TEST_F(TitleDialogTest, FileChooserStartsAtTheFileShownInTheBox) {
  App().SeikeiList.Add(Record("Logs", "F", [](TitleRecord& r) { r.urlOrPath = "/var/log/app.log"; }));
  struct Recording : ScriptedDialogs {
    std::vector<std::string> started;
    std::vector<std::string> OpenFiles(const platform::FileDialogRequest& r) override {
      started.push_back(r.fileName);
      return ScriptedDialogs::OpenFiles(r);
    }
  };
  const std::string plain = tmp_.file("日本.txt"), foreign = tmp_.file("M\xC3\xBCller.txt");  // Müller.txt
  testing_support::WriteFile(plain, "x");
  testing_support::WriteFile(foreign, "x");
  {
    Recording recording;
    recording.ExpectOpen({}).ExpectOpen({});
    Script([&](TForm2& f) {
      for (const std::string& path : {plain, foreign}) {
        Ed(f, "Edit52")->setText(QString::fromStdString(path));
        Btn(f, "Button12")->click();
      }
      Ed(f, "Edit52")->setText("/var/log/app.log");
      Btn(f, "Button4")->click();
    });
    OpenEditTitleDialog();
    EXPECT_EQ(recording.started, (std::vector<std::string>{plain, foreign}));
  }
  platform::InstallDialogs(&dialogs_);
}

// A kind this version does not list belongs to its own title only: the next
// title chosen in the same dialog keeps its kind, its tabs and its address.
TEST_F(TitleDialogTest, UnknownKindStaysWithItsTitleWhenAnotherIsChosen) {
  App().SeikeiList.Add(Record("Tele", "TV", [](TitleRecord& r) { r.urlOrPath = "http://tv/"; }));
  App().SeikeiList.Add(Record("Logs", "F", [](TitleRecord& r) { r.urlOrPath = "/var/log/app.log"; }));
  App().SeikeiList.Add(Record("News", "1", [](TitleRecord& r) { r.urlOrPath = "http://news/"; }));
  const std::string tele = App().SeikeiList[0];
  Script([](TForm2& f) {
    Pick(f, "ComboBox2", 0);
    Pick(f, "ComboBox2", 1);
    EXPECT_EQ(Ed(f, "Edit52")->text(), "/var/log/app.log");
    EXPECT_TRUE(f.TabShown(f.findChild<QWidget*>("TabSheet12"))) << "a file title shows the file page";
    Chk(f, "CheckBox5")->toggle();
    Btn(f, "Button1")->click();
    Pick(f, "ComboBox2", 0);
    Pick(f, "ComboBox2", 2);
    Ed(f, "Edit17")->setText("http://news2/");
    Btn(f, "Button4")->click();
  });
  OpenEditTitleDialog();
  ASSERT_EQ(App().SeikeiList.Count(), 3u);
  EXPECT_EQ(App().SeikeiList[0], tele);
  EXPECT_EQ(Item(App().SeikeiList[1], 30), "F");
  EXPECT_EQ(Item(App().SeikeiList[1], 31), "/var/log/app.log");
  EXPECT_EQ(Item(App().SeikeiList[2], 30), "1");
  EXPECT_EQ(Item(App().SeikeiList[2], 31), "http://news2/");
}

TEST_F(TitleDialogTest, EmptyFieldsLoadWithTheirFallbacks) {
  // A built-in title of 14 fields, and one with fields 23 and 14 empty and a
  // title line that is not switched on.
  App().SeikeiList.Add("Document\t1\t1\t1\t0\t1\t1\t1\t\t\t0\t0\t\t15\t");
  App().SeikeiList.Add(Record("Sparse", "", [](TitleRecord& r) {
    r.searchLines.clear();
    r.indexLength.clear();
    r.titleByLine = "0";
    r.titleLine = "7";
    r.titleColumn = "9";
    r.indexKind.clear();
  }));
  Script([](TForm2& f) {
    Pick(f, "ComboBox2", 0);
    for (const char* day : {"CheckBox28", "CheckBox31", "CheckBox34"}) EXPECT_TRUE(Chk(f, day)->isChecked()) << day;
    EXPECT_EQ(Ed(f, "Edit7")->text(), "15");
    EXPECT_EQ(Ed(f, "Edit4")->text(), "4");
    Pick(f, "ComboBox2", 1);
    EXPECT_EQ(Ed(f, "Edit7")->text(), "20");
    EXPECT_EQ(Ed(f, "Edit12")->text(), "5");
    EXPECT_EQ(Ed(f, "Edit27")->text(), "1");
    EXPECT_EQ(Ed(f, "Edit28")->text(), "1");
    EXPECT_TRUE(W<QRadioButton>(f, "RadioGroup2_2")->isChecked()) << "empty index method: none";
    Btn(f, "Button2")->click();
  });
  OpenEditTitleDialog();
}

// ---------------------------------------------------------------------------
// Kind and dependent-control rules

TEST_F(TitleDialogTest, KindBoxSwitchesPagesAndLoginFields) {
  App().SeikeiList.Add(Record("T"));
  Script([](TForm2& f) {
    auto shown = [&f](const char* page) { return f.TabShown(f.findChild<QWidget*>(page)); };
    auto enabled = [&f](const char* name) { return f.findChild<QWidget*>(name)->isEnabled(); };
    for (const char* page : {"TabSheet1", "TabSheet3", "TabSheet8", "TabSheet10", "TabSheet12", "TabSheet4"})
      EXPECT_TRUE(shown(page)) << "all title tabs until a title is chosen: " << page;
    EXPECT_FALSE(shown("TabSheet9"));
    Pick(f, "ComboBox2", 0);

    Pick(f, "ComboBox4", 1);  // File-一般
    EXPECT_TRUE(shown("TabSheet12"));
    EXPECT_FALSE(shown("TabSheet8"));
    EXPECT_FALSE(shown("TabSheet10"));
    EXPECT_TRUE(enabled("Edit52"));
    EXPECT_TRUE(enabled("GroupBox4"));

    Pick(f, "ComboBox4", 3);  // Web-一般
    EXPECT_TRUE(shown("TabSheet8"));
    EXPECT_TRUE(shown("TabSheet10"));
    EXPECT_FALSE(shown("TabSheet12"));
    EXPECT_TRUE(enabled("Edit17"));
    EXPECT_FALSE(enabled("GroupBox4")) << "no auto-selection for web kinds";
    EXPECT_FALSE(enabled("Edit35"));
    Ed(f, "Edit17")->setText("https://secure/");
    EXPECT_TRUE(enabled("Edit35"));
    EXPECT_TRUE(enabled("Edit36"));
    Ed(f, "Edit17")->setText("http://plain/");
    EXPECT_FALSE(enabled("Edit35"));

    Pick(f, "ComboBox4", 0);  // 通常文書
    EXPECT_TRUE(shown("TabSheet8"));
    EXPECT_FALSE(shown("TabSheet12"));
    EXPECT_FALSE(enabled("Edit17"));
    EXPECT_TRUE(enabled("GroupBox4"));

    Pick(f, "ComboBox4", 8);  // Web-mixi: a login kind
    EXPECT_TRUE(enabled("Edit35"));
    Btn(f, "Button2")->click();
  });
  OpenEditTitleDialog();
}

// The address, patrol days and time, table switches and tag rules have a box
// on the web page and one on the file page. A title shows its own values on
// both, so a change of its kind between a file kind and another carries them
// over: before, the other page kept what the title shown earlier had there,
// and registering stored that title's path, days and time, while the title's
// own tag rules, left in the grid of the page no longer shown, were dropped
// from its record and its rules file deleted.
TEST_F(TitleDialogTest, AKindChangeKeepsTheTitlesOwnValuesOnTheOtherPage) {
  App().SeikeiList.Add(Record("Log", "F", [](TitleRecord& r) {
    r.urlOrPath = "/var/log/app.log";
    r.patrolHour = "07";
    r.patrolMinute = "30";
    r.Field(40) = "0";
    r.tableToRule = "1";
  }));
  App().SeikeiList.Add(Record("Web", "1", [](TitleRecord& r) {
    r.urlOrPath = "http://news/";
    r.patrolHour = "21";
    r.patrolMinute = "05";
    r.Field(41) = "0";
    r.Field(65) = "<b>";
    r.Field(66) = "*";
  }));
  App().SeikeiList.Add(Record("Pasted", "", [](TitleRecord& r) { r.Field(65) = "<hr>"; }));
  testing_support::WriteFile(TagRuleFilePath("Web"), "<i>\t/\r\n");
  testing_support::WriteFile(TagRuleFilePath("Pasted"), "<u>\t_\r\n");
  Script([](TForm2& f) {
    Pick(f, "ComboBox2", 0);
    Pick(f, "ComboBox2", 1);
    Pick(f, "ComboBox4", 1);  // File-一般
    EXPECT_EQ(Ed(f, "Edit52")->text(), "http://news/");
    Btn(f, "Button1")->click();
    // A file title made a plain document keeps its rules the other way too.
    Pick(f, "ComboBox2", 0);
    Pick(f, "ComboBox2", 2);
    Pick(f, "ComboBox4", 1);
    Btn(f, "Button1")->click();
    Btn(f, "Button4")->click();
  });
  OpenEditTitleDialog();
  const std::string web = App().SeikeiList[1];
  EXPECT_EQ(Item(web, 30), "F");
  EXPECT_EQ(Item(web, 31), "http://news/") << "not the path of the title shown before";
  EXPECT_EQ(Item(web, 78), "21");
  EXPECT_EQ(Item(web, 79), "05");
  EXPECT_EQ(Item(web, 40), "1");
  EXPECT_EQ(Item(web, 41), "0");
  EXPECT_EQ(Item(web, 64), "0");
  EXPECT_EQ(Item(web, 65), "<b>");
  EXPECT_EQ(Item(web, 66), "*");
  EXPECT_EQ(testing_support::ReadFile(TagRuleFilePath("Web")), "<i>\t/\r\n");
  EXPECT_EQ(Item(App().SeikeiList[2], 65), "<hr>");
  EXPECT_EQ(testing_support::ReadFile(TagRuleFilePath("Pasted")), "<u>\t_\r\n");
  EXPECT_EQ(App().SeikeiList[0], Record("Log", "F", [](TitleRecord& r) {
              r.urlOrPath = "/var/log/app.log";
              r.patrolHour = "07";
              r.patrolMinute = "30";
              r.Field(40) = "0";
              r.tableToRule = "1";
            }));
}

// A Web-Browser title is patrolled from its address, with its option naming
// the page to wait for, its days, time and links like any web title. Its
// boxes were disabled as for a plain document, so no such title could be
// made or given another address by hand.
TEST_F(TitleDialogTest, ABrowserTitleTakesItsAddressOptionAndLinks) {
  Script([](TForm2& f) {
    auto enabled = [&f](const char* name) { return f.findChild<QWidget*>(name)->isEnabled(); };
    Ed(f, "Edit1")->setText("Shop");
    Pick(f, "ComboBox4", 4);  // Web-Browser
    EXPECT_TRUE(f.TabShown(f.findChild<QWidget*>("TabSheet8")));
    EXPECT_FALSE(f.TabShown(f.findChild<QWidget*>("TabSheet12")));
    for (const char* box : {"Edit17", "Edit38", "CheckBox24", "CheckBox28", "ComboBox7", "StringGrid1", "RadioGroup4"})
      EXPECT_TRUE(enabled(box)) << box;
    EXPECT_FALSE(enabled("GroupBox4")) << "no auto-selection, as for the other web kinds";
    Ed(f, "Edit17")->setText("http://shop.example/list");
    Ed(f, "Edit38")->setText("page=2");
    Chk(f, "CheckBox24")->setChecked(true);
    Btn(f, "Button1")->click();
    Btn(f, "Button4")->click();
  });
  OpenNewTitleDialog();
  ASSERT_EQ(App().SeikeiList.Count(), 1u);
  EXPECT_EQ(Item(App().SeikeiList[0], 30), "B");
  EXPECT_EQ(Item(App().SeikeiList[0], 31), "http://shop.example/list");
  EXPECT_EQ(Item(App().SeikeiList[0], 62), "page=2");
  EXPECT_EQ(Item(App().SeikeiList[0], 32), "1");
}

// A page hidden by the kind rules cannot be reached by Ctrl+Tab nor by code.
TEST_F(TitleDialogTest, AHiddenPageIsOutOfReach) {
  App().SeikeiList.Add(Record("T"));
  Script([](TForm2& f) {
    Pick(f, "ComboBox2", 0);
    Pick(f, "ComboBox4", 3);  // Web-一般: no File巡回 page
    auto* pages = W<QTabWidget>(f, "PageControl1");
    QWidget* hidden = W<QWidget>(f, "TabSheet12");
    ASSERT_FALSE(f.TabShown(hidden));
    for (int i = 0; i < 2 * pages->count(); ++i) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
      QApplication::sendEvent(pages, &press);
      ASSERT_NE(pages->currentWidget(), hidden) << "after " << i + 1 << " Ctrl+Tab";
      ASSERT_TRUE(pages->isTabVisible(pages->currentIndex()));
    }
    pages->setCurrentWidget(hidden);
    EXPECT_NE(pages->currentWidget(), hidden);
    Btn(f, "Button2")->click();
  });
  OpenEditTitleDialog();
}

TEST_F(TitleDialogTest, DependentControlsFollowTheirBoxes) {
  App().SeikeiList.Add(Record("T"));
  Script([](TForm2& f) {
    Pick(f, "ComboBox2", 0);
    // Format switches.
    Chk(f, "CheckBox4")->setChecked(true);
    Chk(f, "CheckBox3")->setChecked(false);
    EXPECT_FALSE(Chk(f, "CheckBox4")->isChecked());
    EXPECT_FALSE(Chk(f, "CheckBox4")->isEnabled());
    EXPECT_FALSE(Chk(f, "CheckBox6")->isChecked());
    // Title by line.
    Chk(f, "CheckBox36")->setChecked(true);
    Chk(f, "CheckBox35")->setChecked(true);
    EXPECT_FALSE(Chk(f, "CheckBox36")->isChecked());
    EXPECT_FALSE(Chk(f, "CheckBox36")->isEnabled());
    EXPECT_TRUE(Ed(f, "Edit27")->isEnabled());
    Chk(f, "CheckBox35")->setChecked(false);
    EXPECT_TRUE(Chk(f, "CheckBox36")->isEnabled());
    // Links.
    Chk(f, "CheckBox24")->setChecked(true);
    EXPECT_FALSE(f.findChild<QWidget*>("GroupBox16")->isHidden());
    W<QRadioButton>(f, "RadioGroup3_1")->setChecked(true);
    EXPECT_TRUE(Ed(f, "Edit50")->isEnabled());
    Ed(f, "Edit50")->setText("#");
    EXPECT_EQ(Ed(f, "Edit43")->text(), "#");
    Chk(f, "CheckBox24")->setChecked(false);
    EXPECT_TRUE(f.findChild<QWidget*>("GroupBox16")->isHidden());
    EXPECT_TRUE(W<QRadioButton>(f, "RadioGroup3_0")->isChecked());
    // The index page with a Quarn link form.
    Chk(f, "CheckBox24")->setChecked(true);
    W<QRadioButton>(f, "RadioGroup3_2")->setChecked(true);
    W<QTabWidget>(f, "PageControl1")->setCurrentWidget(f.findChild<QWidget*>("TabSheet4"));
    EXPECT_FALSE(f.findChild<QWidget*>("RadioGroup2")->isEnabled());
    EXPECT_EQ(Ed(f, "Edit12")->text(), "50");
    EXPECT_EQ(Ed(f, "Edit11")->text(), "1");
    EXPECT_EQ(Ed(f, "Edit13")->text(), "0");
    Btn(f, "Button2")->click();
  });
  OpenEditTitleDialog();
}

// ---------------------------------------------------------------------------
// Tag rules

TEST_F(TitleDialogTest, TagRuleRowsBeyondTheRecordGoToTheTitlesFile) {
  App().SeikeiList.Add(Record("Web", "1"));
  App().SeikeiList.Add(Record("Other", "1"));
  Script([](TForm2& f) {
    auto* grid = W<QTableWidget>(f, "StringGrid1");
    Pick(f, "ComboBox2", 0);
    TForm2::SetCell(grid, 1, 0, "<br>");
    TForm2::SetCell(grid, 1, 1, "\n");
    for (int row : {11, 12, 14}) {
      TForm2::SetCell(grid, row, 0, QString("<t%1>").arg(row));
      TForm2::SetCell(grid, row, 1, QString("x%1").arg(row));
    }
    Btn(f, "Button1")->click();
    // Loading another title clears the rows of the first.
    Pick(f, "ComboBox2", 1);
    EXPECT_TRUE(TForm2::Cell(grid, 11, 0).isEmpty());
    Pick(f, "ComboBox2", 0);
    EXPECT_EQ(TForm2::Cell(grid, 12, 0), "<t12>");
    EXPECT_EQ(TForm2::Cell(grid, 13, 0), "<t14>");
    // After a registration the title stays chosen with its rows as stored: a
    // row added then goes to its own file when the dialog closes.
    Ed(f, "Edit6")->setText("changed");
    Btn(f, "Button1")->click();
    EXPECT_EQ(W<QComboBox>(f, "ComboBox2")->currentIndex(), 0);
    EXPECT_EQ(TForm2::Cell(grid, 13, 0), "<t14>");
    TForm2::SetCell(grid, 20, 0, "<late>");
    Btn(f, "Button4")->click();
  });
  OpenEditTitleDialog();
  EXPECT_EQ(Item(App().SeikeiList[0], 65), "<br>");
  EXPECT_EQ(Item(App().SeikeiList[0], 66), "") << "the cell is stored without its line break";
  const std::string file = testing_support::ReadFile(TagRuleFilePath("Web"));
  EXPECT_EQ(file, "<t11>\tx11\r\n<t12>\tx12\r\n<t14>\tx14\r\n<late>\t\r\n");
  EXPECT_FALSE(platform::FileExists(TagRuleFilePath("Other")));
}

// A rule typed into a cell whose editor is still open counts when the title
// is registered or the dialog closed by a key (登録 Alt+E, 閉じる Alt+X),
// which leave the focus in the cell. Before, the typed rule was dropped.
TEST_F(TitleDialogTest, ARuleStillBeingTypedIntoItsCellIsStored) {
  App().SeikeiList.Add(Record("Web", "1"));
  std::string rulesFile;
  for (const char* button : {"Button1", "Button4"}) {
    SCOPED_TRACE(button);
    Script([button](TForm2& f) {
      f.activateWindow();
      Pick(f, "ComboBox2", 0);
      auto* grid = W<QTableWidget>(f, "StringGrid1");
      auto* pages = W<QTabWidget>(f, "PageControl1");
      for (int i = 0; i < pages->count(); ++i)
        if (pages->widget(i)->isAncestorOf(grid)) pages->setCurrentIndex(i);
      for (int row : {1, 12}) {
        grid->setCurrentCell(row - 1, 0);
        const QModelIndex cell = grid->model()->index(row - 1, 0);
        grid->edit(cell);
        auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(cell));
        ASSERT_NE(editor, nullptr);
        editor->setText(QString("<%1%2>").arg(button).arg(row));
      }
      // As the button's accelerator does: the focus stays in the cell.
      Btn(f, button)->click();
      if (f.isVisible()) Btn(f, "Button2")->click();
    });
    OpenEditTitleDialog();
    EXPECT_EQ(Item(App().SeikeiList[0], 65), std::string("<") + button + "1>");
    rulesFile += std::string("<") + button + "12>\t\r\n";  // the file's rows come first when it is loaded
    EXPECT_EQ(testing_support::ReadFile(TagRuleFilePath("Web")), rulesFile);
  }
}

TEST_F(TitleDialogTest, TheDialogInstanceIsForgottenWhenAHandlerThrows) {
  TitleDialogHooks().runModal = [](TForm2& f) {
    EXPECT_EQ(Form2, &f);
    throw std::runtime_error("handler failed");
  };
  EXPECT_THROW(OpenEditTitleDialog(), std::runtime_error);
  EXPECT_EQ(Form2, nullptr) << "no dangling pointer to the freed dialog";
}

TEST_F(TitleDialogTest, DocumentListOpensOnTheTitleOfTheRow) {
  App().SeikeiList.Add(Record("A"));
  App().SeikeiList.Add(Record("B:1"));
  Script([](TForm2& f) {
    EXPECT_EQ(titleDialogMode, 2);
    EXPECT_EQ(W<QComboBox>(f, "ComboBox2")->currentIndex(), 1);
    EXPECT_EQ(Ed(f, "Edit1")->text(), "B:1");
    Btn(f, "Button2")->click();
  });
  OpenTitleDialogForDocument("B1");  // the name passed through deleteFileNameString
  EXPECT_EQ(App().form2Box2Index, "1");
}

// Documents are named with the date stamp by default: the row of such a
// document opens its title too, not an empty dialog.
TEST_F(TitleDialogTest, DocumentListOpensOnTheTitleOfAStampedRow) {
  const auto stamped = [](const std::string& name, const char* pos, const char* format) {
    return Record(name, "", [&](TitleRecord& r) {
      r.dateStampPos = pos;
      r.dateStampFormat = format;
    });
  };
  App().SeikeiList.Add(stamped("Memo", "0", ""));                // no stamp
  App().SeikeiList.Add(stamped("News", "1", "mmdd_hhnnss"));
  App().SeikeiList.Add(stamped("News1", "1", "mmdd_hhnnss"));
  App().SeikeiList.Add(stamped(J("朝刊"), "2", "yymmdd-"));      // stamp in front
  App().SeikeiList.Add(stamped("Daily", "1", ""));               // the default format
  struct Case {
    std::string document;
    int row;  // -1: no title chosen
  };
  const std::vector<Case> cases = {
      {"News1216_053357", 1},   {"News11216_053357", 2}, {"261216-" + J("朝刊"), 3},
      {"Daily0101_000000", 4},  {"Memo1216_053357", -1}, {"News1216", -1},
      {"NewsX1216_053357", -1}, {"News", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document);
    Script([&c](TForm2& f) {
      EXPECT_EQ(W<QComboBox>(f, "ComboBox2")->currentIndex(), c.row);
      Btn(f, "Button2")->click();
    });
    OpenTitleDialogForDocument(c.document);
  }
}

// After a restart the list names each document as its stored text's file
// does: a name of more than about 80 Japanese characters cut with a hash, a
// "." in front made "_". Such a row still opens its title.
TEST_F(TitleDialogTest, DocumentListOpensOnTheTitleOfARowReadBackFromItsFile) {
  const auto listed = [](const std::string& documentName) {
    const std::string file = platform::DiskFileName(documentName, ".txt");
    return platform::Utf8ToSjis(file.substr(0, file.size() - 4));
  };
  const auto stamped = [](const std::string& name, const char* pos, const char* format) {
    return Record(name, "", [&](TitleRecord& r) {
      r.dateStampPos = pos;
      r.dateStampFormat = format;
    });
  };
  std::string lng, lngStamped, lngFront, other;
  for (int i = 0; i < 90; ++i) {
    lng += J(i % 2 ? "表" : "ソ");
    lngStamped += J(i % 2 ? "能" : "予");
    lngFront += J(i % 2 ? "十" : "ポ");
    other += J("機");
  }
  // 80 characters and one letter: the stamp after it is cut after its first digit.
  const std::string justOver = lngStamped.substr(0, 160) + "a";
  App().SeikeiList.Add(stamped(lng, "0", ""));
  App().SeikeiList.Add(stamped(lngStamped, "1", "mmdd_hhnnss"));
  App().SeikeiList.Add(stamped(lngFront, "2", "yymmdd-"));
  App().SeikeiList.Add(stamped(justOver, "1", ""));
  App().SeikeiList.Add(stamped(J(".隠し"), "0", ""));
  App().SeikeiList.Add(stamped(J(".メモ"), "1", "mmdd_hhnnss"));
  struct Case {
    std::string document;
    int row;  // -1: no title chosen
  };
  const std::vector<Case> cases = {
      {listed(lng), 0},
      {listed(lngStamped + "1216_053357"), 1},
      {listed("261216-" + lngFront), 2},
      {listed(justOver + "1216_053357"), 3},
      {listed(J(".隠し")), 4},
      {listed(J(".メモ") + "1216_053357"), 5},
      {listed(other), -1},
      {listed(other + "1216_053357"), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::SjisToUtf8(c.document));
    Script([&c](TForm2& f) {
      EXPECT_EQ(W<QComboBox>(f, "ComboBox2")->currentIndex(), c.row);
      Btn(f, "Button2")->click();
    });
    OpenTitleDialogForDocument(c.document);
  }
}

// ---------------------------------------------------------------------------
// Common settings

struct PageCase {
  int page;
  const char* tab;
  std::function<void(TForm2&)> change;
  std::function<void()> check;
};

TEST_F(TitleDialogTest, EachSettingsMenuPageStoresItsOptionString) {
  const std::vector<PageCase> cases = {
      {5, "TabSheet9",
       [](TForm2& f) {
         W<QRadioButton>(f, "RadioButton20")->setChecked(true);
         Chk(f, "CheckBox54")->setChecked(true);
       },
       [] { EXPECT_EQ(App().KidouOption, "0\t1\t00\t00"); }},
      {1, "TabSheet2", [](TForm2& f) { Ed(f, "Edit10")->setText("20"); },
       [] { EXPECT_EQ(App().lineStrLength, 20); }},
      {2, "TabSheet5",
       [](TForm2& f) {
         Chk(f, "CheckBox39")->setChecked(true);
         Ed(f, "Edit24")->setText("/pdb");
       },
       [] {
         EXPECT_EQ(Item(App().fileCopyDir, 1), "1");
         EXPECT_EQ(Item(App().fileCopyDir, 3), "/pdb");
       }},
      {12, "TabSheet19",
       [](TForm2& f) {
         Chk(f, "CheckBox70")->setChecked(true);
         EXPECT_EQ(Ed(f, "Edit25")->text(), "C:") << "a folder already entered stays";
         Ed(f, "Edit54")->setText("/ipod");
       },
       [] {
         EXPECT_EQ(Item(App().fileCopyDir, 17), "1");
         EXPECT_EQ(Item(App().fileCopyDir, 2), "1") << "the txt copy is coupled";
       }},
      {8, "TabSheet14", [](TForm2& f) { Ed(f, "Edit57")->setText("640"); },
       [] { EXPECT_EQ(Item(App().jpgOption, 1), "640"); }},
      {11, "TabSheet18", [](TForm2& f) { W<QComboBox>(f, "ComboBox14")->setCurrentText("10"); },
       [] { EXPECT_EQ(App().pdfOption, "240\t320\t10\t"); }},
      {3, "TabSheet6", [](TForm2& f) { Chk(f, "CheckBox16")->setChecked(false); },
       [] { EXPECT_EQ(Item(App().MailOption, 1), "0"); }},
      {6, "TabSheet11", [](TForm2& f) { W<QRadioButton>(f, "RadioButton13")->setChecked(true); },
       [] { EXPECT_EQ(App().INCMOption, "1\t0\t240\t0\t0\t"); }},
      {7, "TabSheet13", [](TForm2& f) { Chk(f, "CheckBox84")->setChecked(true); },
       [] { EXPECT_EQ(Item(App().folomyOption, 9), "1"); }},
      {10, "TabSheet16", [](TForm2& f) { Chk(f, "CheckBox85")->setChecked(true); },
       [] { EXPECT_EQ(Item(App().mixiOption, 9), "1"); }},
      {9, "TabSheet15", [](TForm2& f) { W<QRadioButton>(f, "RadioButton24")->setChecked(true); },
       [] { EXPECT_EQ(App().rssOption, "1\t0\t240\t"); }},
  };
  int transferUpdates = 0;
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.tab);
    SetDefaultSettings();
    TitleDialogHooks().applyTransferOptions = [&] { ++transferUpdates; };
    Script([&](TForm2& f) {
      EXPECT_EQ(W<QTabWidget>(f, "PageControl1")->currentWidget()->objectName(), c.tab);
      EXPECT_EQ(titleDialogMode, 4);
      EXPECT_FALSE(f.TabShown(f.findChild<QWidget*>("TabSheet1")));
      EXPECT_FALSE(f.TabShown(f.findChild<QWidget*>("TabSheet17")));
      c.change(f);
      Btn(f, "Button4")->click();
    });
    ShowCommonSettings(c.page);
    c.check();
  }
  EXPECT_EQ(timerStarts_, 1) << "only the schedule page switched the timer on";
  EXPECT_EQ(transferUpdates, static_cast<int>(cases.size()));
}

// Typed into the editable boxes of the PDF page, a page size or a font size
// stays as typed, left with Tab or Enter: before, "24" was stored as "240",
// "48" as "480" and a font size "1" as "10".
TEST_F(TitleDialogTest, TypedPdfSizesStayAsTyped) {
  SetDefaultSettings();
  Script([](TForm2& f) {
    Chk(f, "CheckBox88")->setChecked(true);  // the PDF copy, which the boxes belong to
    f.activateWindow();
    for (auto [name, text, end] : {std::tuple{"ComboBox12", "24", Qt::Key_Tab},
                                   std::tuple{"ComboBox13", "48", Qt::Key_Return},
                                   std::tuple{"ComboBox14", "1", Qt::Key_Return}}) {
      QLineEdit* edit = W<QComboBox>(f, name)->lineEdit();
      edit->setFocus();
      QApplication::processEvents();  // the box's completion starts with its focus
      edit->selectAll();
      for (const QChar c : QString::fromLatin1(text)) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
      }
      QKeyEvent key(QEvent::KeyPress, end, Qt::NoModifier);
      QApplication::sendEvent(edit, &key);
      QApplication::processEvents();
    }
    Btn(f, "Button4")->click();
  });
  ShowCommonSettings(11);
  EXPECT_EQ(App().pdfOption, "24\t48\t1\t");
}

// The patrol times of many titles, shown on the schedule page, wrap inside
// the dialog. In one line they made the dialog as wide as the list: 40 times
// made it 1720 pixels wide, its close and cancel buttons off a 1024-pixel
// screen and no way to make it narrower.
TEST_F(TitleDialogTest, ManyPatrolTimesWrapOnTheSchedulePage) {
  std::string times = J("巡回指定時刻=");
  for (int i = 0; i < 40; ++i) times += (i < 10 ? "0" : "") + std::to_string(i % 24) + ":" + (i < 24 ? "10" : "20") + " ";
  App().scheduleStatusText = times;
  Script([&](TForm2& f) {
    auto* label = W<QLabel>(f, "Label54");
    EXPECT_EQ(platform::QToSjis(label->text()), times);
    f.layout()->activate();
    EXPECT_LT(f.minimumSizeHint().width(), 1000);
    EXPECT_LT(f.width(), 1000);
    Btn(f, "Button4")->click();
  });
  ShowCommonSettings(5);
}

// The captions of the JPEG page options and of the forum log's folder.
TEST_F(TitleDialogTest, CaptionsOfTheImageAndForumPages) {
  TForm2 f;
  const std::pair<const char*, const char*> captions[] = {
      {"Label87", "出力ｻｲｽﾞ(横×縦)："}, {"Label89", "文字行数："},
      {"Label53", "行間："},             {"Label60", "行末調整："},
      {"Label93", "ﾌｫﾙﾀﾞ名先頭文字："},  {"Label94", "連番桁数："},
      {"Label95", "連番開始："},         {"Label91", "ﾌｧｲﾙ名先頭文字："},
      {"Label92", "連番桁数："},         {"Label96", "連番開始："},
      {"Label97", "分割番号の桁数："},   {"Label55", "出力先："},
  };
  for (const auto& [name, caption] : captions) {
    const QLabel* label = f.findChild<QLabel*>(name);
    ASSERT_NE(label, nullptr) << name;
    EXPECT_EQ(label->text(), U(caption)) << name;
  }
}

// Every opening, the first one too, is wide enough for all the tabs it shows:
// none hides behind scroll arrows.
TEST_F(TitleDialogTest, EveryOpeningShowsAllItsTabs) {
  const std::pair<const char*, std::function<void()>> openings[] = {
      {"mail settings", [] { ShowCommonSettings(3); }},
      {"mail settings again", [] { ShowCommonSettings(3); }},
      {"schedule settings", [] { ShowCommonSettings(5); }},
      {"new title", [] { OpenNewTitleDialog(); }},
  };
  for (const auto& [what, open] : openings) {
    SCOPED_TRACE(what);
    int shownTabs = 0;
    Script([&](TForm2& f) {
      QApplication::processEvents();
      QTabBar* bar = W<QTabWidget>(f, "PageControl1")->tabBar();
      for (int i = 0; i < bar->count(); ++i) {
        if (!bar->isTabVisible(i)) continue;
        ++shownTabs;
        EXPECT_TRUE(bar->rect().contains(bar->tabRect(i)))
            << bar->tabText(i).toStdString() << " lies outside the tab bar of width " << bar->width();
      }
      for (QToolButton* arrow : bar->findChildren<QToolButton*>()) EXPECT_FALSE(arrow->isVisible());
      Btn(f, "Button2")->click();
    });
    open();
    EXPECT_GE(shownTabs, 6);
  }
}

TEST_F(TitleDialogTest, UnchangedCommonSettingsComposeTheFullStrings) {
  Script([](TForm2& f) {
    EXPECT_EQ(W<QTabWidget>(f, "PageControl1")->currentWidget()->objectName(), "TabSheet19");
    f.close();  // the close box stores like "閉じる(&X)"
  });
  ShowCommonSettings(13);
  const std::string fc = App().fileCopyDir;
  EXPECT_EQ(std::count(fc.begin(), fc.end(), '\t'), 27);
  EXPECT_EQ(Item(fc, 13), "\\My Documents");
  EXPECT_EQ(App().KidouOption, "0\t0\t00\t00");
  EXPECT_EQ(App().MyMailer, "MyMailer\t0\t1\t.\tmbx\tDate:\tFrom:\tSubject:\t");
  EXPECT_EQ(scheduleBuilds_, 1);
  EXPECT_EQ(timerStarts_, 0);
}

TEST_F(TitleDialogTest, CancelStoresNothingButRebuildsTheScheduleList) {
  const std::string mail = App().MailOption;
  Script([](TForm2& f) {
    Ed(f, "Edit10")->setText("33");
    Chk(f, "CheckBox16")->setChecked(false);
    Btn(f, "Button2")->click();
  });
  ShowCommonSettings(1);
  EXPECT_EQ(App().lineStrLength, 15);
  EXPECT_EQ(App().MailOption, mail);
  EXPECT_EQ(scheduleBuilds_, 1);
  EXPECT_EQ(titleCancel, 0);
  EXPECT_EQ(settingsCancel, 0);
}

// The character lists of the 文字 page are left by Tab like any box. Before,
// Tab stayed in the list and put a TAB into it, which then counted as a rule
// line character (or a paragraph start, or a mark to delete) in every
// document formatted after the close.
TEST_F(TitleDialogTest, TabLeavesTheCharacterListsOfTheTextPageAndAddsNothingToThem) {
  const std::string rules = App().lineString2, starts = App().returnString1, marks = App().deletedTopString;
  Script([](TForm2& f) {
    f.activateWindow();
    QApplication::processEvents();
    for (const char* name : {"Memo1", "Memo2", "Memo3"}) {
      SCOPED_TRACE(name);
      auto* memo = W<QPlainTextEdit>(f, name);
      memo->setFocus();
      const QString before = memo->toPlainText();
      QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, "\t");
      QApplication::sendEvent(memo, &tab);
      EXPECT_EQ(memo->toPlainText(), before);
      EXPECT_NE(QApplication::focusWidget(), memo);
    }
    Btn(f, "Button4")->click();
  });
  ShowCommonSettings(1);
  EXPECT_EQ(App().lineString2, rules);
  EXPECT_EQ(App().returnString1, starts);
  EXPECT_EQ(App().deletedTopString, marks);
}

// Tab leaves a tag grid for the control after it (Shift+Tab for the one
// before), also from a cell being typed into, whose rule is kept: before, Tab
// went from cell to cell and round again, so the buttons below the grid were
// never reached.
TEST_F(TitleDialogTest, TabLeavesTheTagGridAlsoFromACellBeingTyped) {
  App().SeikeiList.Add(Record("Web", "1"));
  Script([](TForm2& f) {
    Pick(f, "ComboBox2", 0);
    W<QTabWidget>(f, "PageControl1")->setCurrentWidget(f.findChild<QWidget*>("TabSheet8"));
    f.activateWindow();
    QApplication::processEvents();
    auto* grid = W<QTableWidget>(f, "StringGrid1");
    const auto press = [](QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
      QKeyEvent k(QEvent::KeyPress, key, mods);
      QApplication::sendEvent(w, &k);
    };
    const auto focused = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };
    grid->setFocus();
    grid->setCurrentCell(0, 0);
    press(grid, Qt::Key_Tab);
    EXPECT_EQ(focused(), "Button1");
    grid->setFocus();
    press(grid, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focused(), "CheckBox43");
    // The last cell, being typed into.
    grid->setFocus();
    grid->setCurrentCell(49, 1);
    grid->edit(grid->model()->index(49, 1));
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->setText("<br>");
    press(editor, Qt::Key_Tab);
    EXPECT_EQ(focused(), "Button1");
    ASSERT_NE(grid->item(49, 1), nullptr);
    EXPECT_EQ(grid->item(49, 1)->text(), "<br>");
    Btn(f, "Button2")->click();
  });
  OpenEditTitleDialog();
}

// The up-down beside a number box is off while its box is: on the image page
// with JPEG pages off it was the first control the focus went to, and its
// arrows changed the page size of the box that was off; in a new title the
// search range changed before the title had a name.
TEST_F(TitleDialogTest, AnUpDownIsOffWhileItsBoxIs) {
  Script([](TForm2& f) {
    for (const char* upDown : {"UpDown15", "UpDown16", "UpDown14"}) EXPECT_FALSE(W<QSpinBox>(f, upDown)->isEnabled()) << upDown;
    f.activateWindow();
    QApplication::processEvents();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_FALSE(QApplication::focusWidget()->objectName().startsWith("UpDown"))
        << QApplication::focusWidget()->objectName().toStdString();
    Chk(f, "CheckBox73")->setChecked(true);  // JPEG pages on (page "ﾌｧｲﾙ")
    for (const char* upDown : {"UpDown15", "UpDown16", "UpDown14"}) EXPECT_TRUE(W<QSpinBox>(f, upDown)->isEnabled()) << upDown;
    Btn(f, "Button2")->click();
  });
  ShowCommonSettings(8);
  Script([](TForm2& f) {
    EXPECT_FALSE(W<QSpinBox>(f, "UpDown2")->isEnabled());
    Ed(f, "Edit1")->setText("News");
    EXPECT_TRUE(W<QSpinBox>(f, "UpDown2")->isEnabled());
    Btn(f, "Button2")->click();
  });
  OpenNewTitleDialog();
}

TEST_F(TitleDialogTest, InvalidRuleLengthChangesNothingAndKeepsTheDialogOpen) {
  const std::string rules = App().lineString2;
  dialogs_.ExpectMessage("有効な整数値ではありません");
  Script([](TForm2& f) {
    W<QPlainTextEdit>(f, "Memo1")->setPlainText(U("━─"));
    Ed(f, "Edit10")->setText("1x");
    Btn(f, "Button4")->click();
    EXPECT_TRUE(f.isVisible());
    EXPECT_NE(App().lineString2, J("━─")) << "nothing stored yet";
    Ed(f, "Edit10")->setText("12");
    Btn(f, "Button4")->click();
  });
  const std::string before = App().lineString2;
  ShowCommonSettings(1);
  EXPECT_NE(before, App().lineString2);
  EXPECT_EQ(App().lineString2, J("━─"));
  EXPECT_EQ(App().lineStrLength, 12);
  EXPECT_EQ(scheduleBuilds_, 1) << "the refused close rebuilt nothing";
}

TEST_F(TitleDialogTest, AFolderWithoutACp932NameIsNotStoredAsAnotherFolder) {
  dialogs_.ExpectMessage("には設定ファイルに保存できない文字が含まれています。");
  Script([](TForm2& f) {
    auto* pages = W<QTabWidget>(f, "PageControl1");
    pages->setCurrentWidget(W<QWidget>(f, "TabSheet2"));
    Ed(f, "Edit24")->setText(U("/data/Müller/pdb"));
    Btn(f, "Button4")->click();
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(pages->currentWidget()->isAncestorOf(Ed(f, "Edit24"))) << "the box is shown";
    Ed(f, "Edit24")->setText(U("/data/表ソ[x]/pdb"));
    Btn(f, "Button4")->click();
  });
  const std::string before = App().fileCopyDir;
  ShowCommonSettings(1);
  EXPECT_EQ(Item(App().fileCopyDir, 3), J("/data/表ソ[x]/pdb"));
  EXPECT_EQ(Item(before, 4), Item(App().fileCopyDir, 4));
}

// An address, file or login with a character that has no CP932 form would be
// stored with "?" for it: another page (a "?" starts the query), another file
// or a failing login. The title is not registered, by the button or by
// closing, and the box is shown; a password is not shown in the message.
TEST_F(TitleDialogTest, AnAddressFileOrLoginWithoutACp932FormIsNotStored) {
  App().SeikeiList.Add(Record("Log", "F", [](TitleRecord& r) { r.urlOrPath = J("/data/表/a.log"); }));
  const std::string stored = App().SeikeiList[0];
  dialogs_.ExpectMessage("URL https://de.wikipedia.org/wiki/Caf? には設定ファイルに保存できない文字が含まれています。")
      .ExpectMessage("URL https://de.wikipedia.org/wiki/Caf? には")
      .ExpectMessage("ｵﾌﾟｼｮﾝ &keyword=Caf? には")
      .ExpectMessage("ファイル /data/M?ller/a.log には")
      .ExpectMessage("パスワードには設定ファイルに保存できない文字が含まれています。");
  Script([](TForm2& f) {
    auto* pages = W<QTabWidget>(f, "PageControl1");
    Ed(f, "Edit1")->setText("Wiki");
    Pick(f, "ComboBox4", 3);  // "Web-一般"
    Ed(f, "Edit17")->setText(U("https://de.wikipedia.org/wiki/Café"));
    Btn(f, "Button1")->click();
    EXPECT_EQ(App().SeikeiList.Count(), 1u);
    EXPECT_TRUE(pages->currentWidget()->isAncestorOf(Ed(f, "Edit17"))) << "the box is shown";
    pages->setCurrentWidget(W<QWidget>(f, "TabSheet1"));
    Btn(f, "Button4")->click();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(App().SeikeiList.Count(), 1u);
    Ed(f, "Edit17")->setText(U("https://de.wikipedia.org/wiki/Caf%C3%A9?q=表"));
    // The option is added to the address of board and browser pages.
    Ed(f, "Edit38")->setText(U("&keyword=Café"));
    Btn(f, "Button4")->click();
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(pages->currentWidget()->isAncestorOf(Ed(f, "Edit38"))) << "the box is shown";
    EXPECT_EQ(App().SeikeiList.Count(), 1u);
    Ed(f, "Edit38")->setText(U("&keyword=表"));
    Btn(f, "Button4")->click();
  });
  OpenNewTitleDialog();
  ASSERT_EQ(App().SeikeiList.Count(), 2u);
  EXPECT_EQ(Item(App().SeikeiList[1], 31), J("https://de.wikipedia.org/wiki/Caf%C3%A9?q=表"));
  EXPECT_EQ(Item(App().SeikeiList[1], 62), J("&keyword=表"));

  Script([](TForm2& f) {
    Pick(f, "ComboBox2", 0);
    Ed(f, "Edit52")->setText(U("/data/Müller/a.log"));
    Btn(f, "Button4")->click();
    EXPECT_TRUE(f.isVisible());
    Ed(f, "Edit52")->setText(U("/data/表/a.log"));
    Ed(f, "Edit36")->setText(U("pässwort"));
    Btn(f, "Button1")->click();
    Btn(f, "Button2")->click();
  });
  OpenEditTitleDialog();
  EXPECT_EQ(App().SeikeiList[0], stored);
  for (const std::string& text : dialogs_.shown()) EXPECT_EQ(text.find("sswort"), std::string::npos) << text;
}

// A cut-out or delete marker with a character Shift_JIS has no form for
// ("▶", common on pages) would be stored with "?" for it, and the text was
// then cut at the first "?" of a page. It is refused as an address is.
TEST_F(TitleDialogTest, AMarkerWithoutACp932FormIsNotStored) {
  dialogs_.ExpectMessage("削除終了文字列 ? には設定ファイルに保存できない文字が含まれています。\n別の削除終了文字列を指定して下さい。")
      .ExpectMessage("開始文字列 ?続きを読む には");
  Script([](TForm2& f) {
    auto* pages = W<QTabWidget>(f, "PageControl1");
    Ed(f, "Edit1")->setText("News");
    Pick(f, "ComboBox4", 3);  // "Web-一般"
    Ed(f, "Edit17")->setText("http://example.jp/");
    Ed(f, "Edit8")->setText(U("【PR】"));
    Ed(f, "Edit9")->setText(U("▶"));
    Ed(f, "Edit18")->setText(U("▶続きを読む"));
    Btn(f, "Button1")->click();
    EXPECT_EQ(App().SeikeiList.Count(), 0u);
    EXPECT_TRUE(pages->currentWidget()->isAncestorOf(Ed(f, "Edit9"))) << "the box is shown";
    Ed(f, "Edit9")->setText(U("【/PR】"));
    Btn(f, "Button4")->click();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(App().SeikeiList.Count(), 0u);
    EXPECT_TRUE(pages->currentWidget()->isAncestorOf(Ed(f, "Edit18"))) << "the box is shown";
    Ed(f, "Edit18")->setText(U("続きを読む"));
    Btn(f, "Button4")->click();
  });
  OpenNewTitleDialog();
  ASSERT_EQ(App().SeikeiList.Count(), 1u);
  EXPECT_EQ(Item(App().SeikeiList[0], 15), J("【PR】"));
  EXPECT_EQ(Item(App().SeikeiList[0], 16), J("【/PR】"));
  EXPECT_EQ(Item(App().SeikeiList[0], 34), J("続きを読む"));
}

// So is a replacement rule: "▶" stored as "?" replaced every question mark
// of every page, and a rule row of rows 11 to 50 went into the rules file so.
TEST_F(TitleDialogTest, AReplacementRuleWithoutACp932FormIsNotStored) {
  dialogs_.ExpectMessage("ﾃｷｽﾄ又はHTMLﾀｸﾞ（置換後） ?? には")
      .ExpectMessage("HTMLﾀｸﾞ（置換前） ? には設定ファイルに保存できない文字が含まれています。\n別のHTMLﾀｸﾞ（置換前）を指定して下さい。");
  Script([](TForm2& f) {
    auto* pages = W<QTabWidget>(f, "PageControl1");
    auto* grid = W<QTableWidget>(f, "StringGrid1");
    Ed(f, "Edit1")->setText("News");
    Pick(f, "ComboBox4", 3);  // "Web-一般"
    Ed(f, "Edit17")->setText("http://example.jp/");
    TForm2::SetCell(grid, 2, 0, U("【PR】"));
    TForm2::SetCell(grid, 12, 0, U("▶"));
    TForm2::SetCell(grid, 12, 1, U("・"));
    TForm2::SetCell(grid, 3, 0, U("<hr>"));
    TForm2::SetCell(grid, 3, 1, U("\U0001F600\u2764\uFE0F"));
    Btn(f, "Button1")->click();
    EXPECT_EQ(App().SeikeiList.Count(), 0u);
    EXPECT_TRUE(pages->currentWidget()->isAncestorOf(grid)) << "the rules are shown";
    EXPECT_EQ(grid->currentRow(), 2);
    TForm2::SetCell(grid, 3, 1, U("----"));
    Btn(f, "Button4")->click();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(App().SeikeiList.Count(), 0u);
    EXPECT_EQ(grid->currentRow(), 11);
    TForm2::SetCell(grid, 12, 0, U("▲"));
    Btn(f, "Button4")->click();
  });
  OpenNewTitleDialog();
  ASSERT_EQ(App().SeikeiList.Count(), 1u);
}

// A "¥" or "‾" copied from a page into a marker or a replacement rule was
// stored as "\" or "~", came back so after a restart and never matched the
// page, whose "¥" is read as "￥". They are stored in the form pages take.
TEST_F(TitleDialogTest, MarkersAndRulesTakeTheFormsPagesAreReadIn) {
  Script([](TForm2& f) {
    Ed(f, "Edit1")->setText("Shop");
    Pick(f, "ComboBox4", 3);  // "Web-一般"
    Ed(f, "Edit17")->setText("http://example.jp/");
    Ed(f, "Edit2")->setText(U("価格：¥"));
    Ed(f, "Edit3")->setText(U("（税込）"));
    Ed(f, "Edit9")->setText(U("‾‾"));
    Ed(f, "Edit8")->setText(U("¦"));
    auto* grid = W<QTableWidget>(f, "StringGrid1");
    TForm2::SetCell(grid, 1, 0, U("¥"));
    TForm2::SetCell(grid, 1, 1, U("円¯"));
    TForm2::SetCell(grid, 11, 0, U("<b>¥"));
    Btn(f, "Button1")->click();
    EXPECT_EQ(Ed(f, "Edit2")->text(), U("価格：￥")) << "the box shows what is stored";
    Btn(f, "Button2")->click();
  });
  OpenNewTitleDialog();
  ASSERT_EQ(App().SeikeiList.Count(), 1u);
  const std::string& record = App().SeikeiList[0];
  EXPECT_EQ(Item(record, 9), J("価格：￥"));
  EXPECT_EQ(Item(record, 15), J("￤"));
  EXPECT_EQ(Item(record, 16), J("￣￣"));
  EXPECT_EQ(Item(record, 65), J("￥"));
  EXPECT_EQ(Item(record, 66), J("円￣"));
  EXPECT_EQ(testing_support::ReadFile(TagRuleFilePath("Shop")), J("<b>￥") + "\t\r\n");
  // The marker is found in a UTF-8 page read into Shift_JIS.
  const std::string page = ConvertToShiftJis(std::string("<p>価格：¥1,980（税込）</p>"), "utf-8");
  EXPECT_GT(PosOf(Item(record, 9), page), 0) << page;
}

TEST_F(TitleDialogTest, ARuleLengthTooLongToMakeIsRefused) {
  dialogs_.ExpectMessage("ライン行の長さは10000までです。");
  Script([](TForm2& f) {
    Ed(f, "Edit10")->setText("2000000000");
    Btn(f, "Button4")->click();
    EXPECT_TRUE(f.isVisible());
    Ed(f, "Edit10")->setText("10000");
    Btn(f, "Button4")->click();
  });
  ShowCommonSettings(1);
  EXPECT_EQ(App().lineStrLength, 10000);
}

// The JPEG start numbers typed on the image page become the counters of the
// page sets, whole, as they are stored; a box that holds no number (or one
// too long for any counter) leaves the counter as it was.
TEST_F(TitleDialogTest, TypedJpegStartNumbersBecomeTheCountersAsStored) {
  const struct {
    const char* typed;
    std::int64_t counter;
  } cases[] = {{"2147483648", 2147483648LL}, {"+7", 7}, {"-3", -3}, {"99999", 99999},
               {"abc", 55}, {"-", 55}, {"", 55}, {"99999999999999999999", 55}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    SetDefaultSettings();
    App().jpgFolderRenban = App().jpgFileRenban = 55;
    Script([&](TForm2& f) {
      Ed(f, "Edit66")->setText(c.typed);
      Ed(f, "Edit67")->setText(c.typed);
      Btn(f, "Button4")->click();
    });
    ShowCommonSettings(8);
    EXPECT_EQ(Item(App().jpgOption, 10), c.typed);
    EXPECT_EQ(Item(App().jpgOption, 14), c.typed);
    EXPECT_EQ(App().jpgFolderRenban, c.counter);
    EXPECT_EQ(App().jpgFileRenban, c.counter);
  }
}

}  // namespace

#include <QAction>
#include <QTimer>

#include "core/MainForm.h"
#include "titles/TitleMenus.h"

namespace {

TEST_F(TitleDialogTest, MainWindowMenusOpenTheDialog) {
  TMainForm main({"folivant"});
  ConnectTitleDialogMenus(main);
  QString opened;
  Script([&](TForm2& f) {
    opened = W<QTabWidget>(f, "PageControl1")->currentWidget()->objectName();
    EXPECT_EQ(f.parentWidget(), &main);
    W<QRadioButton>(f, "RadioButton20")->setChecked(true);
    Chk(f, "CheckBox55")->setChecked(true);
    Btn(f, "Button4")->click();
  });
  main.Item("N27")->trigger();
  EXPECT_EQ(opened, "TabSheet9");
  EXPECT_EQ(Item(App().KidouOption, 2), "2");
  EXPECT_TRUE(main.Timer3()->isActive());

  Script([&](TForm2& f) {
    opened = f.windowTitle();
    Btn(f, "Button2")->click();
  });
  main.Item("S4")->trigger();
  EXPECT_EQ(opened, U("ﾀｲﾄﾙ - 新規"));
}

}  // namespace

namespace {

TEST_F(TitleDialogTest, BrowseFontAndTransferButtonsOnTheCommonPages) {
  TitleDialogHooks().chooseFont = [](FontSetting& f) {
    f.name = J("IPAゴシック");
    f.size = 12;
    return true;
  };
  dialogs_.ExpectFolder(tmp_.path()).ExpectFolder("");
  Script([&](TForm2& f) {
    Btn(f, "Button3")->click();
    EXPECT_EQ(W<QLabel>(f, "Label31")->text(), U("IPAゴシック"));
    EXPECT_FALSE(Btn(f, "Button7")->isEnabled()) << "pdb copy is off";
    Chk(f, "CheckBox39")->setChecked(true);
    Btn(f, "Button7")->click();
    EXPECT_EQ(Ed(f, "Edit24")->text().toStdString(), tmp_.path());
    Btn(f, "Button7")->click();  // cancelled: the box keeps its folder
    EXPECT_EQ(Ed(f, "Edit24")->text().toStdString(), tmp_.path());
    Ed(f, "Edit42")->clear();
    Chk(f, "CheckBox69")->setChecked(true);  // PocketPC html turns the html copy on
    EXPECT_TRUE(Chk(f, "CheckBox62")->isChecked());
    EXPECT_TRUE(Ed(f, "Edit42")->isEnabled());
    EXPECT_EQ(Ed(f, "Edit42")->text(), "D:\\Temp");
    Btn(f, "Button2")->click();
  });
  ShowCommonSettings(12);
  EXPECT_EQ(App().Font1, "128\t" + J("IPAゴシック") + "\t12") << "kept although cancelled";
  EXPECT_EQ(App().fileCopyDir, "0\t0\tC:\tC:\t");
}

// Folders chosen with the browse buttons whose names a Mac wrote (a voiced
// kana as the kana and a combining mark, as on a disk shared with a Mac)
// were refused at OK for a character the settings file cannot keep. The
// .pdb copy, iPod, PDF and mail log folders are kept with the kana
// composed, also one pasted as a file manager shows it, and the chooser
// opened again starts in the folder on disk.
TEST_F(TitleDialogTest, FoldersNamedOnAMacAreKeptWithTheirKanaComposed) {
  const std::string mac = tmp_.file("\xE3\x82\xBF\xE3\x82\x99\xE3\x82\xA6\xE3\x83\xB3");  // ダウン taken apart
  std::filesystem::create_directory(mac);
  struct Recording : ScriptedDialogs {
    std::vector<std::string> started;
    std::string ChooseFolder(const std::string& title, const std::string& start) override {
      started.push_back(start);
      return ScriptedDialogs::ChooseFolder(title, start);
    }
  } recording;
  recording.ExpectFolder(mac).ExpectFolder(mac).ExpectFolder(mac).ExpectFolder(mac).ExpectFolder("");
  Script([&mac](TForm2& f) {
    for (auto [check, button] : {std::pair{"CheckBox39", "Button7"}, std::pair{"CheckBox70", "Button18"},
                                 std::pair{"CheckBox88", "Button20"}, std::pair{"CheckBox57", "Button14"}}) {
      Chk(f, check)->setChecked(true);
      Btn(f, button)->click();
    }
    Btn(f, "Button7")->click();  // cancelled: the box keeps its folder
    // Pasted as a file manager shows the folder.
    Chk(f, "CheckBox89")->setChecked(true);
    Ed(f, "Edit80")->setText(QString::fromStdString(mac));
    Btn(f, "Button4")->click();
  });
  ShowCommonSettings(2);
  EXPECT_TRUE(recording.shown().empty());
  EXPECT_EQ(recording.started.back(), mac);
  const std::string kept = platform::Utf8ToSjis(tmp_.file("ダウン"));
  for (int item : {3, 18, 24, 27}) EXPECT_EQ(Item(App().fileCopyDir, item), kept) << item;
  EXPECT_EQ(Item(App().MailOption, 13), kept);
}

TEST_F(TitleDialogTest, CarriedItemsAndOddNumbersComeBackUnchanged) {
  App().mixiOption = "0\t1\t240\t2\t0\t0\t1\t10\t\t";
  App().BusinessSpaceOption = "0\t1\t240\t0\t0\t0\t1\t10\t";
  App().MailOption = "1\t1\t1\t0\t1\t0\tabc\t1\t0\t0\t\t\t\t";
  App().ForumOption = "1\t1\t240\t0\t";
  Script([](TForm2& f) {
    EXPECT_EQ(Ed(f, "Edit15")->text(), "abc");
    EXPECT_TRUE(W<QRadioButton>(f, "RadioButton4")->isChecked()) << "both date filters set";
    EXPECT_TRUE(Ed(f, "Edit16")->isEnabled());
    Btn(f, "Button4")->click();
  });
  ShowCommonSettings(3);
  EXPECT_EQ(Item(App().mixiOption, 4), "2");
  EXPECT_EQ(Item(App().BusinessSpaceOption, 4), "0");
  EXPECT_EQ(Item(App().MailOption, 7), "abc");
  EXPECT_EQ(App().ForumOption, "0\t1\t240\t0\t0\t");
}

}  // namespace

// The font dialog opens on the stored font, also on one shown through its
// substitute, not on the first family of the list.
TEST(FontDialog, OpensOnTheCurrentFont) {
  GuiApp();
  InstallFontSubstitutes();
  FontSetting stored;
  ASSERT_TRUE(ReadFontSetting(J("128\tＭＳ ゴシック\t12"), stored));
  const QFont start = FontDialogStartFont(stored);
  EXPECT_EQ(start.family(), QFontInfo(QFont(QString::fromUtf8("ＭＳ ゴシック"))).family());
  EXPECT_EQ(start.pointSize(), 12);
  QFontDialog dlg(start);
  EXPECT_EQ(dlg.currentFont().family(), start.family());
  EXPECT_EQ(dlg.currentFont().pointSize(), 12);
}

// Typed into the editable boxes of the date stamp format and the patrol time,
// a value stays as typed: the box does not complete it to a longer item of its
// list (a minute "5" to "50", "yyyy" to "yyyymmdd"), nor change its case.
TEST_F(TitleDialogTest, TypedTimesAndDateFormatsStayAsTyped) {
  const auto typeKeys = [](QWidget* box, const QString& text) {
    for (const QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(box, &press);
    }
  };
  struct Case {
    const char* hour;
    const char* minute;
    const char* format;
    Qt::Key end;  // the key the user leaves each box with
  };
  for (const Case& c : {Case{"1", "5", "yyyy", Qt::Key_Tab}, Case{"2", "3", "mm", Qt::Key_Return},
                        Case{"1", "0", "YYYY", Qt::Key_Return}, Case{"07", "05", "yy_hh", Qt::Key_Tab}}) {
    SCOPED_TRACE(std::string(c.hour) + ":" + c.minute + " " + c.format);
    App().SeikeiList.Clear();
    App().SeikeiList.Add(Record("News", "1"));
    Script([&c, &typeKeys](TForm2& f) {
      Pick(f, "ComboBox2", 0);
      Chk(f, "CheckBox7")->setChecked(true);
      for (auto [name, text] : {std::pair{"ComboBox7", c.hour}, std::pair{"ComboBox8", c.minute},
                                std::pair{"ComboBox1", c.format}}) {
        QComboBox* box = W<QComboBox>(f, name);
        auto* pages = W<QTabWidget>(f, "PageControl1");
        for (int i = 0; i < pages->count(); ++i)
          if (pages->widget(i)->isAncestorOf(box)) pages->setCurrentIndex(i);
        f.activateWindow();
        box->lineEdit()->setFocus();
        QApplication::processEvents();  // the box's completion starts with its focus
        box->lineEdit()->selectAll();
        typeKeys(box->lineEdit(), QString::fromLatin1(text));
        QKeyEvent key(QEvent::KeyPress, c.end, Qt::NoModifier);
        QApplication::sendEvent(box->lineEdit(), &key);
        QApplication::processEvents();
      }
      Btn(f, "Button1")->click();
      Btn(f, "Button4")->click();
    });
    OpenEditTitleDialog();
    ASSERT_EQ(App().SeikeiList.Count(), 1u);
    EXPECT_EQ(Item(App().SeikeiList[0], 78), c.hour);
    EXPECT_EQ(Item(App().SeikeiList[0], 79), c.minute);
    EXPECT_EQ(Item(App().SeikeiList[0], 58), c.format);
  }
}
