#include "docbuild/InstallPipeline.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

#include "core/AppState.h"
#include "core/EventWait.h"
#include "core/Helpers.h"
#include "core/Globals.h"
#include "core/LogDates.h"
#include "core/Status.h"
#include "core/ViewHooks.h"
#include "docbuild/FileCommands.h"
#include "docbuild/Hotsync.h"
#include "docbuild/IndexSteps.h"
#include "docbuild/InstallSettings.h"
#include "docbuild/PalmDoc.h"
#include "docbuild/RunSettings.h"
#include "docbuild/TextFormatter.h"
#include "docbuild/InstallDialog.h"
#include "platform/Codec.h"
#include "platform/DateTime.h"
#include "platform/Dialogs.h"
#include "platform/DiskName.h"
#include "platform/FileIo.h"
#include "platform/Heap.h"
#include "platform/PalmDesktop.h"
#include "platform/Regex.h"
#include "platform/Sjis.h"

namespace {

InstallDialogRunner& Runner() {
  static InstallDialogRunner runner;
  return runner;
}

void ShowDialogModal(InstallDialogModel& model) {
  TForm1 form(model);
  form.ShowModalAtMainWindow();
}

std::string Item(const std::string& option, int n) { return FindAnsiStrItem(option, '\t', n); }

int failedBuilds = 0;
std::string& LastFailure() {
  static std::string text;
  return text;
}

// A failed build in a message box. An automatic run, which no box may stop,
// shows it in the status line and writes it to the error log (where: its
// third line) instead, and goes on.
void ReportFailure(const std::string& text, const std::string& detail, const std::string& where,
                   const std::string& caption) {
  ++failedBuilds;
  LastFailure() = text;
  if (App().automaticRun) {
    ShowStatus(text);
    WriteErrLog(text, detail, where);
    return;
  }
  platform::MsgBox(detail.empty() ? text : text + "\n" + detail, caption, platform::MB_OK);
}

// The copy rule of the document store: the item's folder when the flag is on
// and the folder exists, else TEMP under the work folder when that exists.
std::string CopyPath(int flagItem, int dirItem, const std::string& fileName) {
  if (Item(App().fileCopyDir, flagItem) != "1") return {};
  const std::string dir = FileCopyFolder(dirItem);
  if (!dir.empty() && platform::DirectoryExists(dir)) return platform::JoinPath(dir, fileName);
  const std::string temp = platform::JoinPath(workDir, "TEMP");
  if (platform::DirectoryExists(temp)) return platform::JoinPath(temp, fileName);
  return {};
}

// The outputs run only when their option is on and their own folder exists.
bool OutputOn(int flagItem, int dirItem) {
  const std::string dir = FileCopyFolder(dirItem);
  return Item(App().fileCopyDir, flagItem) == "1" && !dir.empty() && platform::DirectoryExists(dir);
}

std::int64_t FileSize(const std::string& path) {
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  return ec ? 0 : static_cast<std::int64_t>(size);
}

bool SameFolder(const std::string& a, const std::string& b) {
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec);
}

struct StorePaths {
  std::string txtPath, copyPdbPath, copyTxtPath, htmlPath, gifPath, jpegPath, jpgPagesDir, copyPdfPath, pdbPath;
};

void Trace(const char* label, const std::string& value) { TestLogStr(label, value); }

// Why a .pdb was not made, told as the program's other file messages tell a
// failed write: the file and the system's reason. A failure the writer gives
// no cause for keeps the writer's own text.
std::string PdbFailureDetail(const PalmDocFault& fault, const std::string& writerMessage, const std::string& txtPath,
                             const std::string& pdbPath, std::size_t textBytes) {
  std::string detail;
  switch (fault.kind) {
    case PalmDocFault::kTextUnreadable:
      detail = platform::DiskPathToSjis(txtPath) + J("を読み込めません。");
      break;
    case PalmDocFault::kFileUnwritable:
      detail = platform::DiskPathToSjis(pdbPath) + J("に書き込めません。");
      break;
    case PalmDocFault::kTextTooLarge:
      return J("テキストが大きすぎて1つの文書にできません。(") + std::to_string(textBytes) + "Bytes)";
    case PalmDocFault::kNone:
      return writerMessage;
  }
  if (fault.error != 0) detail += platform::SystemErrorText(fault.error) + J("。");
  return detail;
}

// Copies a document file into a copy folder; a copy that fails is reported.
bool CopyToFolder(const std::string& path, const std::string& folder) {
  errno = 0;
  if (CopyFileToFolder(path, folder)) return true;
  const int err = errno;
  ReportOutputFailure(platform::JoinPath(folder, std::filesystem::path(path).filename().string()), ErrnoReason(err));
  return false;
}

