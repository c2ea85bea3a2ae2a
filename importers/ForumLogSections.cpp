#include "importers/ForumLogSections.h"

#include <charconv>

#include "boards/InstallDateRun.h"
#include "boards/MessageLog.h"
#include "boards/Messages.h"
#include "core/AppState.h"
#include "core/Globals.h"
#include "core/Helpers.h"
#include "core/LogDates.h"
#include "core/Status.h"
#include "core/ViewHooks.h"
#include "importers/LogImport.h"
#include "platform/Codec.h"
#include "titles/TemplateRegistration.h"
#include "platform/FileIo.h"

namespace {

// A number column as the class test let it pass (digits, one leading sign),
// written without leading zeros.
std::string IntegerText(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  while (s.size() > 1 && s[0] == '0') s.remove_prefix(1);
  if (s.empty() || s == "0") return "0";
  return (negative ? "-" : "") + std::string(s);
}

std::string Columns(std::string_view line, std::size_t start, std::size_t length) {
  if (start < 1 || start > line.size()) return {};
  return std::string(line.substr(start - 1, length));
}

bool IsMessageHeader(std::string_view line) {
  const int kind = ClassifyNiftyLogLine(line);
  return kind == 1 || kind == 2;
}

bool StartsWithAny(std::string_view line, const std::vector<std::string>& keys) {
  for (const std::string& k : keys)
    if (StartsWithText(line, k)) return true;
  return false;
}

}  // namespace

bool BuildBbsLogList(const std::vector<std::string>& lines) {
  AppState& a = App();
  a.useNiftyLogProfile = true;
  BeginBoardSource(a.ForumInstallDate);
  TestLogStr("MainForm->ForumInstallDate", a.ForumInstallDate);
  TestLogStr("MainForm->ForumOption", a.ForumOption);
  platform::StringList& list = a.BBSLogList;
  StartBbsLog(list, lines.empty() ? std::string() : lines[0]);
  int records = 0;
  std::size_t i = 1;
  while (i < lines.size() && !IsMessageHeader(lines[i])) ++i;
  while (i < lines.size()) {
    const std::string& header = lines[i];
    const int kind = ClassifyNiftyLogLine(header);
    const std::size_t digits = kind == 1 ? 5 : 3;
    // The date line follows the header; a header cut off before it (the last
    // line, or the next header straight after it) has none, and the next
    // header stays a message of its own.
    const bool dated = i + 1 < lines.size() && !IsMessageHeader(lines[i + 1]);
    const std::string dateLine = dated ? lines[i + 1] : std::string();
    const std::string reference = Columns(dateLine, 24, digits);
    const std::string number = IntegerText(Columns(header, 1, digits));
    const std::string name = SjisColumns(header, 13, 26);
    const std::string subject = SjisColumns(header, 40, 200);
    const std::string date = Columns(dateLine, 8, 14);
    const std::string pno = IsNumberString(reference) ? IntegerText(reference) : "0";
    i += dated ? 2 : 1;
    const std::size_t bodyBegin = i;
    while (i < lines.size() && !IsMessageHeader(lines[i])) ++i;
    AppendBbsRecord(list,
                    {{"No=", number}, {"PNo=", pno}, {"Title=", subject}, {"Ref=", ""}, {"Name=", name},
                     {"Date=", date}},
                    std::span<const std::string>(lines).subspan(bodyBegin, i - bodyBegin));
    ++records;
    if (debugMode) {
      const std::optional<TDateTime> d = ParseNiftyMessageDate(dateLine);
      TestLogStr("tMesDateTime", platform::FormatDateTime("yyyy/mm/dd hh:nn:ss", d.value_or(0)));
      TestLogStr("tNewestForumDateTime", platform::FormatDateTime("yyyy/mm/dd hh:nn:ss", a.tNewestForumDateTime));
    }
  }
  if (records == 0) list.Add(".");
  if (debugMode) list.SaveToFile(platform::JoinPath(workDir, "BBSLogList.txt"));
  return records > 0;
}

bool BuildBbsLogList(std::string_view text) {
  platform::StringList lines;
  lines.SetText(text);
  return BuildBbsLogList(lines.Lines());
}

void CleanForumSection(std::vector<std::string>& lines) {
  static const std::vector<std::string> kSkipToPrompt = {
      J("＞LIB"), J("＞DO "), J("＞GO "), "GO ", J("＞MES"), "FORUM>LIB", "MAIL>GO ", "FORUM>GO ", "EFORUM>GO "};
  static const std::vector<std::string> kDropLine = {J("＞MREad ROOM:"), J("＞MRE "), J("＞SEND "), J("＞SET ")};
  const std::string& prompt = J("＞");
  const std::string& newMail = J("＞GO NEWMAIL");

  // Leading lines that are no heading, header or command go, and "＞GO NEWMAIL".
  std::size_t first = 0;
  while (first < lines.size() &&
         (ClassifyNiftyLogLine(lines[first]) == 0 || StartsWithText(lines[first], newMail)))
    ++first;

  // Mark and compact: kept lines move down in one pass.
  std::string lastHeading;
  std::size_t out = 0;
  const std::size_t n = lines.size();
  std::size_t i = first;
  while (i < n) {
    std::string& line = lines[i];
    if (ClassifyNiftyLogLine(line) == 5) {
      App().importTitle = SjisColumns(line, 3, 100);
      const std::string head = line.substr(0, 20);
      if (head == lastHeading) {
        ++i;
        continue;
      }
      lastHeading = head;
    } else if (StartsWithAny(line, kSkipToPrompt)) {
      // The command and its listing go, up to the next prompt line; the list's
      // last line stays. A message header also ends it: a body line that
      // begins like a command ("GO FPC" naming a forum) must not take the
      // messages after it along.
      std::size_t j = i;
      while (j + 1 < n && (j == i || !(StartsWithText(lines[j], prompt) || IsMessageHeader(lines[j])))) ++j;
      if (j != i) {
        i = j;
        continue;
      }
      // The command is the last line: it stays.
    } else if (StartsWithAny(line, kDropLine)) {
      ++i;
      continue;
    }
    if (out != i) lines[out] = std::move(line);
    ++out;
    ++i;
  }
  lines.resize(out);
}

void ImportForumSection(const std::vector<std::string>& log, std::size_t begin, std::size_t end, int k, int n,
                        const std::string& boardTitle, const std::string& logPath, int& forumLogs) {
  AppState& a = App();
  SetBusyCursor(true);
  ShowStatus(J("フォーラムログ処理中(") + std::to_string(k) + "/" + std::to_string(n) + J(")････"));
  end = std::min(end, log.size());
  std::vector<std::string> lines(log.begin() + std::min(begin, end), log.begin() + end);
  CleanForumSection(lines);
  lines.insert(lines.begin(), boardTitle.empty() ? NameBeforeFirstDot(FileNameSjis(logPath)) : boardTitle);
  a.editStrList.Lines() = lines;
  if (debugMode) a.editStrList.SaveToFile(platform::JoinPath(workDir, "editStrList.txt"));

  const bool ok = BuildBbsLogList(lines);
  InstallNewMessages(ok, a.ForumOption, RunInstallDate(a.ForumInstallDate), a.ForumInstallDate, forumLogs, boardTitle,
                     2, "ForumLog");
}
