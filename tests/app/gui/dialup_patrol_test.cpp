// A patrol by hand on a machine without a connection and with a phone book:
// the patrol dials the chosen peer through the phone book, runs, and with
// "巡回受信後、ﾀﾞｲｱﾙを切断する" checked hangs the line up once afterwards.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>

#include "core/AppState.h"
#include "patrol/PatrolDialog.h"
#include "platform/DialogRunner.h"
#include "platform/PhonebookDialog.h"
#include "tests/app/gui/UserFlowsFixture.h"
#include "tests/support/FakePpp.h"
#include "tests/support/ScriptedDialogs.h"
#include "titles/TitleRecord.h"
#include "ui_PatrolDialog.h"
#include "ui_PhonebookDialog.h"

namespace {

using testing_support::FakePpp;

class DialUpPatrol : public UserFlows {
 protected:
  void TearDown() override {
    ModalDialogRunner() = nullptr;
    UserFlows::TearDown();
  }
  FakePpp ppp_;
};

TEST_F(DialUpPatrol, DialsThroughThePhoneBookAndHangsUpOnceAfterThePatrol) {
  ppp_.AddPeer("isp");
  testing_support::ScriptedDialogs dialogs;  // nothing is asked
  Start();
  AppState& a = App();
  TitleRecord r = NewTitleRecord("Web1", 38000.0);
  r.WebKubun = "1";
  r.urlOrPath = "http://127.0.0.1:1/";
  a.SeikeiList.Add(r.Compose());  // listed, not checked: nothing is fetched
  a.CheckedWeb = "";
  a.WebMailOption = "1\t0\t1\t0\t0\t0\t0\t0\t0\t";  // web patrol, hang up afterwards

  int books = 0;
  bool ran = false;
  ModalDialogRunner() = [&](QDialog& d) {
    d.show();
    if (auto* book = qobject_cast<TFormPhonebook*>(&d)) {
      ++books;
      EXPECT_EQ(ppp_.PoffLog(), "");
      book->ui()->Button1->click();  // the first peer
      EXPECT_TRUE(book->connected());
      return;
    }
    auto* f = qobject_cast<TForm4*>(&d);
    ASSERT_NE(f, nullptr);
    QCheckBox* hangUp = f->ui()->CheckBox1;
    EXPECT_TRUE(hangUp->text().startsWith(QString::fromUtf8("巡回受信後、ﾀﾞｲｱﾙを切断する")));
    EXPECT_TRUE(hangUp->isChecked());
    EXPECT_TRUE(hangUp->isEnabled());  // no LAN
    f->ui()->Button1->click();
    ran = true;
  };
  Trigger("WebW1");
  ModalDialogRunner() = nullptr;

  EXPECT_TRUE(ran);
  EXPECT_EQ(books, 1);
  EXPECT_EQ(ppp_.PonLog(), "1|isp\n");
  EXPECT_EQ(ppp_.PoffLog(), "1|isp\n");
  EXPECT_FALSE(ppp_.LinkUp());
  EXPECT_FALSE(std::filesystem::exists(WorkFile("ErrLog.txt")));
  Close();
}

}  // namespace