// copyTxtWritten: the text copy of step 17 was written (or none was asked).
void Outputs(const StorePaths& p, int addedRow, bool copyTxtWritten) {
  AppState& a = App();
  OutputWriters& w = ::Outputs();
  if (OutputOn(1, 3) && !p.pdbPath.empty() && platform::IsRegularFile(p.pdbPath)) {
    // The .pdb of a copy-folder build lies there already: never copy a file onto itself.
    const std::string folder = FileCopyFolder(3);
    if (!SameFolder(std::filesystem::path(p.pdbPath).parent_path().string(), folder))
      CopyToFolder(p.pdbPath, folder);
  }
  if (OutputOn(2, 4) && !p.txtPath.empty()) {
    // The copy that the storing step wrote into this folder holds the stored
    // text already, byte for byte: it is not written a second time (on a
    // nearly full disk the second write could fail with the copy whole). One
    // that step could not write is tried again here.
    const std::string folder = FileCopyFolder(4);
    const bool copied =
        (copyTxtWritten && !p.copyTxtPath.empty() &&
         p.copyTxtPath == platform::JoinPath(folder, std::filesystem::path(p.txtPath).filename().string())) ||
        CopyToFolder(p.txtPath, folder);
    // The row shows a text copy only when there is one.
    if (copied && addedRow >= 0) SetDocListRowSubImage(addedRow, 2);
  } else if (!copyTxtWritten && !p.copyTxtPath.empty()) {
    ReportOutputFailure(p.copyTxtPath, "");
  }
  if (OutputOn(5, 6) && !p.txtPath.empty() && w.WriteHtmlDocument)
    w.WriteHtmlDocument(p.txtPath, p.htmlPath, a.currentTitle);
  if (OutputOn(7, 8) && !p.txtPath.empty() && w.WrapFileInImage) w.WrapFileInImage(p.txtPath, p.gifPath, 1);
  if (OutputOn(9, 10) && !p.txtPath.empty() && w.WrapFileInImage) w.WrapFileInImage(p.txtPath, p.jpegPath, 2);
  if (OutputOn(19, 20) && !p.txtPath.empty() && w.MakeJpgPages) w.MakeJpgPages(p.txtPath, p.jpgPagesDir, a.jpgOption);
  if (OutputOn(23, 24) && !p.txtPath.empty() && w.ExportPdf) {
    Trace("copyPdfPath", platform::Utf8ToSjis(p.copyPdfPath));
    Trace("txtPath", platform::Utf8ToSjis(p.txtPath));
    w.ExportPdf(p.txtPath, p.copyPdfPath, a.pdfOption);
  }
}

// Runs the install dialog as the mode asks. False when a numeric field held
// no number (the message has been shown; the build is cancelled).
bool RunDialog(int mode) {
  AppState& a = App();
  RunSettings& run = Run();
  InstallDialogModel dlg;
  auto check = [&](int n, bool on) {
    if (dlg.s.checked[n] == on) return;
    dlg.s.checked[n] = on;
    dlg.CheckBoxClick(n);
  };
  try {
    switch (mode) {
      case 1:
        dlg.PrepareInstallDialog();
        if (Runner()) Runner()(dlg);
        else ShowDialogModal(dlg);
        break;
      case 3:
        dlg.PrepareInstallDialog();
        dlg.ShowSwitchesInDialog();
        if (Item(a.MailOption, 9) == "1") {
          if (!a.noInstallTitle) check(13, true);
          if (Item(a.MailOption, 10) != "1") check(14, false);
        }
        dlg.Button1Click();
        break;
      case 4:
        dlg.LoadTitleIntoRunSettings(run.patrolTitleIdx);
        dlg.ShowSwitchesInDialog();
        check(8, false);
        check(10, false);
        dlg.Button1Click();
        run.swCutOut = false;
        run.swDelete = false;
        break;
      case 6:
        dlg.PrepareInstallDialog();
        dlg.ClearSwitchBoxes();
        if (Item(a.MailOption, 11) != "1") check(7, true);
        dlg.Button1Click();
        run.dateStampPos = 1;
        a.currentTitle = J("受信メール");
        run.nextDocTitle.clear();
        a.noInstallTitle = false;
        run.installOnly = 1;
        break;
      case 7:
        dlg.LoadTitleIntoRunSettings(run.patrolTitleIdx);
        dlg.ShowSwitchesInDialog();
        dlg.Button1Click();
        if (run.patrolTitleIdx >= 0 && static_cast<std::size_t>(run.patrolTitleIdx) < a.SeikeiList.Count())
          a.currentTitle = Item(a.SeikeiList[run.patrolTitleIdx] + "\n", 1);
        break;
      default:  // 0, 2, 5
        dlg.PrepareInstallDialog();
        dlg.Button1Click();
        if (mode == 2 || mode == 5) a.currentTitle = a.importTitle;
        break;
    }
  } catch (const platform::AppError& e) {
    run.formatOnly = run.installOnly = 1;
    // The title set for this build goes with it, or the next build (of
    // another text, another title) would be named after it.
    run.nextDocTitle.clear();
    run.nextDocFileTitle.clear();
    ReportFailure(e.what(), "", platform::FormatDateTime("yyyy/mm/dd hh:nn:ss", platform::Now()), "");
    return false;
  }
  return true;
}

