#include "importers/CmnLog.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "boards/InstallDateRun.h"
#include "boards/MessageLog.h"
#include "boards/Messages.h"
#include "core/AppState.h"
#include "core/EventWait.h"
#include "core/Globals.h"
#include "core/Helpers.h"
#include "core/Status.h"
#include "core/ViewHooks.h"
#include "docbuild/FileCommands.h"
#include "docbuild/RunSettings.h"
#include "html/HtmlToText.h"
#include "importers/LogImport.h"
#include "platform/Codec.h"
#include "platform/DateTime.h"
#include "platform/Dialogs.h"
#include "titles/TemplateRegistration.h"
#include "platform/FileIo.h"
#include "platform/StringList.h"
#include "platform/DiskName.h"

namespace {

std::string BodyText(std::string_view body) {
  return HtmlToPlainText(body, 0, App().lineStrLength, "shift_jis");
}

// Common start of a reader: the CMN profile, the view emptied, the list cleared.
bool StartReader(const std::string& path, std::string& bytes) {
  AppState& a = App();
  a.useCmnLogProfile = true;
  if (!platform::FileExists(path)) return false;
  std::optional<std::string> read = platform::ReadWholeFile(path);
  if (!read) return false;
  bytes = std::move(*read);
  if (FileHooks().ClearView) FileHooks().ClearView();
  a.BBSLogList.Clear();
  return true;
}

void FinishReader() {
  if (debugMode) App().BBSLogList.SaveToFile(platform::JoinPath(workDir, "BBSLogList.txt"));
}

// Whether a line of the text ends in a lone CR or a lone LF.
bool HasLoneLineEnd(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return true;
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return true;
  }
  return false;
}

std::string LowerExtension(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return platform::SjisToLowerAscii(path.substr(dot));
}

// The mail-like records of .cdt and .cdb files.
struct MailRecordScan {
  std::string_view bytes;
  bool cdb = false;
  std::string number, subject, reference, author, date, answered = "0";

  void Reset() {
    number.clear();
    subject.clear();
    reference.clear();
    author.clear();
    date.clear();
    answered = "0";
  }

  // The value after a header name at `at`: the rest of its line. Returns the
  // position behind the value.
  std::size_t Value(std::size_t at, std::string& out) const {
    std::size_t end = at;
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
    out.assign(bytes.substr(at, end - at));
    return end;
  }

  bool At(std::size_t i, std::string_view key) const { return bytes.compare(i, key.size(), key) == 0; }

  void Run(std::size_t i) {
    static constexpr std::string_view kEnd = "\r\n.\r\n";
    platform::StringList& list = App().BBSLogList;
    // Room for the body lines and the key lines of about one record per 500 bytes.
    list.Lines().reserve(list.Count() + static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) +
                         bytes.size() / 500 * 8);
    while (i < bytes.size()) {
      const char c = bytes[i];
      if (c == '\r' && At(i, "\r\n\r\n")) {
        const std::size_t bodyBegin = i + 4;
        std::size_t end = bytes.find(cdb ? std::string_view("\r\n.\r\n\0", 6) : kEnd, i + 2);
        const std::size_t bodyEnd = end == std::string_view::npos ? bytes.size() : std::max(end, bodyBegin);
        if (!number.empty()) {
          AppendBbsRecord(list,
                          {{"No=", number}, {"PNo=", answered}, {"Title=", subject}, {"Ref=", reference},
                           {"Name=", author}, {"Date=", date}},
                          BodyText(bytes.substr(bodyBegin, bodyEnd - bodyBegin)));
        }
        Reset();
        if (end == std::string_view::npos) return;
        i = cdb ? end + 6 : end + 3;  // behind the NUL, or at the end line's second CR
        continue;
      }
      if (!cdb && c == '\r' && At(i, "\r\nDate: ")) i = Value(i + 8, date);
      else if (cdb && c == 'M' && At(i, "MESDate: ")) i = Value(i + 9, date);
      else if (c == 'F' && At(i, "From: ")) i = Value(i + 6, author);
      else if (c == 'S' && At(i, "Subject: ")) i = Value(i + 9, subject);
      else if (c == 'X' && At(i, "X-Number: ")) i = Value(i + 10, number);
      else if (c == 'X' && At(i, "X-Reply-Number: ")) i = Value(i + 16, answered);
      else ++i;
    }
  }
};

// The message step of one file, filtered by the date the run began with.
bool MessageStep(bool ok, const std::string& docName, int& logs) {
  AppState& a = App();
  const std::string since = BeginBoardSource(a.INCMInstallDate);
  return InstallNewMessages(ok, a.INCMOption, since, a.INCMInstallDate, logs, docName, 5, "CMNLog");
}

