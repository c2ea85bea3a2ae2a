// The program used as a user uses it, end to end: the main window built as the
// program builds it, in an empty work folder, with every dialog scripted.
// Titles, common settings, templates, accounts, settings files and the
// start-up switches, each checked where the user would look: the dialogs and
// the settings file after closing and starting again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Wiring.h"
#include "core/AppState.h"
#include "core/Helpers.h"
#include "core/MainForm.h"
#include "core/TitleKinds.h"
#include "core/ViewHooks.h"
#include "docbuild/InstallDialog.h"
#include "docbuild/InstallPipeline.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "platform/StringList.h"
#include "tests/app/gui/ScriptedWindowFixture.h"
#include "tests/support/FakePalmDesktop.h"
#include "tests/support/GuiApp.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSupport.h"
#include "tests/titles/TitleToolsTestUtil.h"
#include "platform/DialogRunner.h"
#include "titles/OptionStrings.h"
#include "titles/TitleDialogOpeners.h"
#include "titles/TitleTools.h"
#include "titles/MailAccounts.h"
#include "titles/StartupOptionsDialog.h"
#include "titles/TitleDialog.h"
#include "titles/AccountsDialog.h"
#include "titles/UpdateConfirmDialog.h"
#include "titles/TemplateDialog.h"
#include "titles/TitleDeleteDialog.h"
#include "titles/TitleUpdateDialog.h"
#include "ui_AccountsDialog.h"
#include "ui_UpdateConfirmDialog.h"
#include "ui_StartupOptionsDialog.h"
#include "ui_TemplateDialog.h"
#include "ui_TitleDeleteDialog.h"
#include "ui_TitleUpdateDialog.h"

using testing_support::ReadFile;
using testing_support::ScriptedDialogs;
using testing_support::TempDir;
using testing_support::WriteFile;
using title_tools_test::F;
using title_tools_test::Rec;

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

template <class T>
T* W(QWidget& f, const char* name) {
  T* w = f.findChild<T*>(name);
  EXPECT_NE(w, nullptr) << name;
  return w;
}

// The settings file as the program wrote it, line by line.
platform::StringList Lines(const std::string& path) {
  platform::StringList l;
  l.LoadFromFile(path);
  return l;
}
// The value of "key=" in a settings file ("" when missing).
std::string Value(const std::string& path, const std::string& key) {
  for (const std::string& line : Lines(path))
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  return {};
}
// The title records ("Seikei=" lines) of a settings file.
std::vector<std::string> Titles(const std::string& path) {
  std::vector<std::string> v;
  for (const std::string& line : Lines(path))
    if (line.rfind("Seikei=", 0) == 0) v.push_back(line.substr(7));
  return v;
}
std::string ToLower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
std::vector<std::string> Names(const std::vector<std::string>& records) {
  std::vector<std::string> v;
  for (const std::string& r : records) v.push_back(F(r, 1));
  return v;
}

const char* const kSampleNames[] = {"日経 主要ニュース", "朝日 社説", "天気予報_東京都・千代田区"};

class EndToEnd : public ScriptedWindowTest {
 protected:
  void WriteSampleTemplate() {
    std::string text = "; samples\r\n";
    int n = 0;
    for (const char* name : kSampleNames)
      text += Rec{J(name), "1", "http://sample" + std::to_string(++n) + "/"}.Template() + "\r\n";
    text += Rec{"NotASample", "1", "http://other/"}.Template() + "\r\n";
    WriteFile(tmp_.file("Template.tpl"), text);
  }
};

TForm2& AsForm2(QDialog& d) {
  auto* f = qobject_cast<TForm2*>(&d);
  EXPECT_NE(f, nullptr) << d.metaObject()->className();
  return *f;
}

// The user picks item i of a combo box.
void Pick(QWidget& f, const char* combo, int i) {
  QComboBox* c = W<QComboBox>(f, combo);
  c->setCurrentIndex(i);
  emit c->activated(i);
}
int IndexOf(QWidget& f, const char* combo, const QString& text) {
  return W<QComboBox>(f, combo)->findText(text);
}

// ---------------------------------------------------------------------------
// 1. First start, sample titles, a title edited and kept over a restart