// Whether the formatting steps of this build (Format) at most take out
// whole characters, line ends and whole lines: no character of the text
// changes, and none is added but a blank. Blanks at line ends, the blanks a
// line begins with and the marks of a long rule line go as whole characters
// (a rule line loses whole pairs of its marks from where their run begins,
// and what follows is read as before); joined lines lose their CR LF, and
// no line of a text in its editor form ends in half a character.
bool FormattingOnlyDrops() {
  const RunSettings& run = Run();
  if (run.swCutOut || run.swDelete) return false;
  if (run.installOnly) return true;
  return !(run.swIndex && run.indexKind == 1) && !run.swMarkToBlank;
}

// Whether the trim of blanks at line ends (without marks) is the first step
// of Format that changes the text, and whether the collapse of empty lines
// comes straight after it: both can then be done as the text is put in
// editStrList (SetTrimmedLines).
bool TrimComesFirst() {
  const RunSettings& run = Run();
  return !run.swCutOut && !(run.swIndex && run.indexKind == 1 && !run.installOnly) && !run.swDelete &&
         !run.swBlankAtLineEnd && !run.swMarkToBlank;
}

bool CollapseComesNext() {
  const RunSettings& run = Run();
  return !run.installOnly && !run.swShortenRows && !run.swMarkToBlank && !run.swLeadBlanks && !run.swJoinLines;
}

// The formatting steps on editStrList, in their fixed order. trimmed: the
// trim of line ends is done already; collapsed: the collapse of empty lines too.
void Format(TDateTime treeDate, bool trimmed, bool collapsed) {
  const RunSettings& run = Run();
  const bool formatting = !run.installOnly;
  if (run.swCutOut) {
    ShowStatus(J("切り出し処理中・・・・"));
    CutOutRange();
  }
  if (run.swIndex && run.indexKind == 1 && formatting) NiftyCommentTree(treeDate);
  if (run.swDelete) {
    ShowStatus(J("削除処理中・・・・"));
    DeleteRanges(run.deleteStart, run.deleteEnd);
  }
  ShowStatus(J("行末空白削除処理中・・・・"));
  if (!trimmed) TrimLineEnds(run.swBlankAtLineEnd);
  if (!formatting) return;
  if (run.swShortenRows) {
    ShowStatus(J("文字列ライン行処理中2・・・・"));
    ShortenLineRows();
  }
  if (run.swMarkToBlank) {
    ShowStatus(J("行頭特定文字処理・・・・"));
    ReplaceLeadingMarkChar();
  }
  if (run.swLeadBlanks) {
    ShowStatus(J("行頭空白処理中・・・・"));
    RemoveLeadingBlanks(run.swBreakAtLeadBlank);
  }
  ShowStatus(J("改行削除処理中・・・・"));
  if (run.swJoinLines) JoinBrokenLines(run.swBreakAtLeadBlank);
  else if (!collapsed) CollapseEmptyLines();
  if (run.swRemoveEmptyLines) {
    ShowStatus(J("すべての空行削除処理中・・・・"));
    RemoveEmptyLines();
  }
}

void Index(int mode) {
  AppState& a = App();
  const RunSettings& run = Run();
  const bool formatting = !run.installOnly;
  if (run.hasLinkPageSections && mode == 4) BuildMarkerIndex(a.currentTitle);
  else if (run.swIndex && run.indexKind == 1 && formatting) BuildForumLogIndex();
  else if (run.swIndex && run.indexKind == 0 && formatting) BuildKeywordIndex(a.currentTitle);
  else if (mode == 6) BuildMarkerIndex(J("受信メール"));
}

// A mail of this build goes into the combined received-mail document.
bool CombinesMail(int mode) {
  const AppState& a = App();
  return mode == 3 && Item(a.MailOption, 9) == "1" && !(Run().swIndex && Item(a.MailOption, 10) == "1") &&
         !a.noInstallTitle;
}