bool IsCmnLogExtension(const std::string& path) {
  const std::string ext = LowerExtension(path);
  return ext == ".cmt" || ext == ".cdb" || ext == ".cdt";
}

// Reads one file by its extension (letter case aside); a file not read gets
// its own document name as the board title.
bool ReadByExtension(const std::string& path, const std::string& docName, std::string* folderKey) {
  AppState& a = App();
  const std::string ext = LowerExtension(path);
  bool ok = false;
  if (ext == ".cmt" || ext == ".cdb") {
    ok = ext == ".cmt" ? ReadCmtLog(path) : ReadCdbLog(path, docName);
    if (folderKey) *folderKey = "INCMLogFolder";
  } else if (ext == ".cdt") {
    ok = ReadCdtExport(path, docName);
    if (folderKey) *folderKey = "INCMLogFolder1";
  }
  if (!ok) StartBbsLog(a.BBSLogList, docName);
  return ok;
}

void RunCmnCommand(const char* title, const char* filter, const std::string& folder) {
  platform::FileDialogRequest& dialog = LogOpenDialog();
  dialog.title = J(title);
  dialog.filter = J(filter);
  dialog.filterIndex = 1;
  dialog.initialDir = LogStartFolder(folder);
  ImportCmnLogs("", "");
}

}  // namespace

void ReadCmtText(std::string_view bytes) {
  AppState& a = App();
  platform::StringList text;
  text.SetText(bytes);
  const std::vector<std::string>& lines = text.Lines();
  std::string title;
  for (const std::string& line : lines)
    if (StartsWithText(line, "#T:")) {
      title = line.substr(3);
      break;
    }
  StartBbsLog(a.BBSLogList, title);
  std::vector<std::string> keyTexts;  // "No=", "PNo=", "Date=", then "Title=" and "Name=" as they come
  std::vector<BbsKey> keys;
  bool open = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (StartsWithText(line, "S:")) {
      const std::string fields = line.substr(2);
      const std::string no = FindAnsiStrItem(fields, ',', 1);
      if (no == "0") {  // skipped, body and all
        while (i < lines.size() && lines[i] != ".") ++i;
        keyTexts.clear();
        open = false;
        continue;
      }
      const std::string parent = FindAnsiStrItem(fields, ',', 2);
      keyTexts = {"No=" + no, parent == "*" ? "PNo=0" : "PNo=" + parent,
                  "Date=" + FindAnsiStrItem(fields, ',', 3) + " " + FindAnsiStrItem(fields, ',', 4)};
      open = true;
    } else if (StartsWithText(line, "T:")) {
      keyTexts.push_back("Title=" + line.substr(2));
    } else if (StartsWithText(line, "N:")) {
      keyTexts.push_back("Name=" + line.substr(2));
    } else if (StartsWithText(line, "M:")) {
      std::string body = line.substr(2);
      ++i;
      for (; i < lines.size() && lines[i] != "."; ++i) {
        body += "\r\n";
        body += lines[i];
      }
      if (open) {
        keys.clear();
        for (const std::string& k : keyTexts) {
          const std::size_t eq = k.find('=');
          keys.push_back({std::string_view(k).substr(0, eq + 1), std::string_view(k).substr(eq + 1)});
        }
        AppendBbsRecord(a.BBSLogList, keys, BodyText(body));
      }
      keyTexts.clear();
      open = false;
    }
  }
}

void ReadCdtBytes(std::string_view bytes, const std::string& title) {
  TestLogInt("fLen", static_cast<std::int32_t>(std::min<std::size_t>(bytes.size(), INT32_MAX)));
  static constexpr std::string_view kTitleKey = "X-BBS-Read-Title: ";
  MailRecordScan scan;
  scan.bytes = bytes;
  std::string boardTitle;
  const std::size_t at = bytes.find(kTitleKey);
  if (at != std::string_view::npos) scan.Value(at + kTitleKey.size(), boardTitle);
  StartBbsLog(App().BBSLogList, title.empty() ? boardTitle : title);
  // A "Date: " at the very start of the file counts as one after a line end.
  if (bytes.substr(0, 6) == "Date: ") {
    const std::size_t next = scan.Value(6, scan.date);
    scan.Run(next);
  } else {
    scan.Run(0);
  }
}

void ReadCdbBytes(std::string_view bytes, const std::string& title) {
  MailRecordScan scan;
  scan.bytes = bytes;
  scan.cdb = true;
  std::size_t start = std::min<std::size_t>(16, bytes.size());
  const std::size_t nul = bytes.find('\0', start);
  const std::size_t titleEnd = nul == std::string_view::npos ? bytes.size() : nul;
  const std::string boardTitle(bytes.substr(start, titleEnd - start));
  StartBbsLog(App().BBSLogList, title.empty() ? boardTitle : title);
  scan.Run(std::min(titleEnd + 1, bytes.size()));
}

