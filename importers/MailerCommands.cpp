#include "importers/MailerCommands.h"

#include <QAction>
#include <QMenu>
#include <chrono>
#include <filesystem>

#include "core/AppState.h"
#include "core/EventWait.h"
#include "core/Globals.h"
#include "core/Helpers.h"
#include "core/MainForm.h"
#include "core/Status.h"
#include "core/ViewHooks.h"
#include "docbuild/DocumentList.h"
#include "docbuild/FileCommands.h"
#include "docbuild/InstallPipeline.h"
#include "html/HtmlToText.h"
#include "importers/DroppedFiles.h"
#include "importers/MailImport.h"
#include "importers/MailParser.h"
#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "platform/DiskName.h"
#include "platform/FileIo.h"

namespace {

std::string Item(const std::string& option, int n) { return FindAnsiStrItem(option, '\t', n); }

std::string AllFiles() { return J("|すべてのﾌｧｲﾙ(*.*)|*.*"); }

// The folder a key names, as an on-disk path; the work folder when it names
// no existing folder (a path of another system, a removed folder).
std::string StartFolder(const std::string& key) {
  // A folder kept with its voiced kana composed or in Shift_JIS bytes is
  // found again as named on disk.
  const std::string path = platform::SjisPathToDisk(key);
  return !path.empty() && platform::IsRealFolder(path) ? path : workDir;
}

void RemoveFile(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

// The status of the search: every text is set, the bar repainted at most every 100 ms.
class ThrottledStatus {
 public:
  void Show(const std::string& text) {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    ShowStatus(text);
  }

 private:
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace

std::vector<MailerCommand> MailerCommandTable() {
  const AppState& a = App();
  using S = SettingsFields;
  const std::string oe = "Outlook Express5";
  const std::string my = Item(a.MyMailer, 1), ext = Item(a.MyMailer, 5), sep = Item(a.MyMailer, 4);
  return {
      {"OutlookExpress51Click", "OutlookExpress51", "Return-Path:", "", kMailOutlookDbx, &S::OE5MailFolder,
       &S::OE5MailDate, oe, oe + J(" ﾒｰﾙ|*.dbx") + AllFiles()},
      {"OutlookExpress5eml1Click", "OutlookExpress5eml1", "", "", kMailPlain, &S::InternetMailFolder5,
       &S::InternetMailDate5, oe, oe + J(" ﾒｰﾙ(*.eml)|*.eml") + AllFiles()},
      {"NetscapeS1Click", "NetscapeS1", "From - ", "", kMailPlain, &S::InternetMailFolder1, &S::InternetMailDate1,
       "Netscape", J("Netscape ﾒｰﾙ|*.*") + AllFiles()},
      {"BeckyB1Click", "BeckyB1", "", ".", kMailPlain, &S::InternetMailFolder2, &S::InternetMailDate2, "Becky!",
       J("Becky! ﾒｰﾙ(*.mbx)|*.mbx") + AllFiles()},
      {"EudraProU1Click", "EudraProU1", "From ???@???", "", kMailPlain, &S::InternetMailFolder3,
       &S::InternetMailDate3, "EudoraPro", J("EudoraPro ﾒｰﾙ(*.mbx)|*.mbx") + AllFiles()},
      {"DatulaD1Click", "DatulaD1", "", ".", kMailDatula, &S::InternetMailFolder4, &S::InternetMailDate4, "Datula",
       J("Datula ﾒｰﾙ(*.mbx)|*.mbx") + AllFiles()},
      {"M8Click", "M8", Item(a.MyMailer, 2) == "1" ? sep : "", Item(a.MyMailer, 3) == "1" ? sep : "",
       kMailMyMailer, &S::InternetMailFolder10, &S::InternetMailDate10, my,
       my + J(" ﾒｰﾙ(*.") + ext + ")|*." + ext + AllFiles()},
      {"NotesT1Click", "NotesT1", "", ".", kMailNotes, &S::NotesMailFolder, &S::NotesMailDate, "Notes",
       J("Notes ﾒｰﾙ(*.txt)|*.txt") + AllFiles()},
  };
}

bool RunMailerCommand(const MailerCommand& c) {
  AppState& a = App();
  if (a.patrolBusy) return false;
  mailStartMarker = c.startMarker;
  mailEndMarker = c.endMarker;
  platform::FileDialogRequest& dialog = MailOpenDialog();
  dialog.title = c.mailer + J(" ﾒｰﾙ　速攻ｲﾝｽﾄｰﾙ(複数選択可能)");
  dialog.filter = c.filter;
  dialog.filterIndex = 1;
  dialog.initialDir = StartFolder(a.*c.folderKey);
  a.MailInstallDate = a.*c.dateKey;
  // The mails already made at that date, as the last import of this mailer
  // left them.
  const MailsTakenAtSince taken(c.action, a.MailInstallDate);
  // With "複数ﾒｰﾙを１ﾌｧｲﾙ" the mails gather in one list, which becomes one
  // document once the import ends, as those of a reception do. The
  // since-date moves only with that document.
  a.combinedMailList.Clear();
  const int rowsBefore = DocList().RowCount();
  if (!ImportMailFiles(c.mailerKind)) return false;
  bool combinedMade = true;
  if (!a.combinedMailList.Empty()) {
    // The import's summary stays in the status bar once the document is made.
    const std::string summary = StatusText();
    const int failedBefore = FailedInstallCount();
    InstallDocument(6);
    combinedMade = FailedInstallCount() == failedBefore;
    if (combinedMade) ShowStatus(summary);
  }
  a.combinedMailList.Clear();
  // The HTML list page takes in the pages of the documents just made.
  RefreshDocListIcons();
  // The view shows the newest mail's document: its row is the one chosen.
  // The import's summary stays in the status bar.
  const std::string summary = StatusText();
  SelectNewLastRow(rowsBefore);
  ShowStatus(summary);
  if (combinedMade) {
    a.*c.dateKey = a.MailInstallDate;
    taken.Keep();
  }
  // A folder whose name has no CP932 form is not stored. Its names are read
  // as file names are (a name a Mac took apart is kept with its voiced kana
  // composed), so that the next import starts there.
  std::size_t unmapped = 0;
  const std::string folder = platform::DiskPathToSjis(lastMailFolder, &unmapped);
  if (unmapped == 0 && !folder.empty()) a.*c.folderKey = folder;
  a.Mailer = c.mailer;
  return true;
}

namespace {
void RunByHandler(const char* handler) {
  for (const MailerCommand& c : MailerCommandTable())
    if (std::string_view(c.handler) == handler) {
      RunMailerCommand(c);
      return;
    }
}

// A text file in Shift_JIS, whatever Japanese code it was saved in (editors
// here save UTF-8); empty when it cannot be read.
std::string ReadTextInShiftJis(const std::string& path) {
  return PlainTextToShiftJis(platform::ReadWholeFile(path).value_or(std::string()));
}
}  // namespace

void OutlookExpress51Click() { RunByHandler("OutlookExpress51Click"); }
void OutlookExpress5eml1Click() { RunByHandler("OutlookExpress5eml1Click"); }
void NetscapeS1Click() { RunByHandler("NetscapeS1Click"); }
void BeckyB1Click() { RunByHandler("BeckyB1Click"); }
void EudraProU1Click() { RunByHandler("EudraProU1Click"); }
void DatulaD1Click() { RunByHandler("DatulaD1Click"); }
void NotesT1Click() { RunByHandler("NotesT1Click"); }

void M8Click() {
  AppState& a = App();
  a.myMailerDateHeader = Item(a.MyMailer, 6);
  a.myMailerFromHeader = Item(a.MyMailer, 7);
  a.myMailerSubjectHeader = Item(a.MyMailer, 8);
  a.myMailerBodySeparator = Item(a.MyMailer, 9);
  RunByHandler("M8Click");
}

bool SearchDbxForUrls(const std::string& path) {
  App().editStrList.Clear();
  platform::StringList lines;
  if (FileHooks().ClearView) FileHooks().ClearView();
  bool loaded = false;
  try {
    loaded = LoadMailbox(kMailSearchDbx, lines, path);
  } catch (const platform::AppError& e) {
    // Its work copy could not be written (a full disk): that file is named.
    platform::MsgBox(e.what(), "", platform::MB_OK);
    return false;
  }
  if (!loaded) {
    platform::MsgBox(platform::DiskPathToSjis(path) + J("が読めません"), "", platform::MB_OK);
    return false;
  }
  ParseMailFile(kMailSearchDbx, lines);
  return true;
}

void Find1Click() {
  AppState& a = App();
  if (a.patrolBusy) return;
  const LongWorkHold hold;
  const std::string accessPath = platform::JoinPath(workDir, "accessList.txt");
  const std::string keywordPath = platform::JoinPath(workDir, "keyword.txt");
  if (!platform::FileExists(accessPath) || !platform::FileExists(keywordPath)) return;
  platform::StringList access, keywords;
  access.LoadFromFile(accessPath);
  // The paths are names on disk: a mark of UTF-8 before the first one is no part of it.
  if (access.Count() > 0 && access[0].compare(0, 3, "\xEF\xBB\xBF") == 0) access[0].erase(0, 3);
  // The words are compared with Shift_JIS text: a list saved in another
  // Japanese code (UTF-8, as editors here save it) is read in Shift_JIS.
  keywords.SetText(ReadTextInShiftJis(keywordPath));
  mailStartMarker = "Return-Path:";
  mailEndMarker.clear();
  // The found lines take the place of the document shown, and of its index:
  // the index entries would jump within the found lines.
  if (FileHooks().ClearView) FileHooks().ClearView();
  else SetEditorText("");
  struct Restore {
    ~Restore() { SetBusyCursor(false); }
  } restore;
  SetBusyCursor(true);
  const std::string findUrl = platform::JoinPath(workDir, "FindUrl.txt");
  const std::string rule(37, '=');
  ThrottledStatus status;
  std::string result;
  for (const std::string& path : access) {
    const std::string shown = platform::DiskPathToSjis(path);
    ShowStatus(J("ﾌｧｲﾙ読み込み中・・・ ") + shown);
    platform::StringList fileLines;
    const std::string ext = LowerCaseExtension(path);
    if (ext == ".dbx") {
      // A path never shows another file's mails.
      RemoveFile(findUrl);
      SearchDbxForUrls(path);
      if (!platform::IsRegularFile(findUrl)) continue;
      fileLines.LoadFromFile(findUrl);
      if (!debugMode) RemoveFile(findUrl);
    } else if (ext == ".htm" || ext == ".html") {
      if (!platform::FileExists(path)) continue;
      // A file whose cleaned text is empty gives its heading only. It is
      // read in the charset the file declares, as an opened file is.
      std::string charset;
      std::string text = CleanedHtmlFile(path, charset);
      text = ConvertToShiftJis(text, charset);
      fileLines.SetText(HtmlToPlainText(text, 0, 80, charset));
    } else if (ext == ".txt") {
      if (!platform::FileExists(path)) continue;
      // In Shift_JIS, as the mails and pages beside it and the words sought.
      fileLines.SetText(ReadTextInShiftJis(path));
    }
    result.append(rule).append("\r\n").append(shown).append("\r\n").append(rule).append("\r\n");
    for (const std::string& line : fileLines)
      for (const std::string& word : keywords) {
        status.Show(J("検索中・・・　") + word);
        if (PosOf(word, line) > 0) result.append(line).append("\r\n");
      }
  }
  SetEditorText(std::move(result));
  if (FileHooks().ColourLinks) FileHooks().ColourLinks();
  platform::StringList saved;
  saved.SetText(EditorText());
  if (!saved.SaveToFile(platform::JoinPath(workDir, "maildataList.txt")))
    ShowStatus(J("maildataList.txtに書き込めません。"));
}

void ConnectMailerCommands(TMainForm& form) {
  auto connect = [&form](const char* name, void (*handler)()) {
    if (QAction* item = form.Item(name))
      QObject::connect(item, &QAction::triggered, &form, [handler] { platform::RunGuarded(handler); });
  };
  connect("OutlookExpress51", &OutlookExpress51Click);
  connect("OutlookExpress5eml1", &OutlookExpress5eml1Click);
  connect("NetscapeS1", &NetscapeS1Click);
  connect("BeckyB1", &BeckyB1Click);
  connect("EudraProU1", &EudraProU1Click);
  connect("DatulaD1", &DatulaD1Click);
  connect("M8", &M8Click);
  connect("NotesT1", &NotesT1Click);
  connect("Find1", &Find1Click);
  if (QAction* menu = form.Item("M1")) menu->setStatusTip(QStringLiteral("|ﾒｰﾙﾌｧｲﾙを開きます。"));
  if (QAction* m8 = form.Item("M8")) m8->setStatusTip(QStringLiteral("|ﾕｰｻﾞｰがｶｽﾀﾏｲｽﾞしたﾒｰﾙｿﾌﾄのﾌｧｲﾙを開きます。"));
}
