// Every command of the main window chosen in turn, as a user trying the menus
// would, with each dialog it opens closed unanswered: in a fresh work folder
// and in one with titles, documents and a selected document. No command may
// crash, hang or let an error escape to the general message.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QTimer>
#include <QTreeWidget>

#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "tests/app/gui/ScriptedWindowFixture.h"

namespace {

// Answers every question with its cancelling answer (or, with yes, its going
// on answer) and chooses nothing.
class DeclineAll : public platform::Dialogs {
 public:
  explicit DeclineAll(bool yes = false) : yes_(yes) { platform::InstallDialogs(this); }
  ~DeclineAll() override { platform::InstallDialogs(nullptr); }
  int MessageBox(const std::string& text, const std::string&, int flags) override {
    shown.push_back(platform::SjisToUtf8(text));
    if (yes_) return (flags & 0xF) == platform::MB_YESNO || (flags & 0xF) == platform::MB_YESNOCANCEL ? platform::IDYES : platform::IDOK;
    switch (flags & 0xF) {
      case platform::MB_YESNO: return platform::IDNO;
      case platform::MB_OKCANCEL:
      case platform::MB_YESNOCANCEL: return platform::IDCANCEL;
      default: return platform::IDOK;
    }
  }
  std::vector<std::string> OpenFiles(const platform::FileDialogRequest&) override { return {}; }
  std::string SaveFile(const platform::FileDialogRequest&) override { return {}; }
  std::string ChooseFolder(const std::string&, const std::string&) override { return {}; }
  bool InputText(const std::string&, const std::string&, std::string&) override { return false; }
  std::vector<std::string> shown;

 private:
  bool yes_;
};

class MenuWalk : public ScriptedWindowTest {
 protected:
  void SetUp() override {
    ScriptedWindowTest::SetUp();
    TitleDialogHooks().runModal = [this](TForm2& f) { Decline(f); };
    ModalDialogRunner() = [this](QDialog& d) { Decline(d); };
  }
  void Decline(QDialog& d) {
    ++declined_;
    d.show();
    QApplication::processEvents();
    d.reject();
    if (d.isVisible()) d.close();
  }

  // Chooses every command the window has, except ending the program.
  void WalkEveryCommand(TMainForm& form, DeclineAll& dialogs) {
    // A window a command opens with exec() of its own is closed as soon as
    // it is up.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
      if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
    });
    closer.start(50);
    std::vector<QAction*> commands;
    for (QAction* a : form.findChildren<QAction*>()) {
      if (a->isSeparator() || a->menu() || a->objectName().isEmpty() || a->objectName() == "Exit1") continue;
      commands.push_back(a);
    }
    ASSERT_GT(commands.size(), 100u);
    for (QAction* a : commands) {
      SCOPED_TRACE(a->objectName().toStdString() + " " + a->text().toStdString());
      const std::size_t before = dialogs.shown.size();
      a->setEnabled(true);
      a->trigger();
      QApplication::processEvents();
      // A message the program has no words of its own for comes from an
      // error that escaped its handler.
      for (std::size_t i = before; i < dialogs.shown.size(); ++i) {
        const std::string& m = dialogs.shown[i];
        for (const char* escaped : {"予期しない", "basic_string", "std::", "stoi", "vector", "bad_alloc"})
          EXPECT_EQ(m.find(escaped), std::string::npos) << m;
      }
      ASSERT_TRUE(form.isVisible());
    }
  }

  int declined_ = 0;
};

TEST_F(MenuWalk, EveryCommandInAFreshFolderEndsQuietly) {
  DeclineAll dialogs;
  TMainForm& form = Start();
  WalkEveryCommand(form, dialogs);
  EXPECT_GT(declined_, 10);
  Close();
}

class MenuWalkAnswering : public MenuWalk, public ::testing::WithParamInterface<bool> {};

TEST_P(MenuWalkAnswering, EveryCommandWithADocumentSelectedAndTextInTheEditorEndsQuietly) {
  DeclineAll dialogs(GetParam());
  TMainForm& form = Start();
  QApplication::clipboard()->setText(QString::fromUtf8("お知らせ\r\n本日は晴天なり。\r\n"));
  Trigger("Q1");  // 速攻ｲﾝｽﾄｰﾙ予約
  QApplication::processEvents();
  ASSERT_GE(form.ListView1()->topLevelItemCount(), 1);
  form.ListView1()->setCurrentItem(form.ListView1()->topLevelItem(0));
  form.ListView1()->topLevelItem(0)->setSelected(true);
  form.RichEdit1()->setPlainText(QString::fromUtf8("見出し\nhttp://127.0.0.1:9/ と本文\n"));
  WalkEveryCommand(form, dialogs);
  Close();
}

INSTANTIATE_TEST_SUITE_P(NoAndYes, MenuWalkAnswering, ::testing::Bool());

}  // namespace
