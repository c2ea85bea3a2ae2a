// The common pages of the settings dialog: shown from the settings fields
// when the dialog opens in common-settings mode, stored back when it closes.
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "core/AppState.h"
#include "core/Helpers.h"
#include "core/Settings.h"
#include "core/Status.h"
#include "core/StorableBoxes.h"
#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "titles/TitleDialogOpeners.h"
#include "titles/OptionStrings.h"
#include "titles/TitleKindRules.h"
#include "titles/TitleDialog.h"
#include "ui_TitleDialog.h"

namespace {

// Q turns a settings byte string into widget text through platform::SjisToQ, and S is the way back
// through platform::QToSjis; every value that goes into or comes out of a control on these pages
// passes through one of them.
QString Q(std::string_view sjis) { return platform::SjisToQ(sjis); }
std::string S(const QString& text) { return platform::QToSjis(text); }

// Settings texts are single lines: a line break typed into a memo would
// split the settings file.
std::string SingleLine(const QString& text) {
  std::string out;
  // Each CR and LF byte is dropped, not replaced, so the lines run together with no separator: a
  // memo holding "ab", a line break and "cd" is stored as "abcd".
  for (char c : S(text))
    if (c != '\r' && c != '\n') out += c;
  return out;
}

// The spin box gets the position that UpDownPosition derives from the text and its rule, and the
// edit box is set after it, so the box ends up showing the stored text itself.
void ShowNumber(QLineEdit* edit, QSpinBox* updown, const std::string& item, const NumberRule& rule) {
  updown->setValue(UpDownPosition(item, rule));
  edit->setText(Q(item));
}

// Exactly one of the three buttons is checked; any filter other than the two named ones checks the
// "all" button.
void ShowFilter(DateFilter f, QRadioButton* since, QRadioButton* hours, QRadioButton* all) {
  (f == DateFilter::SinceLastInstall ? since : f == DateFilter::LastHours ? hours : all)->setChecked(true);
}

// This is the reverse of ShowFilter. The since button wins if both are checked, and otherwise the
// result is All, so the "all" button itself is never read.
DateFilter FilterOf(QRadioButton* since, QRadioButton* hours) {
  return since->isChecked() ? DateFilter::SinceLastInstall
         : hours->isChecked() ? DateFilter::LastHours
                              : DateFilter::All;
}

// The controls of one LogOption string.
struct LogPage {
  LogSource source;
  // The AppState string this page reads and writes, so one loop over the pages serves all seven
  // sources in both directions.
  std::string AppState::*field;
  QRadioButton *since, *hours, *all;
  QLineEdit* hoursEdit;
  QSpinBox* hoursUpDown;
  QGroupBox* order;             // nullptr: no order group
  QCheckBox* skipWhenNothingNew;  // nullptr: none
  // The members from here on default to null. An initializer in LogPages that stops early leaves
  // them null, and both loops skip any control that is null.
  QCheckBox* ttyLog = nullptr;
  QLineEdit* ttyLogDir = nullptr;
  QCheckBox* showTopPost = nullptr;
  QCheckBox* login = nullptr;
  QLineEdit* wait = nullptr;
  QSpinBox* waitUpDown = nullptr;
  QCheckBox* split = nullptr;
};

// The list is built afresh from the ui pointers on each call, and its members are filled by
// position. After skipWhenNothingNew the order is ttyLog, ttyLogDir, showTopPost, login, wait,
// waitUpDown and split. For example, folomy passes nullptr for ttyLog and ttyLogDir, then
// CheckBox72 as showTopPost, CheckBox76 as login, Edit60 and UpDown17 as wait and waitUpDown, and
// CheckBox84 as split. The rss page has no order group and no skip box.
std::vector<LogPage> LogPages(Ui::TForm2* ui) {
  return {
      {LogSource::Forum, &AppState::ForumOption, ui->RadioButton3, ui->RadioButton4, ui->RadioButton10,
       ui->Edit16, ui->UpDown8, ui->RadioGroup10, ui->CheckBox59},
      {LogSource::NifWeb, &AppState::NifWebOption, ui->RadioButton16, ui->RadioButton17,
       ui->RadioButton18, ui->Edit63, ui->UpDown12, ui->RadioGroup9, ui->CheckBox60, ui->CheckBox56,
       ui->Edit39},
      {LogSource::INCM, &AppState::INCMOption, ui->RadioButton13, ui->RadioButton14, ui->RadioButton15,
       ui->Edit37, ui->UpDown11, ui->RadioGroup7, ui->CheckBox61},
      {LogSource::folomy, &AppState::folomyOption, ui->RadioButton21, ui->RadioButton22,
       ui->RadioButton23, ui->Edit55, ui->UpDown13, ui->RadioGroup12, ui->CheckBox71, nullptr, nullptr,
       ui->CheckBox72, ui->CheckBox76, ui->Edit60, ui->UpDown17, ui->CheckBox84},
      {LogSource::mixi, &AppState::mixiOption, ui->RadioButton27, ui->RadioButton28, ui->RadioButton29,
       ui->Edit74, ui->UpDown27, ui->RadioGroup16, ui->CheckBox78, nullptr, nullptr, ui->CheckBox79,
       ui->CheckBox80, ui->Edit75, ui->UpDown28, ui->CheckBox85},
      {LogSource::BusinessSpace, &AppState::BusinessSpaceOption, ui->RadioButton30, ui->RadioButton31,
       ui->RadioButton32, ui->Edit77, ui->UpDown30, ui->RadioGroup17, ui->CheckBox82, nullptr, nullptr,
       ui->CheckBox83, ui->CheckBox81, ui->Edit76, ui->UpDown29, nullptr},
      {LogSource::rss, &AppState::rssOption, ui->RadioButton24, ui->RadioButton25, ui->RadioButton26,
       ui->Edit73, ui->UpDown26, nullptr, nullptr},
  };
}

// The folder boxes of the common pages.
std::vector<QLineEdit*> FolderBoxes(Ui::TForm2* ui) {
  // The thirteen boxes include Edit40, the mail-log folder, and Edit39, the NifWeb page's
  // ttyLogDir. StoreCommonSettings uses this list both to rewrite the paths and to check that they
  // can be stored.
  return {ui->Edit24, ui->Edit25, ui->Edit42, ui->Edit46, ui->Edit47, ui->Edit48, ui->Edit54,
          ui->Edit56, ui->Edit69, ui->Edit79, ui->Edit80, ui->Edit40, ui->Edit39};
}

}  // namespace