TEST_F(EndToEnd, FirstStartImportsSamplesAndAnEditedTitleSurvivesARestart) {
  WriteSampleTemplate();
  ScriptedDialogs dialogs;
  Start();
  ASSERT_EQ(App().SeikeiList.Count(), 6u) << "three built-in titles and three samples";

  const QString target = U("朝日 社説");
  Next([&](QDialog& d) {
    TForm2& f = AsForm2(d);
    QComboBox* box = W<QComboBox>(f, "ComboBox2");
    for (const char* name : kSampleNames) EXPECT_GE(box->findText(U(name)), 0) << name;
    Pick(f, "ComboBox2", box->findText(target));
    EXPECT_EQ(W<QLineEdit>(f, "Edit17")->text(), "http://sample2/");
    W<QLineEdit>(f, "Edit17")->setText("http://changed/");
    QCheckBox* join = W<QCheckBox>(f, "CheckBox1");
    ASSERT_TRUE(join->isEnabled());
    join->setChecked(!join->isChecked());
    W<QPushButton>(f, "Button4")->click();  // 閉じる
  });
  Trigger("H3");
  Close();

  auto find = [&](const std::vector<std::string>& records) {
    for (const std::string& r : records)
      if (F(r, 1) == J("朝日 社説")) return r;
    return std::string();
  };
  const std::string stored = find(Titles(Ini()));
  ASSERT_FALSE(stored.empty());
  EXPECT_EQ(F(stored, 31), "http://changed/");
  EXPECT_EQ(F(stored, 2), "1");

  Start();
  EXPECT_EQ(App().SeikeiList.Count(), 6u) << "no second import";
  const std::string again = find(App().SeikeiList.Lines());
  EXPECT_EQ(F(again, 31), "http://changed/");
  EXPECT_EQ(F(again, 2), "1");
  Next([&](QDialog& d) {
    TForm2& f = AsForm2(d);
    Pick(f, "ComboBox2", IndexOf(f, "ComboBox2", target));
    EXPECT_EQ(W<QLineEdit>(f, "Edit17")->text(), "http://changed/");
    EXPECT_TRUE(W<QCheckBox>(f, "CheckBox1")->isChecked());
    W<QPushButton>(f, "Button4")->click();
  });
  Trigger("H3");
  Close();
}

// ---------------------------------------------------------------------------
// 2. Common settings: every page of the settings menu

