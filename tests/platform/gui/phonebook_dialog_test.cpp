// The phone book of the pppd peers, offscreen, with pon and poff stand-ins:
// a dial that brings its link up, one that fails or times out, and one that
// is cancelled while it waits.
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <filesystem>

#include "platform/Connection.h"
#include "platform/DialogRunner.h"
#include "platform/PhonebookDialog.h"
#include "platform/PppLinks.h"
#include "tests/support/FakePpp.h"
#include "tests/support/GuiApp.h"
#include "ui_PhonebookDialog.h"

namespace {

using testing_support::FakePpp;

class PhonebookDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    GuiApp();
    ppp_.AddPeer("isp");
  }
  void TearDown() override { ModalDialogRunner() = nullptr; }
  // Shows the phone book through ConnectIfNeeded and runs script on it.
  int Connect(const std::function<void(TFormPhonebook&)>& script) {
    shown_ = 0;
    ModalDialogRunner() = [&](QDialog& d) {
      ++shown_;
      auto* book = qobject_cast<TFormPhonebook*>(&d);
      ASSERT_NE(book, nullptr);
      d.show();
      script(*book);
    };
    const int result = platform::ConnectIfNeeded();
    ModalDialogRunner() = nullptr;
    return result;
  }
  static QString State(TFormPhonebook& d) { return d.ui()->Label2->text(); }

  FakePpp ppp_;
  int shown_ = 0;
};

// The name goes to pon as one argument: no shell ever reads it.
TEST_F(PhonebookDialog, ConnectDialsTheChosenPeerAndWaitsForItsLink) {
  const std::string odd = "office $(touch pwned); line";
  ppp_.AddPeer(odd);
  const int result = Connect([&](TFormPhonebook& d) {
    QListWidget* list = d.ui()->ListBox1;
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), "isp");
    EXPECT_EQ(list->currentRow(), 0);
    list->setCurrentRow(1);
    d.ui()->Button1->click();
    EXPECT_TRUE(d.connected());
    EXPECT_EQ(d.result(), QDialog::Accepted);
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(shown_, 1);
  EXPECT_EQ(ppp_.PonLog(), "1|" + odd + "\n");
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  platform::FindRasConnection();
  EXPECT_EQ(platform::hRasCon, 9u);

  // The line this program dialled is hung up with poff for its peer.
  platform::HangUpRasConnection();
  EXPECT_EQ(ppp_.PoffLog(), "1|" + odd + "\n");
  EXPECT_FALSE(ppp_.LinkUp());
}

TEST_F(PhonebookDialog, AFailedOrTimedOutDialSaysSoAndTheBookStaysOpen) {
  struct Case {
    FakePpp::Pon pon;
    const char* shown;
    const char* poffLog;  // a dial still running is hung up
    int connectMs;        // a failing pon ends the wait itself, however slowly it starts
  };
  const Case cases[] = {
      {FakePpp::Pon::Fail, "pppd: not permitted to dial", "", 600000},
      {FakePpp::Pon::Nothing, "時間内に回線がつながりませんでした。", "1|isp\n", 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    platform::DialUpTimeouts().connectMs = c.connectMs;
    ppp_.SetPon(c.pon);
    std::filesystem::remove(ppp_.Path("poff.log"));
    const int result = Connect([&](TFormPhonebook& d) {
      d.ui()->Button1->click();
      EXPECT_FALSE(d.connected());
      EXPECT_TRUE(d.isVisible());
      EXPECT_TRUE(State(d).startsWith(QString::fromUtf8("接続できませんでした。")));
      EXPECT_TRUE(State(d).contains(QString::fromUtf8(c.shown))) << State(d).toStdString();
      EXPECT_TRUE(d.ui()->Button1->isEnabled());  // another try
      d.ui()->Button2->click();
      EXPECT_EQ(d.result(), QDialog::Rejected);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(*c.poffLog ? ppp_.WaitForPoffLog() : ppp_.PoffLog(), c.poffLog);
  }
}

TEST_F(PhonebookDialog, ClosingWhileItWaitsHangsUpTheDialAndConnectsNothing) {
  ppp_.SetPon(FakePpp::Pon::Nothing);
  const int result = Connect([&](TFormPhonebook& d) {
    QTimer::singleShot(100, &d, [&] {
      EXPECT_TRUE(d.waiting());
      EXPECT_FALSE(d.ui()->Button1->isEnabled());
      EXPECT_FALSE(d.ui()->ListBox1->isEnabled());
      d.close();  // the close box, as Cancel
    });
    d.ui()->Button1->click();
    EXPECT_FALSE(d.waiting());
    EXPECT_FALSE(d.isVisible());
  });
  EXPECT_EQ(result, 1);
  // The dial was cancelled while its pon may still be starting.
  EXPECT_EQ(ppp_.WaitForPonLog(), "1|isp\n");
  EXPECT_EQ(ppp_.WaitForPoffLog(), "1|isp\n");
}

}  // namespace