// The file-name form of the document made at t from currentTitle, with the
// date stamp when the switch is on; shown is the name as the header and the
// messages give it.
std::string DocumentNameAt(TDateTime t, std::string& shown) {
  const AppState& a = App();
  const RunSettings& run = Run();
  shown = a.currentTitle;
  if (!run.swAddDate) return DocumentFileName(shown);
  const std::string stamp = platform::FormatDateTime(run.dateStampFormat, t);
  shown = run.dateStampPos == 2 ? stamp + a.currentTitle : a.currentTitle + stamp;
  return run.dateStampPos == 2 ? DocumentFileName(shown) : StampedDocumentFileName(a.currentTitle, stamp);
}

// Writes the document as a list of its lines would: its line ends are CR LF
// already, so only an unended last line gains one. A work copy (the folders
// are emptied at exit) is written straight, without the flush to disk that a
// stored document gets.
bool SaveEditorText(const std::string& path, bool workCopy = false) {
  const std::string& text = EditorText();
  const bool ended = text.empty() || text.back() == '\n';
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  auto write = [&](std::string_view data) {
    return workCopy ? platform::WriteFileReplacing(path, data) : platform::WriteDocumentAtomic(path, data);
  };
  return ended ? write(text) : write(text + "\r\n");
}

// The stored text a build replaces, kept until the build has made its
// document: the reserved .pdb of that name stays when its new one cannot be
// written, and its row must go on showing the text that .pdb was made from.
// The old text is held by a second name (a temporary file beside it) while
// the new one is written; where no such name can be made the build goes on
// without it.
using PreviousStoredText = platform::KeptFile;

}  // namespace

int FailedInstallCount() { return failedBuilds; }
void CountFailedInstall() { ++failedBuilds; }
const std::string& LastInstallFailure() { return LastFailure(); }

void SetInstallDialogRunner(InstallDialogRunner runner) { Runner() = std::move(runner); }

OutputWriters& Outputs() {
  static OutputWriters writers;
  return writers;
}

