// Terminal and CMN logs imported through the main window's File menu, with
// the real install pipeline writing the documents.
#include <gtest/gtest.h>

#include <QTimer>

#include "core/EventWait.h"
#include "core/Helpers.h"
#include "core/Status.h"
#include "platform/Codec.h"
#include "tests/app/gui/UserFlowsFixture.h"
#include "tests/importers/LogImportFixture.h"
#include "tests/support/ScriptedDialogs.h"

using logtest::MailDateLine;
using logtest::S;
using testing_support::ScriptedDialogs;
using testing_support::WriteFile;

namespace {

std::string Mail(const std::string& date, const std::string& subject) {
  return "MAIL>READ 1\r\n\r\n" + MailDateLine(date) + "\r\n" + S("      題名：") + subject + "\r\n--\r\nFrom: a\r\n\r\n" +
         S("本文です。") + "\r\n";
}

std::string Cdb(const std::string& subject) {
  std::string b(16, '\x01');
  b += std::string("board") + '\0';
  b += "MESDate: 2026/12/01 10:00:00\r\nFrom: A\r\nSubject: " + subject + "\r\nX-Number: 1\r\n\r\n" + S("本文") +
       "\r\n.\r\n";
  return b + '\0';
}

class LogImportFlows : public UserFlows {
 protected:
  void Prepare() {
    Start();
    App().NotForPalm = "2";
    std::filesystem::create_directories(pdbDir());
    App().fileCopyDir = "1\t0\t" + pdbDir() + "\t\t0\t\t";
  }
  std::string pdbDir() const { return dir_.file("pdb"); }
  std::vector<std::string> Rows() const {
    std::vector<std::string> names;
    for (int i = 0; i < List()->topLevelItemCount(); ++i) names.push_back(List()->topLevelItem(i)->text(2).toStdString());
    return names;
  }
};

TEST_F(LogImportFlows, AirCraftMailsOfTwoLogsBecomeDocuments) {
  ScriptedDialogs dialogs;
  Prepare();
  App().MailOption = "1\t1\t1\t0\t0\t0\t24\t1\t0\t0\t1\t0\t";
  App().NiftyMailDate1 = "2026/01/01 00:00:00";
  const std::string logs = dir_.file("logs");
  std::filesystem::create_directories(logs);
  WriteFile(logs + "/one.log", Mail("2026/12/01 10:00", "first") + Mail("2026/12/02 10:00", "second") + "MAIL>\r\n");
  WriteFile(logs + "/two.log", Mail("2026/12/03 10:00", "third") + "MAIL>\r\n");
  dialogs.ExpectOpen({logs + "/one.log", logs + "/two.log"});
  Trigger("M2");
  // Names from the subjects (with the date stamp of the settings, if any).
  const std::vector<std::string> rows = Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].rfind("first", 0), 0u);
  EXPECT_EQ(rows[1].rfind("second", 0), 0u);
  EXPECT_EQ(rows[2].rfind("third", 0), 0u);
  EXPECT_EQ(App().NiftyMailDate1, "2026/12/03 10:00:00");
  // The summary stays in the status bar, though the list shows the last document.
  QApplication::processEvents();
  EXPECT_EQ(StatusText(), App().lastUserNameL + J("へｲﾝｽﾄｰﾙ終了(ﾒｰﾙ数=3)"));
  EXPECT_EQ(App().NiftyLogFolder1, logs + "/");
  EXPECT_EQ(App().Mailer, "AirCraft");
  EXPECT_EQ(form_->windowTitle().toStdString(), "Folivant");
  Close();
}

// The quit command chosen in the pause between two mails (date stamp on): the
// pause ends at once, the import ends after the mail made, and the window
// closes with that mail's date stored in the settings file.
TEST_F(LogImportFlows, QuitInThePauseBetweenMailsEndsTheImportAndTheWindow) {
  ScriptedDialogs dialogs;
  Prepare();
  App().MailOption = "1\t1\t1\t1\t0\t0\t24\t1\t0\t0\t0\t0\t";
  App().NiftyMailDate1 = "2026/01/01 00:00:00";
  WriteFile(dir_.file("a.log"), Mail("2026/12/01 10:00", "first") + Mail("2026/12/02 10:00", "second") +
                                    Mail("2026/12/03 10:00", "third") + "MAIL>\r\n");
  dialogs.ExpectOpen({dir_.file("a.log")});
  int pauses = 0;
  FileHooks().Wait = [&](double) {
    if (++pauses < 2) return;
    // The user picks the quit command while the program waits; the pause is
    // long, so that only the close can end it in time.
    QTimer::singleShot(0, [&] { form_->Item("Exit1")->trigger(); });
    WaitProcessingEvents(30.0, true);
  };
  ::Run().swAddDate = true;
  Trigger("M2");
  const std::vector<std::string> rows = Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].rfind("first", 0), 0u);
  EXPECT_EQ(pauses, 2);
  EXPECT_EQ(App().NiftyMailDate1, "2026/12/01 10:00:00");
  QApplication::processEvents();
  EXPECT_FALSE(form_->isVisible());
  EXPECT_NE(testing_support::ReadFile(WorkFile("Folivant.ini")).find("NiftyMailDate1=2026/12/01 10:00:00"),
            std::string::npos);
  form_.reset();
}

TEST_F(LogImportFlows, CmnLogsFromTheLogItem) {
  ScriptedDialogs dialogs;
  Prepare();
  App().INCMOption = "0\t0\t240\t2\t0\t";
  const std::string logs = dir_.file("cmn");
  std::filesystem::create_directories(logs);
  WriteFile(logs + "/alpha.cdb", Cdb("a"));
  WriteFile(logs + "/beta.CDB", Cdb("b"));
  dialogs.ExpectOpen({logs + "/alpha.cdb", logs + "/beta.CDB"});
  Trigger("INCMI1");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"alpha", "beta"}));
  EXPECT_EQ(App().INCMLogFolder, logs + "/");
  EXPECT_EQ(App().INCMInstallDate, "2026/12/01 10:00:00");
  EXPECT_TRUE(ShownText().contains(QString::fromUtf8("本文")));
  EXPECT_EQ(StatusText(), App().lastUserNameL + J("へｲﾝｽﾄｰﾙ終了(ﾛｸﾞ数=2)"));
  Close();
}

}  // namespace
