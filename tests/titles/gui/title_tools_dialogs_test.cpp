// The template, account, title update and title delete dialogs offscreen,
// driven through the dialog runner with scripted answers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTreeWidget>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/GuiApp.h"

#include "core/AppState.h"
#include "core/MainForm.h"
#include "core/ViewHooks.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSupport.h"
#include "tests/titles/TitleToolsTestUtil.h"
#include "platform/DialogRunner.h"
#include "titles/TitleTools.h"
#include "titles/TitleUpdate.h"
#include "titles/UpdateConfirmDialog.h"
#include "titles/PasswordDialog.h"
#include "titles/TemplateDialog.h"
#include "titles/TitleDeleteDialog.h"
#include "titles/TitleUpdateDialog.h"
#include "ui_UpdateConfirmDialog.h"
#include "ui_PasswordDialog.h"
#include "ui_TemplateDialog.h"
#include "ui_TitleDeleteDialog.h"
#include "ui_TitleUpdateDialog.h"

using testing_support::ReadFile;
using testing_support::ScriptedDialogs;
using testing_support::TempDir;
using testing_support::WorkDirScope;
using testing_support::WriteFile;
using title_tools_test::F;
using title_tools_test::Rec;

namespace {

// Calls GuiApp for its effect; SetUp runs it before any widget is built.
void EnsureApp() { GuiApp(); }

// Turns UTF-8 literals into QString so the Japanese captions in the expectations compare as text.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Each test fills only the handlers for the dialogs it expects. The runner installed in SetUp
// picks the handler by the dialog's class.
class TitleToolsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApp();
    // Global state and view hooks are reset after the application exists, so lists, accounts and
    // hooks from one test do not reach the next.
    ResetApp();
    ResetViewHooks();
    // Makes tmp_ the working directory, so the template and ini files written with File() are the
    // ones the openers find, as the templateFileName checks show.
    scope_ = std::make_unique<WorkDirScope>(tmp_.path());
    // Every dialog the openers show goes to the script of its class.
    ModalDialogRunner() = [this](QDialog& d) {
      ++shown_;
      // Showing comes before the script: the closed check at the end only means something for a
      // dialog that was visible. show() also runs a dialog's show-time setup, such as the password
      // dialog clearing accountEntered.
      d.show();
      if (auto* f = qobject_cast<TFormTemplate*>(&d)) {
        // A test that opens this dialog without setting its handler fails here instead of leaving
        // the dialog unscripted.
        ASSERT_TRUE(onTemplate_);
        onTemplate_(*f);
      } else if (auto* p = qobject_cast<TFormPasswordSet*>(&d)) {
        ASSERT_TRUE(onAccount_);
        onAccount_(*p);
      } else if (auto* k = qobject_cast<TFormTitleKoshin*>(&d)) {
        ASSERT_TRUE(onKoshin_);
        onKoshin_(*k);
      } else if (auto* c = qobject_cast<TFormKoshinKakunin*>(&d)) {
        ASSERT_TRUE(onConfirm_);
        onConfirm_(*c);
      } else if (auto* t = qobject_cast<TFormTitleDelete*>(&d)) {
        ASSERT_TRUE(onDelete_);
        onDelete_(*t);
      }
      // A dialog of none of the five classes is only shown and counted, so this check fails for it
      // unless it closes by itself.
      EXPECT_FALSE(d.isVisible()) << "the script left " << d.objectName().toStdString() << " open";
    };
  }
  // Clears stubs such as runForumDiscovery so a later test runs the real hooks.
  void TearDown() override { TitleTools() = TitleToolHooks{}; }

  std::string File(const char* name) const { return tmp_.file(name); }

  // Declared before scope_ and so destroyed after it: the working directory is left before the
  // temporary directory is removed.
  TempDir tmp_;
  std::unique_ptr<WorkDirScope> scope_;
  // Includes dialogs opened from inside another dialog's script, such as the account dialog opened
  // from the template dialog.
  int shown_ = 0;
  // Empty until a test sets it; an empty handler fails the ASSERT in the runner.
  std::function<void(TFormTemplate&)> onTemplate_;
  std::function<void(TFormPasswordSet&)> onAccount_;
  std::function<void(TFormTitleKoshin&)> onKoshin_;
  std::function<void(TFormKoshinKakunin&)> onConfirm_;
  std::function<void(TFormTitleDelete&)> onDelete_;
};