TEST_F(EndToEnd, EverySettingsMenuPageStoresWhatItShowsAndTheScheduleArmsTheTimer) {
  ScriptedDialogs dialogs;
  TMainForm& form = Start();
  EXPECT_FALSE(form.Timer3()->isActive());

  struct Case {
    const char* item;
    const char* page;
    std::function<void(TForm2&)> change;
    std::function<bool()> stored;  // the settings field shows the change
  };
  auto tick = [](const char* box) {
    return [box](TForm2& f) {
      QCheckBox* c = W<QCheckBox>(f, box);
      ASSERT_TRUE(c->isEnabled()) << box;
      ASSERT_FALSE(c->isChecked()) << box;
      c->click();
    };
  };
  const AppState& a = App();
  const Case cases[] = {
      {"T1", "TabSheet2", tick("CheckBox11"), [&] { return a.lineStrLengthS == 1; }},
      {"File2", "TabSheet5",
       [&](TForm2& f) {
         tick("CheckBox38")(f);
         tick("CheckBox88")(f);  // PDF output with its folder, for the PDF page below
         W<QLineEdit>(f, "Edit79")->setText(QString::fromStdString(tmp_.path()));
       },
       [&] { return a.installFileName == 1 && FileCopyOptions::Read(a.fileCopyDir).writePdf; }},
      {"M6", "TabSheet6", tick("CheckBox44"), [&] { return MailOptions::Read(a.MailOption).noDateInName; }},
      {"N27", "TabSheet9",
       [](TForm2& f) {
         W<QRadioButton>(f, "RadioButton20")->click();
         QCheckBox* daily = W<QCheckBox>(f, "CheckBox54");
         ASSERT_TRUE(daily->isEnabled());
         daily->click();
         W<QComboBox>(f, "ComboBox5")->setCurrentText("07");
       },
       [&] {
         const KidouOptions k = KidouOptions::Read(a.KidouOption);
         return k.ScheduleMode() == "1" && k.hour == "07";
       }},
      {"INCM1", "TabSheet11", tick("CheckBox61"),
       [&] { return LogOptions::Read(LogSource::INCM, a.INCMOption).skipWhenNothingNew; }},
      {"folomyF1", "TabSheet13", tick("CheckBox84"),
       [&] { return LogOptions::Read(LogSource::folomy, a.folomyOption).splitPerTopic; }},
      {"G1", "TabSheet14", [](TForm2& f) { W<QRadioButton>(f, "RadioGroup13_1")->click(); },
       [&] { return JpgOptions::Read(a.jpgOption).fileNaming == 1; }},
      {"RSSR1", "TabSheet15", [](TForm2& f) { W<QRadioButton>(f, "RadioButton26")->click(); },
       [&] { return LogOptions::Read(LogSource::rss, a.rssOption).filter == DateFilter::All; }},
      {"mixiM1", "TabSheet16", tick("CheckBox85"),
       [&] { return LogOptions::Read(LogSource::mixi, a.mixiOption).splitPerTopic; }},
      {"PDFD1", "TabSheet18",
       [](TForm2& f) {
         QComboBox* width = W<QComboBox>(f, "ComboBox12");
         ASSERT_TRUE(width->isEnabled());
         width->setCurrentText("300");
       },
       [&] { return PdfOptions::Read(a.pdfOption).pageWidth == "300"; }},
      {"T7", "TabSheet19", tick("CheckBox90"), [&] { return FileCopyOptions::Read(a.fileCopyDir).pocketPdf; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    EXPECT_FALSE(c.stored());
    Next([&](QDialog& d) {
      TForm2& f = AsForm2(d);
      EXPECT_EQ(f.windowTitle(), U("設定 - 共通設定"));
      EXPECT_EQ(W<QTabWidget>(f, "PageControl1")->currentWidget()->objectName(), c.page);
      c.change(f);
      W<QPushButton>(f, "Button4")->click();
    });
    Trigger(c.item);
    EXPECT_TRUE(c.stored());
  }
  EXPECT_TRUE(form.Timer3()->isActive()) << "a schedule mode arms the timer at once";

  // The settings file holds what the pages stored; the next start arms the timer too.
  const std::string kidou = a.KidouOption, copy = a.fileCopyDir, pdf = a.pdfOption;
  Close();
  EXPECT_EQ(Value(Ini(), "KidouOption"), kidou);
  EXPECT_EQ(Value(Ini(), "fileCopyDir"), copy);
  EXPECT_EQ(Value(Ini(), "pdfOption"), pdf);
  EXPECT_TRUE(Start().Timer3()->isActive());
  EXPECT_EQ(App().KidouOption, kidou);
  EXPECT_EQ(App().lineStrLengthS, 1);
  Close();
}

// ---------------------------------------------------------------------------
// 3. Templates: registration, update with "Yes to all", delete and reorder

TEST_F(EndToEnd, TemplateTitlesAreRegisteredUpdatedDeletedAndReordered) {
  const std::string tpl = tmp_.file("Template.tpl");
  WriteFile(tpl, Rec{"Alpha", "1", "http://alpha/", "2021/01/01 00:00:00"}.Template() + "\r\n" +
                     Rec{"Beta", "1", "http://beta/", "2021/01/01 00:00:00"}.Template() + "\r\n" +
                     Rec{"Gamma", "RSS", "http://gamma/", "2021/01/01 00:00:00"}.Template() + "\r\n");
  ScriptedDialogs dialogs;
  Start();
  const std::size_t builtIn = App().SeikeiList.Count();

  Next([](QDialog& d) {
    auto* f = qobject_cast<TFormTemplate*>(&d);
    ASSERT_NE(f, nullptr);
    Ui::TFormTemplate* ui = f->ui();
    ASSERT_EQ(ui->ListView1->topLevelItemCount(), 3);
    ui->ListView1->selectAll();
    ui->Button1->click();
    EXPECT_EQ(ui->Panel2->text(), U("3個のﾀｲﾄﾙを登録しました"));
    ui->Button3->click();
  });
  Trigger("T4");
  Next([](QDialog& d) {
    QComboBox* box = W<QComboBox>(d, "ComboBox2");
    for (const char* name : {"Alpha", "Beta", "Gamma"}) EXPECT_GE(box->findText(name), 0) << name;
    W<QPushButton>(d, "Button4")->click();
  });
  Trigger("H3");
  Close();
  const std::string previous = ReadFile(Ini());
  ASSERT_EQ(Titles(Ini()).size(), builtIn + 3);

  // A newer template: every title changes, confirmed once with "Yes to all".
  WriteFile(tpl, Rec{"Alpha", "1", "http://alpha2/", "2022/01/01 00:00:00"}.Template() + "\r\n" +
                     Rec{"Beta", "1", "http://beta2/", "2022/01/01 00:00:00"}.Template() + "\r\n" +
                     Rec{"Gamma", "RSS", "http://gamma2/", "2022/01/01 00:00:00"}.Template() + "\r\n");
  Start();
  dialogs.ExpectMessage("3件更新されました。", platform::IDYES);
  Next([this](QDialog& d) {
    auto* k = qobject_cast<TFormTitleKoshin*>(&d);
    ASSERT_NE(k, nullptr);
    Next([](QDialog& c) {
      auto* confirm = qobject_cast<TFormKoshinKakunin*>(&c);
      ASSERT_NE(confirm, nullptr);
      confirm->ui()->Button2->click();  // Yes to all
    });
    k->ui()->Button2->click();
    if (k->isVisible()) k->ui()->Button3->click();
  });
  Trigger("K5");
  EXPECT_EQ(ReadFile(Ini("FolivantBak.ini")), previous);
  for (const std::string& r : App().SeikeiList)
    if (F(r, 1) == "Alpha" || F(r, 1) == "Beta" || F(r, 1) == "Gamma")
      EXPECT_EQ(F(r, 31), "http://" + ToLower(F(r, 1)) + "2/");
  Next([](QDialog& d) {
    QComboBox* box = W<QComboBox>(d, "ComboBox2");
    const int beta = box->findText("Beta");
    ASSERT_GE(beta, 0);
    Pick(d, "ComboBox2", beta);
    EXPECT_EQ(W<QLineEdit>(d, "Edit17")->text(), "http://beta2/");
    W<QPushButton>(d, "Button4")->click();
  });
  Trigger("H3");

  // Delete Beta, move Gamma before Alpha.
  dialogs.ExpectMessage("Betaを削除します。", platform::IDOK);
  Next([&](QDialog& d) {
    auto* t = qobject_cast<TFormTitleDelete*>(&d);
    ASSERT_NE(t, nullptr);
    QListWidget* list = t->ui()->ListBox1;
    auto row = [list](const char* name) {
      const auto found = list->findItems(name, Qt::MatchExactly);
      return found.isEmpty() ? -1 : list->row(found.front());
    };
    list->item(row("Beta"))->setSelected(true);
    t->ui()->Button1->click();
    list->clearSelection();
    list->setCurrentRow(row("Gamma"));
    t->ListBox1StartDrag();
    t->ListBox1DragDrop(row("Alpha"));
    t->close();
  });
  Trigger("D3");
  Close();
  std::vector<std::string> expected;
  for (std::size_t i = 0; i < builtIn; ++i) expected.push_back(F(Titles(Ini())[i], 1));
  expected.push_back("Gamma");
  expected.push_back("Alpha");
  EXPECT_EQ(Names(Titles(Ini())), expected);
}

// The patrol times follow the titles: a title deleted in the delete and order
// dialog takes its time with it, and another settings file brings its own.
TEST_F(EndToEnd, PatrolTimesFollowDeletedTitlesAndAnotherSettingsFile) {
  auto timed = [](const char* name, const char* hour, const char* minute) {
    TitleRecord r = TitleRecord::Parse(Rec{name, "1", std::string("http://") + name + "/"}.Line());
    r.patrolHour = hour;
    r.patrolMinute = minute;
    return "Seikei=" + r.Compose() + "\r\n";
  };
  WriteFile(Ini(), "Version=0.43\r\nSeikei=" + Rec{"Document"}.Line() + "\r\n" + timed("Early", "06", "30") +
                       timed("Late", "21", "45") + "CheckedWeb=2\tEarly\tLate\t\r\n");
  const std::string second = tmp_.file("Second.ini");
  WriteFile(second, "Version=0.43\r\nSeikei=" + Rec{"Document"}.Line() + "\r\n" + timed("Noon", "12", "05") +
                        "CheckedWeb=1\tNoon\t\r\n");
  ScriptedDialogs dialogs;
  Start();
  auto times = [] {
    std::vector<std::string> v;
    for (const std::string& t : App().scheduleList) v.push_back(t);
    return v;
  };
  ASSERT_EQ(times(), (std::vector<std::string>{"06:30", "21:45"}));

  dialogs.ExpectMessage("Earlyを削除します。", platform::IDOK);
  Next([](QDialog& d) {
    auto* t = qobject_cast<TFormTitleDelete*>(&d);
    ASSERT_NE(t, nullptr);
    t->ui()->ListBox1->item(1)->setSelected(true);
    t->ui()->Button1->click();
    t->close();
  });
  Trigger("D3");
  EXPECT_EQ(times(), (std::vector<std::string>{"21:45"})) << "the deleted title's time would start a patrol";

  dialogs.ExpectOpen({second});
  Trigger("I4");
  EXPECT_EQ(times(), (std::vector<std::string>{"12:05"}));
  Close();
}

// The log imports are shaped by the titles named NiftyTTY_LOG and CMN_LOG:
// another settings file brings its own (or none), and a profile title renamed
// or deleted shapes no more logs, as after a restart.
TEST_F(EndToEnd, LogProfilesFollowTheTitlesNamedForThem) {
  const std::string nifty = Rec{"NiftyTTY_LOG", "FN", "/logs/tty"}.Line();
  const std::string cmn = Rec{"CMN_LOG", "FC", "/logs/cmn"}.Line();
  WriteFile(Ini(), "Version=0.43\r\nSeikei=" + Rec{"Document"}.Line() + "\r\nSeikei=" + nifty + "\r\nSeikei=" + cmn +
                       "\r\n");
  const std::string second = tmp_.file("Second.ini");
  WriteFile(second, "Version=0.43\r\nSeikei=" + Rec{"Document"}.Line() + "\r\n");
  ScriptedDialogs dialogs;
  Start();
  EXPECT_EQ(App().niftyLogProfile, nifty);
  EXPECT_EQ(App().cmnLogProfile, cmn);

  dialogs.ExpectOpen({second});
  Trigger("I4");
  EXPECT_EQ(App().niftyLogProfile, DefaultNiftyLogProfile());
  EXPECT_EQ(App().cmnLogProfile, "");
  dialogs.ExpectOpen({Ini()});
  Trigger("I4");
  EXPECT_EQ(App().niftyLogProfile, nifty);
  EXPECT_EQ(App().cmnLogProfile, cmn);

  Next([](QDialog& d) {
    Pick(d, "ComboBox2", IndexOf(d, "ComboBox2", "NiftyTTY_LOG"));
    W<QLineEdit>(d, "Edit1")->setText("NiftyTTY_LOG_old");
    W<QPushButton>(d, "Button4")->click();
  });
  Trigger("H3");
  EXPECT_EQ(App().niftyLogProfile, DefaultNiftyLogProfile()) << "renamed";

  dialogs.ExpectMessage("CMN_LOGを削除します。", platform::IDOK);
  Next([](QDialog& d) {
    auto* t = qobject_cast<TFormTitleDelete*>(&d);
    ASSERT_NE(t, nullptr);
    t->ui()->ListBox1->findItems("CMN_LOG", Qt::MatchExactly).front()->setSelected(true);
    t->ui()->Button1->click();
    t->close();
  });
  Trigger("D3");
  EXPECT_EQ(App().cmnLogProfile, "") << "deleted";
  Close();
}

// ---------------------------------------------------------------------------
// 4. Mail account and proxy: stored scrambled, read back after a restart

TEST_F(EndToEnd, AccountAndProxyPasswordsAreStoredScrambledAndReadBack) {
  ScriptedDialogs dialogs;
  Start();
  Next([](QDialog& d) {
    auto* f = qobject_cast<TForm5*>(&d);
    ASSERT_NE(f, nullptr);
    Ui::TForm5* ui = f->ui();
    EXPECT_EQ(f->windowTitle(), U("設定 - メール受信"));
    ui->Button6->click();  // 新規作成
    ui->ComboBox1->setEditText("Work");
    ui->Edit22->setText("pop.work.example");
    ui->Edit24->setText("me");
    ui->Edit25->setText(U("s3cret\\パス"));
    ui->Button1->click();  // 登録
    ui->Button4->click();  // 閉じる
  });
  Trigger("J1");
  Next([](QDialog& d) {
    auto* f = qobject_cast<TForm5*>(&d);
    ASSERT_NE(f, nullptr);
    Ui::TForm5* ui = f->ui();
    EXPECT_EQ(f->windowTitle(), U("設定 - Proxy設定"));
    ui->Edit1->setText("proxy.local");
    ui->Edit2->setText("8080");
    ui->Edit3->setText("pid");
    ui->Edit4->setText("pxsecret");
    ui->Button1->click();
    ui->Button4->click();
  });
  Trigger("ProxyP1");
  Close();

  const std::string text = ReadFile(Ini());
  EXPECT_EQ(text.find("s3cret"), std::string::npos) << "a password in the clear";
  EXPECT_EQ(text.find("pxsecret"), std::string::npos) << "a password in the clear";
  EXPECT_NE(text.find("pop.work.example"), std::string::npos);
  EXPECT_EQ(std::filesystem::status(Ini()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  Start();
  const AppState& a = App();
  bool found = false;
  for (const std::string& r : a.mailAccountList) {
    const AccountFields f = ReadAccount(r);
    if (f.name != "Work") continue;
    found = true;
    EXPECT_EQ(f.server, "pop.work.example");
    EXPECT_EQ(f.port, "110");
    EXPECT_EQ(f.user, "me");
    EXPECT_EQ(f.password, J("s3cret\\パス"));
  }
  EXPECT_TRUE(found);
  const ProxyFields p = ReadProxySet(a.ProxySet);
  EXPECT_EQ(p.server, "proxy.local");
  EXPECT_EQ(p.password, "pxsecret");
  Next([](QDialog& d) {
    Ui::TForm5* ui = qobject_cast<TForm5*>(&d)->ui();
    const int work = ui->ComboBox1->findText("Work");
    ASSERT_GE(work, 0);
    ui->ComboBox1->setCurrentIndex(work);
    emit ui->ComboBox1->activated(work);
    EXPECT_EQ(ui->Edit25->text(), U("s3cret\\パス"));
    ui->Button4->click();
  });
  Trigger("J1");
  Close();
}

// ---------------------------------------------------------------------------
// 5. Another settings file: the current one is written first, the chosen one
// is the one in use from then on, also at shut-down

TEST_F(EndToEnd, AnotherSettingsFileIsUsedUpToTheShutDown) {
  const std::string second = tmp_.file("Second.ini");
  WriteFile(second, "Version=0.43\r\nSeikei=" + Rec{"Other", "1", "http://other/"}.Line() + "\r\n");
  ScriptedDialogs dialogs;
  TMainForm& form = Start();
  EXPECT_EQ(form.windowTitle(), "Folivant");
  auto addTitle = [this](const char* name) {
    Next([name](QDialog& d) {
      W<QLineEdit>(d, "Edit1")->setText(name);
      W<QPushButton>(d, "Button1")->click();
      W<QPushButton>(d, "Button4")->click();
    });
    Trigger("S4");
  };
  addTitle("Mine");

  dialogs.ExpectOpen({second});
  Trigger("I4");
  EXPECT_EQ(Names(Titles(Ini())).back(), "Mine") << "the file in use was written first";
  EXPECT_EQ(form.windowTitle(), "Second");
  EXPECT_EQ(App().settingsFilePath, second);
  Next([](QDialog& d) {
    QComboBox* box = W<QComboBox>(d, "ComboBox2");
    EXPECT_GE(box->findText("Other"), 0);
    EXPECT_LT(box->findText("Mine"), 0);
    W<QPushButton>(d, "Button4")->click();
  });
  Trigger("H3");

  addTitle("Later");
  const std::string first = ReadFile(Ini());
  Close();
  EXPECT_EQ(ReadFile(Ini()), first) << "the shut-down wrote the file no longer in use";
  const std::vector<std::string> names = Names(Titles(second));
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.front(), "Other");
  EXPECT_EQ(names.back(), "Later");
}

// A settings file from a Palm setup: on a machine without Palm Desktop the
// program stays out of Palm mode, as the start-up keeps it.
TEST_F(EndToEnd, AnotherSettingsFileInPalmModeWithoutPalmDesktopStaysOutOfPalmMode) {
  const std::string second = tmp_.file("Second.ini");
  WriteFile(second, "Version=0.43\r\nNotForPalm=0\r\nlastUserNameL=Someone\r\n");
  ScriptedDialogs dialogs;
  TMainForm& form = Start();
  ASSERT_EQ(App().NotForPalm, "1");
  dialogs.ExpectOpen({second});
  Trigger("I4");
  EXPECT_EQ(App().NotForPalm, "1");
  EXPECT_EQ(App().currentUserDir, "USER");
  EXPECT_EQ(form.windowTitle(), "Second");
  Close();
  EXPECT_EQ(Value(second, "NotForPalm"), "1");
}

// With Palm Desktop, the user the chosen file names becomes the current user:
// the caption and the install folder name the same user.
TEST_F(EndToEnd, AnotherSettingsFileInPalmModeTakesItsPalmUser) {
  testing_support::FakePalmDesktop palm({{11, "Anna", "AnnaDir"}, {22, "Bob", "BobDir"}});
  const std::string second = tmp_.file("Second.ini");
  WriteFile(second, "Version=0.43\r\nNotForPalm=0\r\nlastUserNameL=Bob\r\n");
  ScriptedDialogs dialogs;
  TMainForm& form = Start();
  ASSERT_EQ(App().NotForPalm, "0");
  EXPECT_EQ(form.windowTitle(), "Folivant - Anna");
  EXPECT_EQ(App().currentUserDir, "AnnaDir");
  dialogs.ExpectOpen({second});
  Trigger("I4");
  EXPECT_EQ(form.windowTitle(), "Second - Bob");
  EXPECT_EQ(App().currentUserDir, "BobDir");
  EXPECT_EQ(App().currentUserId, 22);

  // A user the Palm Desktop does not know: the current user stays, and so does the caption's.
  WriteFile(tmp_.file("Third.ini"), "Version=0.43\r\nNotForPalm=0\r\nlastUserNameL=Gone\r\n");
  dialogs.ExpectOpen({tmp_.file("Third.ini")});
  Trigger("I4");
  EXPECT_EQ(form.windowTitle(), "Third - Bob");
  EXPECT_EQ(App().currentUserDir, "BobDir");
  Close();
}

// ---------------------------------------------------------------------------
// 6. The start-up switches: the option dialog ("1") and debug mode

TEST_F(EndToEnd, OptionSwitchShowsTheOptionDialogAndItsChoicesAreKept) {
  ScriptedDialogs dialogs;
  Next([](QDialog& d) {
    auto* o = qobject_cast<TFormOptionSet*>(&d);
    ASSERT_NE(o, nullptr);
    EXPECT_FALSE(o->ui()->CheckBox1->isChecked());
    EXPECT_FALSE(o->ui()->CheckBox2->isChecked());
    o->ui()->CheckBox1->click();
    o->ui()->CheckBox2->click();
    o->ui()->Button1->click();
  });
  Start({"folivant", "1"});
  // The start-up patrol ran; its dialog clears patrolAtStartup when it is
  // activated, the stored choice stays.
  EXPECT_FALSE(App().patrolAtStartup);
  EXPECT_EQ(FindAnsiStrItem(App().KidouOption, '\t', 1), "1");
  EXPECT_TRUE(App().quitAfterPatrol);
  Close();
  EXPECT_EQ(FindAnsiStrItem(Value(Ini(), "KidouOption"), '\t', 1), "1");
  EXPECT_EQ(FindAnsiStrItem(Value(Ini(), "WebMailOption"), '\t', 5), "1");

  Start();  // no switch: no dialog, the stored choice holds
  EXPECT_EQ(shown_, 1);
  EXPECT_EQ(FindAnsiStrItem(App().KidouOption, '\t', 1), "1");
  EXPECT_TRUE(App().quitAfterPatrol);
  Close();
}

TEST_F(EndToEnd, DebugModeWritesTheTraceAndKeepsTheWorkFolders) {
  ScriptedDialogs dialogs;
  const std::string work = tmp_.file("01/work.txt");
  Start();
  EXPECT_FALSE(debugMode);
  WriteFile(work, "x");
  Close();
  EXPECT_FALSE(platform::FileExists(work)) << "a normal run empties its work folders";
  EXPECT_FALSE(platform::FileExists(tmp_.file("TestLog.txt")));

  TMainForm& form = Start({"folivant", "debug"});
  EXPECT_TRUE(debugMode);
  EXPECT_TRUE(form.Memo1()->isVisibleTo(&form));
  EXPECT_TRUE(form.Memo1()->toPlainText().contains("ParamStr(1)=debug"));
  WriteFile(work, "x");
  Close();
  EXPECT_TRUE(platform::FileExists(work)) << "debug mode keeps the work folders";
  // The file starts after the arguments (the log view keeps them).
  const std::string log = ReadFile(tmp_.file("TestLog.txt"));
  EXPECT_EQ(log.find("ParamStr"), std::string::npos);
  EXPECT_NE(log.find("NewVersion=0.43\r\n"), std::string::npos);

  // Options and debug in one switch.
  Next([](QDialog& d) { qobject_cast<TFormOptionSet*>(&d)->ui()->Button1->click(); });
  Start({"folivant", "debug1"});
  EXPECT_TRUE(debugMode);
  EXPECT_EQ(shown_, 1);
  Close();
}

}  // namespace

// ---------------------------------------------------------------------------
// 7. Each dialog opens with the focus on its first input

TEST_F(EndToEnd, DialogsOpenWithTheFocusOnTheirFirstInput) {
  ScriptedDialogs dialogs;
  Start();
  struct Case {
    const char* item;
    const char* focused;  // designer name of the widget that holds the focus
    const char* close;
  };
  const Case cases[] = {
      {"S4", "Edit1", "Button4"},         // 新規ﾀｲﾄﾙ: the title name box
      {"H3", "ComboBox2", "Button4"},     // ﾀｲﾄﾙ編集: the title list
      {"T1", "Memo1", "Button4"},         // a settings page (文字): its first field
      {"T4", "ListView1", "Button3"},     // ﾃﾝﾌﾟﾚｰﾄ: the list
      {"J1", "ComboBox1", "Button4"},     // accounts: the account box
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    Next([&](QDialog& d) {
      QWidget* w = d.focusWidget();
      ASSERT_NE(w, nullptr);
      EXPECT_EQ(w->objectName().toStdString(), c.focused);
      W<QPushButton>(d, c.close)->click();
    });
    Trigger(c.item);
  }
  // The install dialog: the user box at its top.
  std::string focused;
  SetInstallDialogRunner([&focused](InstallDialogModel& model) {
    TForm1 f(model);
    f.show();
    if (QWidget* w = f.focusWidget()) focused = w->objectName().toStdString();
    f.findChild<QPushButton*>("Button2")->click();
  });
  SetEditorText("text");
  QApplication::processEvents();  // shown, and the commands follow it
  Trigger("I1");
  SetInstallDialogRunner(nullptr);
  EXPECT_EQ(focused, "ComboBox1");
}

// ---------------------------------------------------------------------------
// 8. Ctrl+Tab and Ctrl+Shift+Tab turn the page of a dialog wherever the focus is

namespace {

// The shown page step pages after (or before) page, round the ends.
int ShownPageFrom(const QTabWidget* tabs, int page, int step) {
  const int count = tabs->count();
  for (int pass = 0; pass < count; ++pass) {
    page = (page + step + count) % count;
    if (tabs->isTabVisible(page)) return page;
  }
  return page;
}

// Ctrl+Tab (back: Ctrl+Shift+Tab) as the window system delivers it, a tab
// character as its text, to the control that has the focus in the dialog.
void PressPageKey(QDialog& d, bool back) {
  QKeyEvent key(QEvent::KeyPress, back ? Qt::Key_Backtab : Qt::Key_Tab,
                back ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier, "\t");
  QApplication::sendEvent(d.focusWidget(), &key);
}

// Each control of each shown page, and each control beside the pages, given
// the focus in turn: the keys that did not show the next (the previous)
// shown page, as "page: control (key)".
std::vector<std::string> ControlsThatKeepThePage(QDialog& d, QTabWidget* tabs) {
  std::vector<std::string> kept;
  for (int page = 0; page < tabs->count(); ++page) {
    if (!tabs->isTabVisible(page)) continue;
    tabs->setCurrentIndex(page);
    std::vector<QPointer<QWidget>> controls;
    for (QWidget* w : d.findChildren<QWidget*>())
      if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
        controls.emplace_back(w);
    for (const QPointer<QWidget>& w : controls) {
      for (const bool back : {false, true}) {
        tabs->setCurrentIndex(page);
        if (!w || !w->isVisible() || !w->isEnabled()) continue;
        w->setFocus(Qt::TabFocusReason);
        PressPageKey(d, back);
        if (tabs->currentIndex() != ShownPageFrom(tabs, page, back ? -1 : 1))
          kept.push_back(tabs->tabText(page).toStdString() + ": " + w->objectName().toStdString() + " (" +
                         w->metaObject()->className() + (back ? ", Ctrl+Shift+Tab)" : ", Ctrl+Tab)"));
      }
    }
  }
  return kept;
}

}  // namespace

// Every dialog with pages, opened as the user opens it: from the control the
// dialog gives the focus to, and from every other control, the keys turn to
// the next and the previous shown page, passing over hidden ones. Before,
// the title dialog opened for editing kept its page: its title box took the
// key as a letter to look for among the titles.
TEST_F(EndToEnd, CtrlTabTurnsThePageWhereverTheFocusIs) {
  ScriptedDialogs dialogs;
  Start();
  App().SeikeiList.Add(Rec{"Web", "1", "http://127.0.0.1:1/"}.Line());
  struct Case {
    const char* item;
    const char* close;
    std::function<void(QDialog&)> prepare;  // after the first keys
  };
  const Case cases[] = {
      {"H3", "Button2",
       [](QDialog& d) {  // a web title: its kind hides the page "File巡回"
         auto* box = W<QComboBox>(d, "ComboBox2");
         const int web = box->findText("Web");
         ASSERT_GE(web, 0);
         box->setCurrentIndex(web);
         emit box->activated(web);
         auto* tabs = W<QTabWidget>(d, "PageControl1");
         ASSERT_FALSE(tabs->isTabVisible(tabs->indexOf(W<QWidget>(d, "TabSheet12"))));
       }},
      {"S4", "Button4", nullptr},
      {"T1", "Button4", nullptr},
      {"J1", "Button4", nullptr},
      {"ProxyP1", "Button4", nullptr},  // its mail page hidden
      {"WebW1", "Button5", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    Next([&](QDialog& d) {
      auto* tabs = d.findChild<QTabWidget*>();
      ASSERT_NE(tabs, nullptr);
      d.activateWindow();
      QApplication::processEvents();
      const int first = tabs->currentIndex();
      const std::string focused = d.focusWidget()->objectName().toStdString();
      PressPageKey(d, false);
      EXPECT_EQ(tabs->currentIndex(), ShownPageFrom(tabs, first, 1)) << "the focus on " << focused;
      PressPageKey(d, true);
      EXPECT_EQ(tabs->currentIndex(), first);
      PressPageKey(d, true);
      EXPECT_EQ(tabs->currentIndex(), ShownPageFrom(tabs, first, -1));
      if (c.prepare) c.prepare(d);
      std::string all;
      for (const std::string& k : ControlsThatKeepThePage(d, tabs)) all += "\n  " + k;
      EXPECT_EQ(all, "");
      W<QPushButton>(d, c.close)->click();
    });
    Trigger(c.item);
  }
  Close();
}