void TForm2::ShowCommonValues() {
  AppState& a = App();
  FontSetting font;
  // The same FontSetting is reused for both fonts. A label shows a font name only when
  // ReadFontSetting succeeds, and is cleared otherwise.
  ui->Label31->setText(ReadFontSetting(a.Font1, font) ? Q(font.name) : QString());
  ui->Label33->setText(ReadFontSetting(a.Font2, font) ? Q(font.name) : QString());

  // Single values of "文字" and "ﾌｧｲﾙ".
  ui->Memo1->setPlainText(Q(a.lineString2));
  ui->Memo2->setPlainText(Q(a.returnString1));
  ui->Memo3->setPlainText(Q(a.deletedTopString));
  // The rule length is an integer field. It is shown as decimal text in Edit10, which
  // StoreCommonSettings parses back.
  ui->UpDown1->setValue(a.lineStrLength);
  ui->Edit10->setText(QString::number(a.lineStrLength));
  // Button1 is the register button of the title modes; the common pages have no title to register,
  // so it is hidden.
  ui->Button1->hide();
  ui->Edit14->setText(Q(a.fileExtension));
  // dragDrop and urlOption are stored as text and converted to an item index here.
  // StoreCommonSettings writes the index back with std::to_string, giving "-1" when no button is
  // checked.
  SetItemIndex(ui->RadioGroup5, GroupIndex(a.dragDrop, 2));
  SetItemIndex(ui->RadioGroup6, GroupIndex(a.urlOption, 2));
  // Only a stored 1 shows as checked, and storing writes 1 or 0, so any other stored value becomes
  // 0 after the next store.
  ui->CheckBox11->setChecked(a.lineStrLengthS == 1);
  ui->CheckBox38->setChecked(a.installFileName == 1);

  // fileCopyDir, in item order.
  const FileCopyOptions fc = FileCopyOptions::Read(a.fileCopyDir);
  ui->CheckBox39->setChecked(fc.copyPdb);
  ui->CheckBox40->setChecked(fc.copyTxt);
  ui->Edit24->setText(Q(fc.pdbDir));
  ui->Edit25->setText(Q(fc.txtDir));
  ui->CheckBox62->setChecked(fc.writeHtml);
  ui->Edit42->setText(Q(fc.htmlDir));
  ui->CheckBox63->setChecked(fc.writeGifWrap);
  ui->Edit46->setText(Q(fc.gifWrapDir));
  ui->CheckBox64->setChecked(fc.writeJpegWrap);
  ui->Edit47->setText(Q(fc.jpegWrapDir));
  ui->CheckBox65->setChecked(fc.zipGifWrap);
  ui->CheckBox66->setChecked(fc.zipJpegWrap);
  ui->Edit48->setText(Q(fc.pocketPcDir));
  ui->CheckBox67->setChecked(fc.pocketPdb);
  ui->CheckBox68->setChecked(fc.pocketTxt);
  ui->CheckBox69->setChecked(fc.pocketHtml);
  ui->CheckBox70->setChecked(fc.ipodTransfer);
  ui->Edit54->setText(Q(fc.ipodDir));
  ui->CheckBox73->setChecked(fc.writeJpgPages);
  ui->Edit56->setText(Q(fc.jpgPagesDir));
  ui->Edit69->setText(Q(fc.pocketPcJpgDir));
  ui->CheckBox77->setChecked(fc.pocketJpg);
  ui->CheckBox88->setChecked(fc.writePdf);
  ui->Edit79->setText(Q(fc.pdfDir));
  ui->CheckBox90->setChecked(fc.pocketPdf);
  ui->CheckBox89->setChecked(fc.pdfTransfer);
  ui->Edit80->setText(Q(fc.pdfTransferDir));

  // jpgOption.
  const JpgOptions jo = JpgOptions::Read(a.jpgOption);
  ShowNumber(ui->Edit57, ui->UpDown15, jo.pageWidth, JpgOptions::kPageWidth);
  ShowNumber(ui->Edit58, ui->UpDown16, jo.pageHeight, JpgOptions::kPageHeight);
  ShowNumber(ui->Edit59, ui->UpDown14, jo.linesPerPage, JpgOptions::kLinesPerPage);
  // The font families are added only while the box is empty, so showing the values a second time
  // on the same dialog does not list every family twice.
  if (ui->ComboBox11->count() == 0) ui->ComboBox11->addItems(QFontDatabase::families());
  ui->ComboBox11->setCurrentText(Q(jo.fontName));
  ui->CheckBox75->setChecked(jo.bold);
  ui->CheckBox74->setChecked(jo.folderPerDocument);
  SetItemIndex(ui->RadioGroup14, jo.folderNaming);
  ui->Edit64->setText(Q(jo.folderPrefix));
  ShowNumber(ui->Edit65, ui->UpDown19, jo.folderDigits, JpgOptions::kFolderDigits);
  ShowNumber(ui->Edit66, ui->UpDown20, jo.folderStart, JpgOptions::kFolderStart);
  SetItemIndex(ui->RadioGroup13, jo.fileNaming);
  ui->Edit61->setText(Q(jo.filePrefix));
  ShowNumber(ui->Edit62, ui->UpDown18, jo.fileDigits, JpgOptions::kFileDigits);
  ShowNumber(ui->Edit67, ui->UpDown21, jo.fileStart, JpgOptions::kFileStart);
  ShowNumber(ui->Edit68, ui->UpDown22, jo.partDigits, JpgOptions::kPartDigits);
  ShowNumber(ui->Edit70, ui->UpDown23, jo.lineSpacing, JpgOptions::kLineSpacing);
  ShowNumber(ui->Edit71, ui->UpDown24, jo.lineEndAdjust, JpgOptions::kLineEndAdjust);

  // pdfOption.
  const PdfOptions po = PdfOptions::Read(a.pdfOption);
  ui->ComboBox12->setCurrentText(Q(po.pageWidth));
  ui->ComboBox13->setCurrentText(Q(po.pageHeight));
  ui->ComboBox14->setCurrentText(Q(po.fontSize));

  // The dependent-control rules run only after every value above is in place, because several of
  // them read more than one control. Their enabled states then match the loaded values.
  CheckBox39Click();
  CheckBox40Click();
  CheckBox62Click();
  CheckBox63Click();
  CheckBox64Click();
  CheckBox70Click();
  CheckBox73Click();
  CheckBox88Click();
  CheckBox89Click();
  RadioGroup13Click();
  CheckBox74Click();
  RadioGroup14Click();

  // MailOption and MyMailer.
  ui->Label21->setText(Q(a.Mailer + "( " + a.MailInstallDate + " )"));
  const MailOptions mo = MailOptions::Read(a.MailOption);
  ui->CheckBox16->setChecked(mo.keepDate);
  ui->CheckBox17->setChecked(mo.keepFrom);
  ui->CheckBox18->setChecked(mo.keepSubject);
  ShowFilter(mo.filter, ui->RadioButton1, ui->RadioButton2, ui->RadioButton9);
  ui->CheckBox19->setChecked(mo.unreadOnly);
  ShowNumber(ui->Edit15, ui->UpDown7, mo.hours, MailOptions::kHours);
  ui->CheckBox23->setChecked(mo.nameFromSubject);
  ui->CheckBox20->setChecked(mo.combineMails);
  ui->CheckBox22->setChecked(mo.quarnMailsApart);
  ui->CheckBox44->setChecked(mo.noDateInName);
  ui->CheckBox57->setChecked(mo.keepMailLog);
  ui->Edit40->setText(Q(mo.mailLogDir));
  // These rules run after all the mail values are set, for the same reason as the file-copy rules
  // above.
  CheckBox20Click();
  CheckBox57Click();
  RadioButton1Click();

  const MyMailerOptions mm = MyMailerOptions::Read(a.MyMailer);
  // A stored empty value leaves the box's current text in place instead of clearing it. Edit30 and
  // Edit23 use setText directly, so an empty value does clear them.
  auto ifSet = [](QLineEdit* e, const std::string& v) {
    if (!v.empty()) e->setText(Q(v));
  };
  ifSet(ui->Edit29, mm.name);
  if (mm.separator == MailSeparator::Opens) {
    ui->RadioButton7->setChecked(true);
  } else if (mm.separator == MailSeparator::Closes) {
    ui->RadioButton8->setChecked(true);
  } else {
    // Qt does not uncheck the checked button of an auto-exclusive set through setChecked(false).
    // Exclusivity is turned off for the two calls and then restored, so that "no separator" shows
    // as neither button checked.
    ui->RadioButton7->setAutoExclusive(false);
    ui->RadioButton8->setAutoExclusive(false);
    ui->RadioButton7->setChecked(false);
    ui->RadioButton8->setChecked(false);
    ui->RadioButton7->setAutoExclusive(true);
    ui->RadioButton8->setAutoExclusive(true);
  }
  ui->Edit30->setText(Q(mm.separatorLine));
  ifSet(ui->Edit31, mm.extension);
  ifSet(ui->Edit32, mm.dateHeader);
  ifSet(ui->Edit33, mm.fromHeader);
  ifSet(ui->Edit34, mm.subjectHeader);
  ui->Edit23->setText(Q(mm.bodySeparator));

  // The LogOption family.
  ui->Label23->setText(Q(a.NiftyTerm + "( " + a.ForumInstallDate + " )"));
  ui->Label73->setText(Q("( " + a.NifWebInstallDate + " )"));
  ui->Label51->setText(Q("( " + a.INCMInstallDate + " )"));
  ui->Label84->setText(Q("( " + a.folomyInstallDate + " )"));
  ui->Label104->setText(Q("( " + a.mixiInstallDate + " )"));
  ui->Label108->setText(Q("( " + a.BusinessSpaceInstallDate + " )"));
  ui->Label102->setText(Q("( " + a.rssInstallDate + " )"));
  // Each page is filled from its own option string through the member pointer. Controls a page
  // lacks are skipped, so their LogOptions values are never shown.
  for (const LogPage& p : LogPages(ui)) {
    if (p.source == LogSource::mixi) TestLogStr("mixiOption11", a.mixiOption);
    if (p.source == LogSource::BusinessSpace) TestLogStr("BusinessSpaceOption11", a.BusinessSpaceOption);
    if (p.source == LogSource::rss) TestLogStr("rssOption", a.rssOption);
    const LogOptions lo = LogOptions::Read(p.source, a.*p.field);
    ShowFilter(lo.filter, p.since, p.hours, p.all);
    ShowNumber(p.hoursEdit, p.hoursUpDown, lo.hours, LogOptions::kHours);
    if (p.order) SetItemIndex(p.order, lo.order);
    if (p.skipWhenNothingNew) p.skipWhenNothingNew->setChecked(lo.skipWhenNothingNew);
    if (p.ttyLog) p.ttyLog->setChecked(lo.ttyLog);
    if (p.ttyLogDir) p.ttyLogDir->setText(Q(lo.ttyLogDir));
    if (p.showTopPost) p.showTopPost->setChecked(lo.showTopPost);
    if (p.login) p.login->setChecked(lo.login);
    if (p.wait) ShowNumber(p.wait, p.waitUpDown, lo.waitSeconds, LogOptions::kWaitSeconds);
    if (p.split) p.split->setChecked(lo.splitPerTopic);
    // The NifWeb page's tty-log rule runs as soon as its CheckBox56 and Edit39 hold the loaded
    // values.
    if (p.source == LogSource::NifWeb) CheckBox56Click();
  }
  // RadioButton3 is the Forum page's since button; its rule runs once every log page has its
  // values.
  RadioButton3Click();

  // KidouOption.
  const KidouOptions ko = KidouOptions::Read(a.KidouOption);
  ui->CheckBox41->setChecked(ko.patrolAtStartup);
  // Showing the page also copies the startup-patrol flag into the app state, whether or not the
  // dialog is later stored.
  a.patrolAtStartup = ko.patrolAtStartup;
  // With the schedule off, both schedule boxes are shown unchecked whatever was stored, so the
  // next store writes them as false.
  if (ko.scheduleOn) {
    ui->RadioButton20->setChecked(true);
    ui->CheckBox54->setChecked(ko.dailyTime);
    ui->CheckBox55->setChecked(ko.titleTimes);
  } else {
    ui->RadioButton19->setChecked(true);
    ui->CheckBox54->setChecked(false);
    ui->CheckBox55->setChecked(false);
  }
  // An empty hour or minute leaves the combo box on its current text.
  if (!ko.hour.empty()) ui->ComboBox5->setCurrentText(Q(ko.hour));
  if (!ko.minute.empty()) ui->ComboBox6->setCurrentText(Q(ko.minute));
  ui->Label54->setText(Q(a.scheduleStatusText));
  RadioButton19Click();
}