// ---------------------------------------------------------------------------
// Templates and accounts

// The kind marks of the template and patrol lists are drawn at the screen's
// scale: at 1.5 or 2 times the one 16-pixel image was blown up and its letter
// smeared. At 1 time the mark is the same 16-pixel image as ever.
TEST(TitleKindIconTest, MarksAreDrawnAtTheScreensScale) {
  // Pixmaps need the application object, and this plain TEST has no fixture to create it.
  GuiApp();
  // Kinds 1 to 8 each have a mark; -1 and 9 give a null icon, checked at the end.
  for (int kind = 1; kind <= 8; ++kind) {
    SCOPED_TRACE(kind);
    const QIcon icon = TitleKindIcon(kind);
    const QPixmap one = icon.pixmap(QSize(16, 16), 1.0);
    ASSERT_EQ(one.size(), QSize(16, 16));
    EXPECT_EQ(one.devicePixelRatio(), 1.0);
    for (const qreal scale : {1.5, 2.0, 3.0}) {
      SCOPED_TRACE(scale);
      const QPixmap sharp = icon.pixmap(QSize(16, 16), scale);
      // The pixel size follows the scale: 1.5 gives 24 by 24, 2 gives 32 by 32 and 3 gives 48 by
      // 48.
      EXPECT_EQ(sharp.size(), QSize(qRound(16 * scale), qRound(16 * scale)));
      EXPECT_EQ(sharp.devicePixelRatio(), scale);
      // Not the small image enlarged: the letter itself has that many pixels.
      const QImage enlarged =
          one.toImage().scaled(sharp.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(
              QImage::Format_RGB32);
      QImage drawn = sharp.toImage().convertToFormat(QImage::Format_RGB32);
      // Matches the ratio of 1 of the enlarged image, so any difference found is in the pixels.
      drawn.setDevicePixelRatio(1.0);
      EXPECT_NE(drawn, enlarged);
    }
  }
  EXPECT_TRUE(TitleKindIcon(-1).isNull());
  EXPECT_TRUE(TitleKindIcon(9).isNull());
}

TEST_F(TitleToolsDialogTest, TemplateDialogListsChoosesAndRegistersWithTheAccountDialog) {
  const std::string tpl = File("Template.tpl");
  // Only records count: the leading "; " line is not listed, so the caption below says 3件 for
  // three records.
  const std::string text = "; sample titles\r\n" +
                           Rec{"Alpha", "1", "http://alpha/", "2021/02/03 04:05:06"}.Template() + "\r\n" +
                           Rec{"Board", "FC", "http://board/", "", "", "?"}.Template() + "\r\n" +
                           Rec{"Same", "RSS", "http://same/"}.Template() + "\r\n";
  WriteFile(tpl, text);
  // A line that yields no template, so choosing this file gives 0件 and an empty list.
  WriteFile(File("other.tpl"), "nothing\r\n");
  // Same is already registered. Registering all three rows adds only Alpha and Board, hence "2個"
  // and a list of 3 titles afterwards.
  App().SeikeiList.Add(Rec{"Same", "RSS", "http://same/"}.Line());
  // The stored default account has the form login, tab, scrambled password, tab. The account
  // dialog below shows it unscrambled as olduser and oldpw.
  App().defIdPassWord = "olduser\t" + ScramblePassword(false, "oldpw") + "\t";
  ScriptedDialogs dialogs;  // no message box at all

  // Only Board, the record whose sixth field is "?", opens this dialog; Alpha and Same do not,
  // which is why shown_ ends at 2.
  onAccount_ = [](TFormPasswordSet& p) {
    EXPECT_EQ(p.windowTitle(), U("ID ﾊﾟｽﾜｰﾄﾞ区分：共通"));
    EXPECT_EQ(p.ui()->Label1->text(), U("「Board」へ登録します。"));
    EXPECT_EQ(p.ui()->Edit1->text(), U("olduser"));
    EXPECT_EQ(p.ui()->Edit2->text(), U("oldpw"));
    EXPECT_EQ(p.ui()->Edit2->echoMode(), QLineEdit::Password);
    p.ui()->Edit1->setText("u2");
    p.ui()->Edit2->setText(U("p2"));
    // Accepting stores u2 and p2 into Board's fields 60 and 61 and into defIdPassWord, as checked
    // after T4Click.
    p.ui()->Button1->click();
  };
  onTemplate_ = [&](TFormTemplate& f) {
    Ui::TFormTemplate* ui = f.ui();
    EXPECT_EQ(f.windowTitle(), U("ﾃﾝﾌﾟﾚｰﾄ - Template.tpl - 3件"));
    // The combo holds both .tpl files in the directory, and the opened file is the current choice.
    ASSERT_EQ(ui->ComboBox1->count(), 2);
    EXPECT_EQ(ui->ComboBox1->itemText(0), "other.tpl");
    EXPECT_EQ(ui->ComboBox1->currentText(), "Template.tpl");
    EXPECT_TRUE(ui->Label2->text().contains(QRegularExpression("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d$")));
    ASSERT_EQ(ui->ListView1->topLevelItemCount(), 3);
    EXPECT_EQ(ui->ListView1->headerItem()->text(0), U("タイトル"));
    EXPECT_EQ(ui->ListView1->topLevelItem(1)->text(0), "Board");
    // Each row carries a number in Qt::UserRole: 2, 3 and 6 for the records whose second field is
    // "1", "FC" and "RSS".
    EXPECT_EQ(ui->ListView1->topLevelItem(0)->data(0, Qt::UserRole).toInt(), 2);
    EXPECT_EQ(ui->ListView1->topLevelItem(1)->data(0, Qt::UserRole).toInt(), 3);
    EXPECT_EQ(ui->ListView1->topLevelItem(2)->data(0, Qt::UserRole).toInt(), 6);
    // Registering needs a selection, so the button starts disabled.
    EXPECT_FALSE(ui->Button1->isEnabled());

    // With one row selected the panel shows that record's creation time; with several selected it
    // is cleared.
    ui->ListView1->topLevelItem(0)->setSelected(true);
    EXPECT_TRUE(ui->Button1->isEnabled());
    EXPECT_EQ(ui->Panel2->text(), U("作成：2021/02/03 04:05:06"));
    ui->ListView1->selectAll();
    EXPECT_EQ(ui->Panel2->text(), "");

    ui->Button1->click();
    EXPECT_EQ(ui->Panel2->text(), U("2個のﾀｲﾄﾙを登録しました"));
    // Registering clears the selection, so the button is disabled again.
    EXPECT_FALSE(ui->Button1->isEnabled());

    // Another file of the combo box.
    emit ui->ComboBox1->activated(0);
    EXPECT_EQ(templateFileName, File("other.tpl"));
    EXPECT_EQ(f.windowTitle(), U("ﾃﾝﾌﾟﾚｰﾄ - other.tpl - 0件"));
    EXPECT_EQ(ui->ListView1->topLevelItemCount(), 0);
    ui->Button3->click();
  };
  T4Click();
  // Two dialogs: the template dialog and the account dialog it opened for Board.
  EXPECT_EQ(shown_, 2);

  const platform::StringList& titles = App().SeikeiList;
  ASSERT_EQ(titles.Count(), 3u);
  // New titles follow the title already in the list: Same stays at index 0, then Alpha and Board.
  EXPECT_EQ(TitleNameOf(titles[1]), "Alpha");
  EXPECT_EQ(TitleNameOf(titles[2]), "Board");
  EXPECT_EQ(F(titles[2], 60), "u2");
  EXPECT_EQ(F(titles[2], 61), ScramblePassword(false, "p2"));
  EXPECT_EQ(App().defIdPassWord, "u2\t" + ScramblePassword(false, "p2") + "\t");
  EXPECT_EQ(ReadFile(tpl), text);  // the template file is never rewritten
}

TEST_F(TitleToolsDialogTest, ForumBoardCommandOpensTheTemplatesOnlyAfterAFetch) {
  int fetched = 0;
  // The stub stands in for the discovery run and returns the number of items fetched. The command
  // opens the template dialog only when that number is not 0.
  TitleTools().runForumDiscovery = [&fetched] { return fetched; };
  niftyN3Click();  // nothing fetched: no template dialog
  EXPECT_EQ(shown_, 0);

  // The discovery wrote no file here: the dialog lists nothing and keeps its caption.
  fetched = 2;
  onTemplate_ = [&](TFormTemplate& f) {
    // NiftyForum1.tpl does not exist in the temporary directory, so the caption gets no file name
    // or count and the date label stays empty.
    EXPECT_EQ(templateFileName, File("NiftyForum1.tpl"));
    EXPECT_EQ(f.windowTitle(), U("ﾃﾝﾌﾟﾚｰﾄ"));
    EXPECT_EQ(f.ui()->Label2->text(), "");
    EXPECT_EQ(f.ui()->ListView1->topLevelItemCount(), 0);
    EXPECT_FALSE(f.ui()->Button1->isEnabled());
    f.reject();
  };
  niftyN3Click();
  EXPECT_EQ(shown_, 1);
}

// A template file that is there but cannot be read (another owner's file, a
// failing disk) is said in the status panel, not shown as a file without
// templates.
TEST_F(TitleToolsDialogTest, TemplateFileThatCannotBeReadIsSaid) {
  // ASSERT stops the test if the link cannot be made, instead of testing a missing file.
  ASSERT_EQ(symlink("/proc/self/mem", File("Template.tpl").c_str()), 0);  // a file whose reading fails
  WriteFile(File("other.tpl"), Rec{"Other", "FC", "http://board/", "", "", "?"}.Template() + "\r\n");
  ScriptedDialogs dialogs;  // no message box at all
  onTemplate_ = [&](TFormTemplate& f) {
    EXPECT_EQ(f.windowTitle(), U("ﾃﾝﾌﾟﾚｰﾄ"));
    EXPECT_EQ(f.ui()->ListView1->topLevelItemCount(), 0);
    // The panel names the unreadable file instead of showing an empty list as a file with no
    // templates.
    EXPECT_EQ(f.ui()->Panel2->text(), U("Template.tplを読めませんでした。"));
    // Chosen again after a readable file, it is not named by that file's
    // name and count.
    emit f.ui()->ComboBox1->activated(0);
    EXPECT_EQ(f.windowTitle(), U("ﾃﾝﾌﾟﾚｰﾄ - other.tpl - 1件"));
    emit f.ui()->ComboBox1->activated(1);
    EXPECT_EQ(f.windowTitle(), U("ﾃﾝﾌﾟﾚｰﾄ"));
    EXPECT_EQ(f.ui()->ListView1->topLevelItemCount(), 0);
    EXPECT_EQ(f.ui()->Panel2->text(), U("Template.tplを読めませんでした。"));
    f.reject();
  };
  T4Click();
  EXPECT_EQ(shown_, 1);
}

// What a label draws: the text of its document when it lays one out, else
// its text when that is plain.
QString Drawn(const QLabel* label) {
  // A label drawing rich text lays it out in a QTextDocument, and findChild searches recursively,
  // so that document's plain text is what the user sees. Any other case returns empty, so a
  // comparison cannot pass by chance.
  if (const auto* doc = label->findChild<QTextDocument*>()) return doc->toPlainText();
  return label->textFormat() == Qt::PlainText ? label->text() : QString();
}

// A template named like a tag, as a name taken from a page may be, is named
// as it stands in the account dialog and the status panel, not drawn as HTML.
TEST_F(TitleToolsDialogTest, NamesLikeTagsAreShownAsTheyStand) {
  // The "?" sixth field makes registering open the account dialog, so both places that name the
  // title are checked.
  WriteFile(File("Template.tpl"), Rec{"<b>Bold</b>", "FC", "http://board/", "", "", "?"}.Template() + "\r\n");
  ScriptedDialogs dialogs;
  onAccount_ = [](TFormPasswordSet& p) {
    // Had the label read the tags as HTML, the drawn text would be 「Bold」 and this would fail.
    EXPECT_EQ(Drawn(p.ui()->Label1), U("「<b>Bold</b>」へ登録します。"));
    p.ui()->Button1->click();
  };
  onTemplate_ = [&](TFormTemplate& f) {
    f.ui()->ListView1->selectAll();
    f.ui()->Button1->click();
    // One new title gets the singular message, unlike the counted "2個のﾀｲﾄﾙ" form used for two.
    EXPECT_EQ(Drawn(f.ui()->Panel2), U("<b>Bold</b>を新規登録しました"));
    f.reject();
  };
  T4Click();
  EXPECT_EQ(shown_, 2);
}

TEST_F(TitleToolsDialogTest, AccountDialogDeclinedKeepsTheAccount) {
  App().mixiIdPassWord = "id\t" + ScramblePassword(false, "pw") + "\t";
  // accountKind chooses which stored account the dialog edits and appears in its caption.
  // accountEntered starts at 1 to show that show() resets it.
  accountKind = "mixi";
  accountEntered = 1;
  // Built directly rather than through the runner, so shown_ and the handlers play no part.
  TFormPasswordSet p;
  p.show();
  EXPECT_EQ(p.windowTitle(), U("ID ﾊﾟｽﾜｰﾄﾞ区分：mixi"));
  EXPECT_EQ(accountEntered, 0);
  p.ui()->Edit1->setText("changed");
  // Declining hides the dialog, leaves accountEntered at 0 and keeps the stored account despite
  // the edited login.
  p.ui()->Button2->click();
  EXPECT_FALSE(p.isVisible());
  EXPECT_EQ(accountEntered, 0);
  EXPECT_EQ(App().mixiIdPassWord, "id\t" + ScramblePassword(false, "pw") + "\t");
}

// A login or password with a character Shift_JIS cannot hold is refused with
// a message (the password not shown): the dialog stays and the account too.
TEST_F(TitleToolsDialogTest, AccountDialogRefusesALoginWithoutAShiftJisForm) {
  App().mixiIdPassWord = "id\t" + ScramblePassword(false, "pw") + "\t";
  accountKind = "mixi";
  TFormPasswordSet p;
  p.show();
  testing_support::ScriptedDialogs d;
  // The two messages must come in this order. The login is named, with the character that cannot
  // be stored written as "?".
  d.ExpectMessage("ID m?ller には設定ファイルに保存できない文字が含まれています。")
      .ExpectMessage("パスワードには設定ファイルに保存できない文字が含まれています。");
  p.ui()->Edit1->setText(QString::fromUtf8("müller"));
  // Refused on the login before the password is checked.
  p.ui()->Button1->click();
  p.ui()->Edit1->setText("me");
  p.ui()->Edit2->setText(QString::fromUtf8("pässwort"));
  p.ui()->Button1->click();
  EXPECT_TRUE(p.isVisible());
  EXPECT_EQ(accountEntered, 0);
  EXPECT_EQ(App().mixiIdPassWord, "id\t" + ScramblePassword(false, "pw") + "\t");
  EXPECT_EQ(d.remaining(), 0u);
  // The password, even in part, appears in no message shown.
  for (const std::string& text : d.shown()) EXPECT_EQ(text.find("sswort"), std::string::npos) << text;
  p.ui()->Edit2->setText("pw2");
  // With both fields storable, accepting saves the account and sets accountEntered to 1.
  p.ui()->Button1->click();
  EXPECT_EQ(accountEntered, 1);
  EXPECT_EQ(App().mixiIdPassWord, "me\t" + ScramblePassword(false, "pw2") + "\t");
}

// ---------------------------------------------------------------------------
// Title update

TEST_F(TitleToolsDialogTest, TitleUpdateRunsWithYesToAllAndClosesItself) {
  const std::string tpl = File("Template.tpl");
  WriteFile(tpl, Rec{"A", "1", "http://a2/", "2021/01/01 00:00:00"}.Template() + "\r\n" +
                     Rec{"B", "1", "http://b2/", "2021/01/01 00:00:00"}.Template() + "\r\n");
  // Saving copies this file to FolivantBak.ini first; the last checks find both files with the
  // same content.
  WriteFile(File("Folivant.ini"), "Version=0.43\r\n");
  // A has an older date and B none; the template's newer URLs replace both, giving "2件".
  App().SeikeiList.Add(Rec{"A", "1", "http://a/", "2020/01/01 00:00:00"}.Line());
  App().SeikeiList.Add(Rec{"B", "1", "http://b/"}.Line());
  ScriptedDialogs dialogs;
  dialogs.ExpectMessage("2件更新されました。\n\n内容を保存しますか？", platform::IDYES);
  int confirmations = 0;
  onConfirm_ = [&](TFormKoshinKakunin& c) {
    ++confirmations;
    EXPECT_EQ(c.windowTitle(), U("更新確認"));
    EXPECT_TRUE(c.ui()->Memo1->toPlainText().startsWith(U("Aを更新しますか？\n\n<登録済み内容>\nA\n")));
    // "Yes to all" also answers for B, so the confirmation dialog appears only once.
    c.ui()->Button2->click();  // Yes to all
  };
  onKoshin_ = [&](TFormTitleKoshin& k) {
    EXPECT_EQ(k.windowTitle(), U("ﾀｲﾄﾙ更新"));
    EXPECT_EQ(k.ui()->Label1->text(), U("登録済タイトルをテンプレートと比較して最新のものに更新します。"));
    EXPECT_EQ(k.ui()->ComboBox1->currentText(), "Template.tpl");
    EXPECT_FALSE(k.ui()->Label4->text().isEmpty());
    // The update runs inside the script. Afterwards the caption gains file and count, the dialog
    // has closed itself as accepted, the run button is enabled again and the progress bar is back
    // at 0.
    k.ui()->Button2->click();
    EXPECT_EQ(k.windowTitle(), U("ﾀｲﾄﾙ更新 - Template.tpl - 2件"));
    EXPECT_EQ(k.result(), QDialog::Accepted);
    EXPECT_TRUE(k.ui()->Button3->isEnabled());
    EXPECT_EQ(k.ui()->ProgressBar1->value(), 0);
  };
  K5Click();
  EXPECT_EQ(confirmations, 1);
  // Field 31 now holds each template's URL.
  EXPECT_EQ(F(App().SeikeiList[0], 31), "http://a2/");
  EXPECT_EQ(F(App().SeikeiList[1], 31), "http://b2/");
  EXPECT_EQ(ReadFile(File("FolivantBak.ini")), "Version=0.43\r\n");
  EXPECT_TRUE(platform::FileExists(File("Folivant.ini")));
}

TEST_F(TitleToolsDialogTest, TemplateAdditionReadsTheEditorAndCloseRunsNothing) {
  const std::string tpl = File("Template.tpl");
  WriteFile(tpl, Rec{"T1", "1", "http://t1/"}.Template() + "\r\n");
  // The editor holds one tab-separated name and URL; the addition command reads its record from
  // there.
  SetEditorText("New\thttp://new/\r\n");
  {
    ScriptedDialogs dialogs;
    dialogs.ExpectMessage("Newを追加しますか？", platform::IDYES)
        .ExpectMessage("1件更新されました。\n\n内容を保存しますか？", platform::IDYES);
    onKoshin_ = [](TFormTitleKoshin& k) {
      EXPECT_EQ(k.windowTitle(), U("新規ﾃﾝﾌﾟﾚｰﾄ追加"));
      k.ui()->Button2->click();
    };
    N31Click();
  }
  platform::StringList lines;
  lines.LoadFromFile(tpl);
  ASSERT_EQ(lines.Count(), 2u);
  // The new record is appended after T1 in the form PastedLineRecord builds from the name and URL.
  EXPECT_EQ(lines[1], PastedLineRecord("New", "http://new/"));

  // Mode 3 closed with "閉じる": no run, no question.
  ScriptedDialogs none;
  onKoshin_ = [](TFormTitleKoshin& k) {
    EXPECT_EQ(k.windowTitle(), U("ﾃﾝﾌﾟﾚｰﾄ更新"));
    k.ui()->Button3->click();
    EXPECT_EQ(k.result(), QDialog::Rejected);
  };
  T5Click();
  // The command sets mode 3 for the shared update dialog, and closing leaves it there.
  EXPECT_EQ(KoshinMode, 3);
}

// ---------------------------------------------------------------------------
// Title delete and reorder

class TitleDeleteDialogTest : public TitleToolsDialogTest {
 protected:
  void SetUp() override {
    TitleToolsDialogTest::SetUp();
    for (const char* n : {"R0", "R1", "R2", "R3", "R4"}) App().SeikeiList.Add(Rec{n}.Line());
    // Each test starts from these five titles, R0 to R4.
    titleListTopIndex = 0;
  }
  static std::vector<std::string> Names() {
    std::vector<std::string> v;
    // The stored list, which the dialog changes only when it is closed without cancelling.
    for (const std::string& r : App().SeikeiList) v.push_back(TitleNameOf(r));
    return v;
  }
  static std::vector<std::string> Rows(TFormTitleDelete& t) {
    std::vector<std::string> v;
    // The dialog's rows, which may differ from the stored list until the dialog stores them.
    for (int i = 0; i < t.ui()->ListBox1->count(); ++i) v.push_back(t.ui()->ListBox1->item(i)->text().toStdString());
    return v;
  }
  using V = std::vector<std::string>;
};

TEST_F(TitleDeleteDialogTest, CancelKeepsTheListWhileTheCloseBoxStoresIt) {
  {
    ScriptedDialogs dialogs;
    dialogs.ExpectMessage("R1を削除します。", platform::IDOK)
        .ExpectMessage("R2を削除します。", platform::IDCANCEL)
        .ExpectMessage("R3を削除します。", platform::IDOK);
    onDelete_ = [](TFormTitleDelete& t) {
      EXPECT_EQ(t.windowTitle(), U("ﾀｲﾄﾙ - 削除・順番変更"));
      EXPECT_EQ(Rows(t), (V{"R0", "R1", "R2", "R3", "R4"}));
      // R0 is selected but never asked about. R1 and R3 are confirmed and R2 is cancelled, leaving
      // R0, R2 and R4.
      for (int r : {0, 1, 2, 3}) t.ui()->ListBox1->item(r)->setSelected(true);
      t.ui()->Button1->click();
      EXPECT_EQ(Rows(t), (V{"R0", "R2", "R4"}));
      // Cancelling discards every change made in the dialog, so the stored list still has all five
      // titles.
      t.ui()->Button2->click();  // ｷｬﾝｾﾙ
    };
    D3Click();
    EXPECT_EQ(Names(), (V{"R0", "R1", "R2", "R3", "R4"}));
  }
  {
    ScriptedDialogs dialogs;
    dialogs.ExpectMessage("R4を削除します。", platform::IDOK);
    onDelete_ = [](TFormTitleDelete& t) {
      // Reset when the dialog opens, even though the previous opening ended in a cancel.
      EXPECT_EQ(titleDeleteCancelled, 0);
      t.ui()->ListBox1->item(4)->setSelected(true);
      t.PopupMenu1()->findChild<QAction*>("Delete1")->trigger();
      t.close();  // the close box
    };
    D3Click();
    EXPECT_EQ(Names(), (V{"R0", "R1", "R2", "R3"}));
  }
  {
    // Esc takes the close box's way.
    onDelete_ = [](TFormTitleDelete& t) {
      t.ui()->ListBox1->setCurrentRow(3);
      t.ListBox1StartDrag();
      // Moving row 3 onto row 1 gives R0, R3, R1, R2, and rejecting stores it like the close box.
      t.ListBox1DragDrop(1);
      t.reject();
    };
    D3Click();
    EXPECT_EQ(Names(), (V{"R0", "R3", "R1", "R2"}));
  }
}

TEST_F(TitleDeleteDialogTest, DropOnRowZeroLandsOnRowOneAndTheFirstTitleNeverMoves) {
  onDelete_ = [](TFormTitleDelete& t) {
    t.ui()->ListBox1->setCurrentRow(3);
    t.ListBox1StartDrag();
    EXPECT_EQ(dragSourceIndex, 3);
    // A drag is accepted only from a list box, not from the dialog itself.
    EXPECT_TRUE(t.ListBox1DragOver(t.ui()->ListBox1));
    EXPECT_FALSE(t.ListBox1DragOver(&t));  // only from a list box
    // Row 0 is out of reach: a drop there inserts at row 1.
    t.ListBox1DragDrop(0);
    EXPECT_EQ(Rows(t), (V{"R0", "R3", "R1", "R2", "R4"}));
    t.ui()->ListBox1->setCurrentRow(1);
    t.ListBox1StartDrag();
    // A drop below the last row appends; the dragged row 1, R3, moves to the end.
    t.ListBox1DragDrop(-1);  // below the last row
    EXPECT_EQ(Rows(t), (V{"R0", "R1", "R2", "R4", "R3"}));
    t.ui()->ListBox1->setCurrentRow(0);
    t.ListBox1StartDrag();
    // Dragging the first row is refused, and a drop afterwards changes nothing.
    EXPECT_FALSE(t.ListBox1DragOver(t.ui()->ListBox1));
    t.ListBox1DragDrop(2);
    EXPECT_EQ(Rows(t), (V{"R0", "R1", "R2", "R4", "R3"}));
    // Cancelling, so the stored list keeps its first order.
    t.ui()->Button2->click();
  };
  D3Click();
  EXPECT_EQ(Names(), (V{"R0", "R1", "R2", "R3", "R4"}));
}

TEST_F(TitleDeleteDialogTest, CopyThenPasteTwiceFromThePopupMenu) {
  onDelete_ = [](TFormTitleDelete& t) {
    QMenu* menu = t.PopupMenu1();
    QListWidget* list = t.ui()->ListBox1;
    list->item(1)->setSelected(true);
    list->item(2)->setSelected(true);
    // The copied rows stay available: each paste inserts R1 and R2 again, taking the list from 5
    // to 7 to 9 rows.
    menu->findChild<QAction*>("Copy1")->trigger();
    list->clearSelection();
    list->item(4)->setSelected(true);
    menu->findChild<QAction*>("Paste1")->trigger();
    EXPECT_EQ(Rows(t), (V{"R0", "R1", "R2", "R3", "R1", "R2", "R4"}));
    list->item(1)->setSelected(true);
    menu->findChild<QAction*>("Paste1")->trigger();
    EXPECT_EQ(Rows(t), (V{"R0", "R1", "R2", "R1", "R2", "R3", "R1", "R2", "R4"}));
    // Cut moves: take R3 and paste it before the second row.
    list->clearSelection();
    list->item(5)->setSelected(true);
    // Cut removes R3 from the 9 rows and replaces the copied R1 and R2. The paste at row 1 then
    // gives R0, R3 and the rest, 9 rows again.
    menu->findChild<QAction*>("N1")->trigger();
    list->item(1)->setSelected(true);
    menu->findChild<QAction*>("Paste1")->trigger();
    EXPECT_EQ(Rows(t), (V{"R0", "R3", "R1", "R2", "R1", "R2", "R1", "R2", "R4"}));
    t.close();
  };
  D3Click();
  // Closing with the close box stores the pasted order.
  EXPECT_EQ(Names(), (V{"R0", "R3", "R1", "R2", "R1", "R2", "R1", "R2", "R4"}));
}

// ---------------------------------------------------------------------------
// The main window's commands

TEST_F(TitleToolsDialogTest, MenuCommandsOpenTheirDialogs) {
  // Registered before the form is built, so the title tool commands are connected to its menu
  // items.
  AddMainFormExtension(ConnectTitleToolMenus);
  TMainForm form({"folivant"});
  std::vector<std::string> opened;
  // This runner closes nothing; it only records each dialog's class, plus KoshinMode for the
  // update dialog, and checks that the main form is the dialog's parent.
  ModalDialogRunner() = [&](QDialog& d) {
    opened.push_back(d.metaObject()->className());
    if (qobject_cast<TFormTitleKoshin*>(&d)) opened.back() += std::to_string(KoshinMode);
    if (qobject_cast<TFormTemplate*>(&d)) {
      EXPECT_EQ(templateFileName, File("Template.tpl"));
    }
    EXPECT_EQ(d.parentWidget(), &form);
  };
  for (const char* name : {"T4", "K5", "T5", "N31", "D3"}) {
    QAction* item = form.Item(name);
    ASSERT_TRUE(item) << name;
    item->trigger();
  }
  // The three update commands share one dialog class: K5 opens it in mode 1, T5 in mode 3 and N31
  // in mode 4.
  EXPECT_EQ(opened, (std::vector<std::string>{"TFormTemplate", "TFormTitleKoshin1", "TFormTitleKoshin3",
                                              "TFormTitleKoshin4", "TFormTitleDelete"}));
}

}  // namespace