int InstallDocument(int installMode) {
  AppState& a = App();
  RunSettings& run = Run();
  a.installMode = installMode;
  const int mode = installMode;
  TestLogInt("installMode", mode);
  TestLogStr("FindAnsiStrItem(MailOption, '\\t', 11)", Item(a.MailOption, 11));

  // The formatter's values of the settings, for this build.
  run.lineString2 = a.lineString2;
  run.deletedTopString = a.deletedTopString;
  run.returnString1 = a.returnString1;
  run.lineStrLength = a.lineStrLength;
  run.lineStrLengthS = a.lineStrLengthS;

  // 1. The dialog, by mode.
  a.useNiftyLogProfile = mode == 2;
  const TDateTime treeDate = mode == 2 ? StoredDateToDateTime(a.ForumInstallDate) : 0;
  StorePaths paths;
  int addedRow = -1;
  int result = 0;
  bool copyTxtWritten = true;
  auto finish = [&] {
    Outputs(paths, addedRow, copyTxtWritten);
    SetBusyCursor(false);
    TestLogStr("InstallDocument end", "");
    a.useNiftyLogProfile = false;
    a.useCmnLogProfile = false;
    // "ｲﾝｽﾄｰﾙのみ" lets this one build convert a title marked not to be
    // installed: however the build ended, the next one respects the mark.
    a.respectNoInstall = true;
    return result;
  };
  if (mode == 6) {
    if (a.combinedMailList.Empty()) return finish();
    SetEditorText(a.combinedMailList.Text());
    a.editStrList = a.combinedMailList;
  }
  if (!RunDialog(mode)) return finish();

  // 2. Cancelled.
  if (run.formatOnly == 1 && run.installOnly == 1) return finish();

  // 3. Header time. The date stamp of the name is taken from the same reading,
  // so that a document made at midnight does not carry one day in its header
  // and the next in its name.
  SetBusyCursor(true);
  TDateTime madeAt = platform::Now();

  // 4. Title.
  if (!run.nextDocTitle.empty()) {
    a.currentTitle = run.nextDocTitle;
    run.nextDocTitle.clear();
  }
  if (!run.nextDocFileTitle.empty()) {
    a.currentTitle = run.nextDocFileTitle;
    run.nextDocFileTitle.clear();
  }
  if (mode == 4) a.currentTitle = run.patrolTitleName;
  if (mode == 0 || mode == 1 || mode == 3 || mode == 6) {
    if (run.titleLine >= 1 && run.titleColumn >= 1) {
      const platform::StringList lines = EditorHeadLines(static_cast<std::size_t>(run.titleLine));
      if (static_cast<std::size_t>(run.titleLine) <= lines.Count()) {
        const std::string& line = lines[run.titleLine - 1];
        a.currentTitle = TitleFromColumn(line, run.titleColumn);
      }
    } else if (run.titleByRegex) {
      const std::string& text = EditorText();
      const platform::RegexMatch m = platform::FindRegex(a.currentTitle, text);
      if (m) a.currentTitle = SubStr(text, static_cast<int>(m.start), static_cast<int>(m.length));
    }
  }

  // The title heads the document on one line: a line break taken with it (a
  // pattern whose ".*" reaches the CR of its line) is left out, or the header
  // and every index entry would shift.
  std::erase_if(a.currentTitle, [](char c) { return c == '\r' || c == '\n'; });

  // 5-6. Document name. A date position outside 1 and 2 puts the date after the title.
  if (run.swAddDate) TestLogStr("InstallCheck7==true", "");
  std::string installFileName1;
  std::string F = DocumentNameAt(madeAt, installFileName1);
  // A document of this name made within the second (two quick installs in a
  // row, a quick install beside an import) would get the same stamp and be
  // written over: the build waits until the stamp has moved on. A mail for
  // the combined document has no files of its own, and a stamp that the
  // second does not move (one without seconds) gains nothing by the wait.
  // A close asked for during the wait is carried out once the build has ended.
  std::optional<LongWorkHold> hold;
  if (run.swAddDate && !CombinesMail(mode)) {
    std::map<std::string, TDateTime>& recent = run.recentStampedNames;
    // One reading of the clock for them all: a mail import makes hundreds
    // of documents a second, and each reading asks for the local time.
    const TDateTime now = platform::Now();
    std::erase_if(recent, [now](const auto& made) { return (now - made.second) * 86400.0 >= 1.0; });
    if (const auto last = recent.find(F); last != recent.end()) {
      std::string later;
      if (DocumentNameAt(last->second + 1.01 / 86400.0, later) != F) {
        hold.emplace();
        WaitPastOneSecond(last->second);
        madeAt = platform::Now();
        F = DocumentNameAt(madeAt, installFileName1);
      }
    }
    recent[F] = madeAt;
  }
  const std::string headerTime = platform::FormatDateTime("yyyy/mm/dd hh:nn ", madeAt);
  // A name that could only name a folder gives "NoTitle": the header says so too.
  if (F == "NoTitle") installFileName1 = F;
  TestLogStr("deleteFileNameString(installFileName1)", F);
  const std::string txtName = platform::DiskFileName(F, ".txt");

  // 7. The unformatted copy.
  if (mode != 4) SaveEditorText(platform::JoinPath(platform::JoinPath(workDir, "02F"), txtName), true);

  // 8-12. Format. The editor's text with a line end added: an empty text or
  // one ending in a line end gains an empty last line.
  // Where the trim of line ends comes first, it is done as the text is copied
  // (and the collapse of empty lines with it, where that comes next).
  const bool trimmed = TrimComesFirst();
  const bool collapsed = trimmed && CollapseComesNext();
  {
    const std::string& text = EditorText();
    // The text's lines and the copies of the build come to about six times its bytes.
    platform::PrepareHeap(6 * text.size());
    if (trimmed) SetTrimmedLines(text, collapsed);
  }
  if (!trimmed) {
    const std::string& text = EditorText();
    // Room for the empty last line from the start: no second copy to add it.
    std::string copy;
    copy.reserve(text.size() + 4);
    copy = text;
    // The editor's text has CR LF line ends alone (its form makes every line
    // end one): only a last line without one gains it, and the text is not
    // looked through for others.
    if (!copy.empty() && copy.back() != '\n') copy += "\r\n";
    a.editStrList.AdoptCrLfText(std::move(copy));
    if (text.empty() || text.back() == '\r' || text.back() == '\n') a.editStrList.Add("");
  }
  // The text is known to hold no half-width kana when the editor's form of
  // it met none and the formatting only takes out characters, line ends and
  // lines: the kana step need not look through it.
  const bool kanaFree = EditorTextWithoutHalfKana() && FormattingOnlyDrops();
  // In the same way the formatted text may be known to be its own editor
  // form (see below): the text it is made from is, and no blank is added.
  const bool ownForm = EditorTextIsOwnForm() && FormattingOnlyDrops() && !run.swBlankAtLineEnd;
  Format(treeDate, trimmed, collapsed);
  std::vector<std::string> head;
  if (!run.swNoHeader) head = {installFileName1, headerTime + "by Folivant", a.ruleLineText};
  // A patrol document with link sections, held as its text, gets its head
  // lines with the index block: the text is written out once with both,
  // not moved first to make room for the head. Where a step between would
  // read the head with the text (kana in the text, special characters), the
  // head goes in first as for every other build.
  const bool markerIndex = run.hasLinkPageSections && mode == 4;
  bool headWithIndex = markerIndex && !head.empty() && !run.swZenToHan && !run.swTabToSpaces &&
                       MarkerIndexTakesHead(head, a.currentTitle);
  if (headWithIndex && !run.installOnly) {
    ShowStatus(J("カナ変換中・・・・"));
    // The head's lines are converted one by one, as the lines of the text
    // would be.
    headWithIndex = kanaFree || !HasHalfWidthKana(*a.editStrList.HeldText());
    if (headWithIndex)
      for (std::string& line : head)
        if (HasHalfWidthKana(line)) line = ToZenkakuKana(line);
  }
  bool formedAlready = false;  // the formatted text is its own editor form
  if (!headWithIndex) {
    const bool headKana = std::any_of(head.begin(), head.end(), [](const std::string& line) {
      return HasHalfWidthKana(line);
    });
    // A text in its editor form stays so with head lines in theirs when
    // nothing after them changes it: no kana to convert, in the text or the
    // head, no special characters, no index.
    formedAlready = ownForm && !markerIndex && mode != 6 && !(run.swIndex && !run.installOnly) &&
                    (run.installOnly || (kanaFree && !headKana && !run.swZenToHan && !run.swTabToSpaces)) &&
                    std::all_of(head.begin(), head.end(), [](const std::string& line) { return IsOwnEditorForm(line); });
    if (!head.empty()) a.editStrList.Insert(0, std::move(head));
    if (!run.installOnly) {
      ShowStatus(J("カナ変換中・・・・"));
      // A text held whole is split only when it has such kana.
      const std::string* held = a.editStrList.HeldText();
      if (!held || (kanaFree ? headKana : HasHalfWidthKana(*held))) {
        formedAlready = false;
        for (std::string& line : a.editStrList)
          if (HasHalfWidthKana(line)) line = ToZenkakuKana(line);
      }
      ConvertSpecialChars();
    }
    Index(mode);
  } else {
    // The text itself is unchanged by the kana step here: the lines the index
    // puts in or changes are all that can differ from its editor form.
    formedAlready = BuildMarkerIndexWithHead(a.currentTitle, head, ownForm ? IsOwnEditorForm : nullptr) && ownForm;
  }

  // 13-14. Back into the editor; what it held comes back if no document is
  // made (nothing between the dialog and here sets it). A patrol's build
  // reads its document from the editor from here on (the patrol sets
  // editStrList again before it reads it): the text is handed over, not
  // copied.
  // A text known to be its own editor form is not looked through for it again.
  std::string formatted = mode == 4 ? a.editStrList.ReleaseText() : a.editStrList.Text();
  std::string textBefore = formedAlready ? ExchangeEditorTextInOwnForm(std::move(formatted))
                                         : ExchangeEditorText(std::move(formatted));
  ShowStatus(J("ファイル処理中") + "(" + a.currentTitle + ")" + J("・・・・"));

  // 15. A mail for the combined document.
  if (CombinesMail(mode)) {
    // A rule length below zero (typed so in the settings) gives no rule.
    a.combinedMailList.Add(std::string(static_cast<std::size_t>(std::max(0, 2 * LineUnitLength("=="))), '='));
    a.combinedMailList.Add("");
    a.combinedMailList.Add(J("■Qu■") + a.currentTitle);
    for (const std::string& line : a.editStrList) a.combinedMailList.Add(line);
    result = 1;
    return finish();
  }

  // 16. Where the files go.
  StorePaths p;
  const std::string pdbName = platform::DiskFileName(F, ".pdb");
  p.txtPath = platform::JoinPath(CurrentUserTextFolder(), txtName);
  p.copyPdbPath = CopyPath(1, 3, pdbName);
  p.copyTxtPath = CopyPath(2, 4, txtName);
  p.htmlPath = CopyPath(5, 6, platform::DiskFileName(F, ".html"));
  p.gifPath = CopyPath(7, 8, platform::DiskFileName(F, ".gif"));
  p.jpegPath = CopyPath(9, 10, platform::DiskFileName(F, ".jpeg"));
  if (OutputOn(19, 20)) p.jpgPagesDir = FileCopyFolder(20);
  p.copyPdfPath = CopyPath(23, 24, platform::DiskFileName(F, ".pdf"));
  if (a.NotForPalm == "0") {
    // Empty when the session found no Palm Desktop at start-up.
    a.installDir = CurrentUserInstallFolder();
    if (!a.installDir.empty()) p.pdbPath = platform::JoinPath(a.installDir, pdbName);
  } else if (a.NotForPalm == "2" || Item(a.fileCopyDir, 1) == "1") {
    // Without Palm Desktop a .pdb is written only into the .pdb copy folder.
    p.pdbPath = p.copyPdbPath;
  }
  TestLogStr("copyTxtPath", platform::Utf8ToSjis(p.copyTxtPath));
  paths = p;

  // 17. Store the formatted text. A text that cannot be stored (a full or
  // read-only disk) makes no document: the editor gets back what it held and
  // no row is listed, as for a .pdb that cannot be made.
  // The stored text goes first: its copy is written only for a document that
  // is made, or the copy of the one made before under the name would take
  // the text of a build that failed. A text copy that cannot be written is
  // reported with the outputs.
  // The texts of the document made before under this name, for a build that
  // makes none.
  std::optional<PreviousStoredText> previousText, previousCopy;
  if (!p.txtPath.empty()) previousText.emplace(p.txtPath);
  // The text copy was written where there was none: a build that makes no
  // document takes it away again, or a list read from the copies would show
  // the document.
  bool copyMadeNew = false;
  // Nothing was made: the texts of the document made before come back, and
  // the outputs stage makes nothing (the copies, the HTML page and the JPEG
  // pages of that document stay as they were).
  auto restoreTexts = [&] {
    if (previousText) previousText->Restore();
    if (previousCopy) previousCopy->Restore();
    if (copyMadeNew) ::unlink(p.copyTxtPath.c_str());
    paths = StorePaths{};
  };
  // The .pdb of a build that makes one is built from the text as it is
  // stored while the stored text goes to the disk (steps 18 to 21 then find
  // it made; no other step reads or changes the text meanwhile).
  const std::string pdbDocName = CutShiftJisString(F, 31);
  const bool pdbCopyOn = Item(a.fileCopyDir, 1) == "1";
  const bool listOnly = !pdbCopyOn && ((a.noInstallTitle && a.respectNoInstall) || a.NotForPalm == "1");
  const bool makesPdb = run.formatOnly != 1 && !listOnly && !(a.NotForPalm == "0" && a.installDir.empty()) &&
                        !p.pdbPath.empty();
  std::optional<std::string> pdbImage;
  // The .pdb goes on its way to the disk while the stored text's way is
  // waited for, where its folder is there already: pdbBegun holds what its
  // first step gave (and pdbMessage why it failed).
  PalmDocImageWrite pdbWrite;
  std::optional<int> pdbBegun;
  std::string pdbMessage;
  PalmDocFault pdbFault;
  std::size_t storedBytes = 0;
  bool textStored = true;
  if (!p.txtPath.empty()) {
    const std::string& text = EditorText();
    const bool ended = text.empty() || text.back() == '\n';
    const std::string unended = ended ? std::string() : text + "\r\n";
    const std::string_view stored = ended ? std::string_view(text) : std::string_view(unended);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(p.txtPath).parent_path(), ec);
    platform::DocumentWrite write;
    textStored = write.Begin(p.txtPath, stored);
    storedBytes = stored.size();
    if (textStored && makesPdb && PalmDocHolds(stored.size())) {
      pdbImage = BuildPalmDocImage(stored, pdbDocName, false, false);
      if (platform::DirectoryExists(std::filesystem::path(p.pdbPath).parent_path().string())) {
        pdbBegun = pdbWrite.Begin(std::move(*pdbImage), stored.size(), p.pdbPath, pdbMessage, &pdbFault);
        pdbImage.reset();
      }
    }
    textStored = textStored && write.Finish();
    // The list shows the document next: the editor holds what the file does.
    if (textStored && ended) NoteEditorTextStored(platform::FileIdentity(p.txtPath));
  }
  if (!textStored) {
    const std::string failed = installFileName1 + J(".txtを保存できませんでした。");
    ShowStatus(failed);
    ReportFailure(failed, platform::DiskPathToSjis(p.txtPath) + J("に書き込めません。"),
                  platform::DiskPathToSjis(p.txtPath), J("エラー"));
    SetEditorText(std::move(textBefore));
    paths = StorePaths{};
    return finish();
  }
  if (!p.copyTxtPath.empty()) {
    std::error_code ec;
    const bool copyWasThere = std::filesystem::exists(std::filesystem::symlink_status(p.copyTxtPath, ec));
    previousCopy.emplace(p.copyTxtPath);
    copyTxtWritten = SaveEditorText(p.copyTxtPath);
    copyMadeNew = copyTxtWritten && !copyWasThere;
  }
  if (mode == 3 && Item(a.MailOption, 12) == "1") a.mailLogList.Add(EditorText());

  // 18. Format only.
  if (run.formatOnly == 1) {
    ShowStatus(J("整形を終了しました。"));
    return finish();
  }

  // 19. List only.
  if (listOnly) {
    addedRow = AddDocListRow(F, -1);
    a.docNameList.Add(F);
    a.respectNoInstall = true;
    return finish();
  }

  a.respectNoInstall = true;

  // 21. Convert.
  if (a.NotForPalm == "0" && a.installDir.empty()) {
    // The Palm mode was chosen in a session that started without it (it
    // takes effect at the next start, which reads Palm Desktop and its
    // users): there is no user and no Install folder to reserve the document
    // in, so nothing is made, rather than a .pdb said to be installed that no
    // HotSync will ever see.
    const std::string failed = installFileName1 + J(".pdbを作成できませんでした。");
    ShowStatus(failed);
    ReportFailure(failed, J("設定の変更はFolivantを終了させて再起動後有効となります。"), platform::DiskPathToSjis(pdbName),
                  J("エラー"));
    restoreTexts();
    SetEditorText(std::move(textBefore));
    return finish();
  }
  ShowStatus(J("コンバート処理中・・・・"));
  if (!p.pdbPath.empty()) {
    if (a.NotForPalm == "0" && !platform::DirectoryExists(a.installDir)) ::mkdir(a.installDir.c_str(), 0755);
    const char* argv[] = {"txt2pdb", p.txtPath.c_str(), p.pdbPath.c_str(), pdbDocName.c_str()};
    std::string message;
    PalmDocFault fault;
    int converted = 0;
    if (pdbBegun) {
      converted = *pdbBegun == 0 ? pdbWrite.Finish(message, &fault) : *pdbBegun;
      if (*pdbBegun != 0) message = pdbMessage, fault = pdbFault;
    } else {
      converted = pdbImage ? WritePalmDocImage(std::move(*pdbImage), storedBytes, p.pdbPath, message, &fault)
                           : ConvertTextToPalmDoc(4, argv, message, {}, &fault);
    }
    if (converted != 0) {
      const std::string failed = installFileName1 + J(".pdbを作成できませんでした。");
      ShowStatus(failed);
      ReportFailure(failed, PdbFailureDetail(fault, message, p.txtPath, p.pdbPath, storedBytes),
                    platform::DiskPathToSjis(p.pdbPath), J("エラー"));
      // Nothing was made: the editor gets back what it held, no row is
      // listed, and the stored text is that of the document made before.
      restoreTexts();
      SetEditorText(std::move(textBefore));
      return finish();
    }
    if (a.NotForPalm == "0") platform::SetHotSyncInstallFlag(a.currentUserId);
  }

  // 20. The list row, once the document exists.
  const int image = a.NotForPalm == "0" ? 0 : a.NotForPalm == "2" ? (pdbCopyOn ? 1 : 0) : -1;
  addedRow = AddDocListRow(F, image);
  a.docNameList.Add(F);

  // 22-23. Report. No .pdb when its copy folder is missing: say so.
  if (p.pdbPath.empty()) {
    ShowStatus(installFileName1 + J(".pdbを作成できませんでした。") + J("(ｺﾋﾟｰ先ﾌｫﾙﾀﾞがありません)"));
    return finish();
  }
  if (a.NotForPalm == "0") {
    ShowStatus(installFileName1 + ".pdb" + J("を") + a.lastUserNameL + J("へｲﾝｽﾄｰﾙしました。(") +
               std::to_string(FileSize(p.pdbPath)) + "Bytes)");
  } else {
    // The folder that holds it: TEMP when the copy folder is missing (TEMP
    // is emptied at the next start), never the missing folder.
    const std::string folder = platform::DirectoryExists(FileCopyFolder(3))
                                   ? Item(a.fileCopyDir, 3)
                                   : platform::DiskPathToSjis(std::filesystem::path(p.copyPdbPath).parent_path().string());
    ShowStatus(installFileName1 + ".pdb" + J("を") + folder + J("へｺﾋﾟｰしました。(") +
               std::to_string(FileSize(p.copyPdbPath)) + "Bytes)");
  }
  result = 1;
  return finish();
}

std::string ErrnoReason(int err) { return platform::SystemErrorText(err); }

void ReportOutputFailure(const std::string& path, const std::string& reason) {
  const std::string name = platform::FileNameToSjis(std::filesystem::path(path).filename().string());
  const std::string failed = name + J("を作成できませんでした。");
  ShowStatus(failed);
  // Named as its folder is kept: a folder a Mac named with its voiced kana
  // composed.
  WriteErrLog(failed, reason, platform::DiskPathToSjis(path));
}

std::string DocumentFileName(const std::string& documentName) {
  std::string f = deleteFileNameString(documentName);
  if (f.empty() || f == "." || f == "..") f = "NoTitle";
  return f;
}

std::string StampedDocumentFileName(const std::string& title, const std::string& stamp) {
  const std::string titleForm = deleteFileNameString(title);
  const std::string stampForm = deleteFileNameString(stamp);
  if (titleForm.size() + stampForm.size() <= kFileNameBytesMax || stampForm.empty() ||
      stampForm.size() >= kFileNameBytesMax)
    return DocumentFileName(title + stamp);
  const std::string_view head = platform::SjisHead(titleForm, kFileNameBytesMax - stampForm.size());
  return DocumentFileName(std::string(head) + stampForm);
}