// Three checks come first, in this order: the rule length parses as an integer, every folder box
// can be stored, and the length is within kMaxRuleLineUnits. Any failure returns false with no
// field changed. With both a bad folder and a rule that is too long, only the folder is reported.
bool TForm2::StoreCommonSettings() {
  AppState& a = App();
  // Checked before anything is stored, so that a bad value changes nothing.
  int ruleLength = 0;
  const std::string lengthText = S(ui->Edit10->text());
  if (!ParseIntText(lengthText, ruleLength)) {
    platform::MsgBox(NotAnIntegerMessage(lengthText), J("エラー"),
                     static_cast<int>(platform::MB_OK) | static_cast<int>(platform::MB_ICONERROR));
    return false;
  }
  // A folder whose name has a character without a CP932 form would be
  // stored as another folder.
  // A folder typed or pasted as a Mac names it is kept with its voiced kana
  // composed, as a chosen one is.
  ShowPathsAsKept(FolderBoxes(ui));
  std::vector<StorableBox> folders;
  for (QLineEdit* box : FolderBoxes(ui)) folders.push_back({box, "フォルダ"});
  // On failure the lambda brings up the page of PageControl1 that holds the offending box.
  if (!BoxesStorable(folders, [this](QWidget* box) { ShowPageOf(ui->PageControl1, box); })) return false;
  // A rule line that long would fill the memory when it is made.
  if (ruleLength > kMaxRuleLineUnits) {
    platform::MsgBox(J("ライン行の長さは") + std::to_string(kMaxRuleLineUnits) + J("までです。"), J("エラー"),
                     static_cast<int>(platform::MB_OK) | static_cast<int>(platform::MB_ICONERROR));
    return false;
  }

  // The three memos go through SingleLine, while the extension box goes through DeleteTabCrLf
  // instead.
  a.lineString2 = SingleLine(ui->Memo1->toPlainText());
  a.returnString1 = SingleLine(ui->Memo2->toPlainText());
  a.lineStrLength = ruleLength;
  a.deletedTopString = SingleLine(ui->Memo3->toPlainText());
  a.fileExtension = DeleteTabCrLf(S(ui->Edit14->text()));
  // The index is stored as text, so no checked button gives "-1".
  a.dragDrop = std::to_string(ItemIndex(ui->RadioGroup5));
  a.urlOption = std::to_string(ItemIndex(ui->RadioGroup6));
  a.lineStrLengthS = ui->CheckBox11->isChecked() ? 1 : 0;
  a.installFileName = ui->CheckBox38->isChecked() ? 1 : 0;

  // Every field is set from the controls, and Compose rebuilds the whole fileCopyDir string, so
  // the read and write sides must list the same fields.
  FileCopyOptions fc;
  fc.copyPdb = ui->CheckBox39->isChecked();
  fc.copyTxt = ui->CheckBox40->isChecked();
  fc.pdbDir = S(ui->Edit24->text());
  fc.txtDir = S(ui->Edit25->text());
  fc.writeHtml = ui->CheckBox62->isChecked();
  fc.htmlDir = S(ui->Edit42->text());
  fc.writeGifWrap = ui->CheckBox63->isChecked();
  fc.gifWrapDir = S(ui->Edit46->text());
  fc.writeJpegWrap = ui->CheckBox64->isChecked();
  fc.jpegWrapDir = S(ui->Edit47->text());
  fc.zipGifWrap = ui->CheckBox65->isChecked();
  fc.zipJpegWrap = ui->CheckBox66->isChecked();
  fc.pocketPcDir = S(ui->Edit48->text());
  fc.pocketPdb = ui->CheckBox67->isChecked();
  fc.pocketTxt = ui->CheckBox68->isChecked();
  fc.pocketHtml = ui->CheckBox69->isChecked();
  fc.ipodTransfer = ui->CheckBox70->isChecked();
  fc.ipodDir = S(ui->Edit54->text());
  fc.writeJpgPages = ui->CheckBox73->isChecked();
  fc.jpgPagesDir = S(ui->Edit56->text());
  fc.pocketPcJpgDir = S(ui->Edit69->text());
  fc.pocketJpg = ui->CheckBox77->isChecked();
  fc.writePdf = ui->CheckBox88->isChecked();
  fc.pdfDir = S(ui->Edit79->text());
  fc.pocketPdf = ui->CheckBox90->isChecked();
  fc.pdfTransfer = ui->CheckBox89->isChecked();
  fc.pdfTransferDir = S(ui->Edit80->text());
  a.fileCopyDir = fc.Compose();

  JpgOptions jo;
  // The JPEG numbers are stored as typed; only the two start values below are also parsed.
  jo.pageWidth = S(ui->Edit57->text());
  jo.pageHeight = S(ui->Edit58->text());
  jo.linesPerPage = S(ui->Edit59->text());
  jo.fontName = S(ui->ComboBox11->currentText());
  jo.bold = ui->CheckBox75->isChecked();
  jo.folderPerDocument = ui->CheckBox74->isChecked();
  jo.folderNaming = ItemIndex(ui->RadioGroup14);
  jo.folderPrefix = S(ui->Edit64->text());
  jo.folderDigits = S(ui->Edit65->text());
  jo.folderStart = S(ui->Edit66->text());
  jo.fileNaming = ItemIndex(ui->RadioGroup13);
  jo.filePrefix = S(ui->Edit61->text());
  jo.fileDigits = S(ui->Edit62->text());
  jo.fileStart = S(ui->Edit67->text());
  jo.partDigits = S(ui->Edit68->text());
  jo.lineSpacing = S(ui->Edit70->text());
  jo.lineEndAdjust = S(ui->Edit71->text());
  a.jpgOption = jo.Compose();
  // When a start text is not a number, the counter keeps its previous value: "12" sets 12, and an
  // unparsable text leaves the counter as it was.
  if (const auto n = NumberStringValue64(jo.folderStart)) a.jpgFolderRenban = *n;
  if (const auto n = NumberStringValue64(jo.fileStart)) a.jpgFileRenban = *n;

  PdfOptions po;
  po.pageWidth = S(ui->ComboBox12->currentText());
  po.pageHeight = S(ui->ComboBox13->currentText());
  po.fontSize = S(ui->ComboBox14->currentText());
  a.pdfOption = po.Compose();

  MailOptions mo;
  mo.keepDate = ui->CheckBox16->isChecked();
  mo.keepFrom = ui->CheckBox17->isChecked();
  mo.keepSubject = ui->CheckBox18->isChecked();
  mo.filter = FilterOf(ui->RadioButton1, ui->RadioButton2);
  mo.unreadOnly = ui->CheckBox19->isChecked();
  mo.hours = S(ui->Edit15->text());
  mo.nameFromSubject = ui->CheckBox23->isChecked();
  mo.combineMails = ui->CheckBox20->isChecked();
  mo.quarnMailsApart = ui->CheckBox22->isChecked();
  mo.noDateInName = ui->CheckBox44->isChecked();
  mo.keepMailLog = ui->CheckBox57->isChecked();
  mo.mailLogDir = S(ui->Edit40->text());
  a.MailOption = mo.Compose();

  MyMailerOptions mm;
  mm.name = S(ui->Edit29->text());
  // Neither button checked gives None, which matches how ShowCommonValues shows None.
  mm.separator = ui->RadioButton7->isChecked()   ? MailSeparator::Opens
                 : ui->RadioButton8->isChecked() ? MailSeparator::Closes
                                                 : MailSeparator::None;
  mm.separatorLine = S(ui->Edit30->text());
  mm.extension = S(ui->Edit31->text());
  mm.dateHeader = S(ui->Edit32->text());
  mm.fromHeader = S(ui->Edit33->text());
  mm.subjectHeader = S(ui->Edit34->text());
  mm.bodySeparator = S(ui->Edit23->text());
  a.MyMailer = mm.Compose();
  // The four header parts are also copied into their own fields besides the composed MyMailer
  // string.
  a.myMailerDateHeader = mm.dateHeader;
  a.myMailerFromHeader = mm.fromHeader;
  a.myMailerSubjectHeader = mm.subjectHeader;
  a.myMailerBodySeparator = mm.bodySeparator;

  // Each page gets a fresh LogOptions. Fields whose control the page lacks keep LogOptions'
  // defaults, for example the order of the rss page.
  for (const LogPage& p : LogPages(ui)) {
    LogOptions lo;
    lo.source = p.source;
    lo.filter = FilterOf(p.since, p.hours);
    lo.hours = S(p.hoursEdit->text());
    if (p.order) lo.order = ItemIndex(p.order);
    if (p.skipWhenNothingNew) lo.skipWhenNothingNew = p.skipWhenNothingNew->isChecked();
    if (p.ttyLog) lo.ttyLog = p.ttyLog->isChecked();
    if (p.ttyLogDir) lo.ttyLogDir = S(p.ttyLogDir->text());
    if (p.showTopPost) lo.showTopPost = p.showTopPost->isChecked();
    if (p.login) lo.login = p.login->isChecked();
    if (p.wait) lo.waitSeconds = S(p.wait->text());
    if (p.split) lo.splitPerTopic = p.split->isChecked();
    // Written back through the same member pointer that ShowCommonValues read.
    a.*p.field = lo.Compose();
  }

  KidouOptions ko;
  ko.patrolAtStartup = ui->CheckBox41->isChecked();
  ko.scheduleOn = ui->RadioButton20->isChecked();
  ko.dailyTime = ui->CheckBox54->isChecked();
  ko.titleTimes = ui->CheckBox55->isChecked();
  ko.hour = S(ui->ComboBox5->currentText());
  ko.minute = S(ui->ComboBox6->currentText());
  a.patrolAtStartup = ko.patrolAtStartup;
  a.KidouOption = ko.Compose();
  // The schedule timer is started only when the composed schedule mode is not "0" and a
  // startScheduleTimer hook is set. Nothing here stops a timer when the mode is "0".
  if (ko.ScheduleMode() != "0" && TitleDialogHooks().startScheduleTimer)
    TitleDialogHooks().startScheduleTimer();
  return true;
}