bool ReadCmtLog(const std::string& path) {
  std::string bytes;
  if (!StartReader(path, bytes)) return false;
  ReadCmtText(PlainTextToShiftJis(bytes));
  FinishReader();
  return true;
}

bool ReadCdbLog(const std::string& path, const std::string& title) {
  std::string bytes;
  if (!StartReader(path, bytes)) return false;
  TestLogStr("ReadFileName", platform::Utf8ToSjis(path));
  TestLogStr("ExtractFileDir(ReadFileName)", platform::Utf8ToSjis(FolderOf(path)));
  ReadCdbBytes(bytes, title);
  FinishReader();
  return true;
}

bool ReadCdtExport(const std::string& path, const std::string& title) {
  std::string bytes;
  if (!StartReader(path, bytes)) return false;
  // An export is a text file: one saved again in UTF-8 or EUC-JP, or with LF
  // or CR line ends, reads as the .cmt log does. The records are found by
  // their CR LF line ends.
  bytes = PlainTextToShiftJis(bytes);
  if (HasLoneLineEnd(bytes)) bytes = platform::StringList::WithCrLfLines(std::move(bytes));
  ReadCdtBytes(bytes, title);
  FinishReader();
  return true;
}

bool ImportCmnLogs(const std::string& path, const std::string& title) {
  AppState& a = App();
  LogImportScope scope;
  InstallDateRun dates;
  a.useNiftyLogProfile = false;
  int logs = 0;
  bool result = false;
  if (path.empty()) {
    const std::vector<std::string> files = ChooseLogFiles();
    const LongWorkHold hold;
    // Logs of one board make documents of one name: with the date stamp,
    // the next one waits for another second, or it would replace the one
    // before.
    std::optional<TDateTime> lastFile;
    for (const std::string& file : files) {
      if (lastFile && Run().swAddDate) WaitPastOneSecond(*lastFile);
      const std::string docName = NameBeforeFirstDot(ShowReadingFile(file));
      std::string folderKey;
      const bool ok = ReadByExtension(file, docName, &folderKey);
      if (folderKey == "INCMLogFolder") a.INCMLogFolder = KeptLogFolder(FolderOf(file), a.INCMLogFolder);
      if (folderKey == "INCMLogFolder1") a.INCMLogFolder1 = KeptLogFolder(FolderOf(file), a.INCMLogFolder1);
      // A chosen log that cannot be read (removed since, no permission, a
      // folder) is named in a message and makes nothing: its document of
      // "no new messages" would replace the board's document of that name.
      if (!ok && IsCmnLogExtension(file)) {
        platform::MsgBox(platform::DiskPathToSjis(file) + J("が読めません"), "", platform::MB_OK);
        result = false;
        continue;
      }
      result = MessageStep(ok, docName, logs);
      lastFile = platform::Now();
    }
  } else {
    if (!platform::FileExists(path)) return false;
    const LongWorkHold hold;
    const bool ok = ReadByExtension(path, title, nullptr);
    // A log that is there but cannot be read (no permission, a read error,
    // gone since) is not a log without new messages: the file patrol names it
    // as it names a forum log it cannot read, and makes no document.
    if (!ok && IsCmnLogExtension(path))
      throw platform::AppError(platform::DiskPathToSjis(path) + J("を読み込めません。"));
    result = MessageStep(ok, title, logs);
  }
  if (result) scope.ShowSummary(a.lastUserNameL + J("へｲﾝｽﾄｰﾙ終了(ﾛｸﾞ数=") + std::to_string(logs) + ")");
  return result;
}

void INCMI1Click() {
  RunCmnCommand("CMN(Web巡回)ﾛｸﾞ　速攻ｲﾝｽﾄｰﾙ(複数選択可能)",
                "CMNﾛｸﾞ(*.cdb)|*.cdb|CMNﾛｸﾞ(*.cmt)|*.cmt|すべてのﾌｧｲﾙ(*.*)|*.*", App().INCMLogFolder);
}

void N30Click() {
  RunCmnCommand("CMN(Web巡回)ｴｸｽﾎﾟｰﾄﾌｧｲﾙ 速攻ｲﾝｽﾄｰﾙ(複数選択可能)", "CMNｴｸｽﾎﾟｰﾄﾌｧｲﾙ(*.cdt)|*.cdt|すべてのﾌｧｲﾙ(*.*)|*.*",
                App().INCMLogFolder1);
}
