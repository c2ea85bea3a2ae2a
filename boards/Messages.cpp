#include "boards/Messages.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "boards/PageText.h"
#include "core/AppState.h"
#include "core/Helpers.h"
#include "core/Status.h"
#include "core/Globals.h"
#include "core/ViewHooks.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "platform/Sjis.h"

// Milliseconds rounded, then whole seconds cut, as the stored text shows them.
std::int64_t WholeSeconds(TDateTime t) {
  if (!std::isfinite(t)) return t > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  const double ms = std::round(t * 86400000.0);
  if (ms <= -9.0e18) return std::numeric_limits<std::int64_t>::min();
  if (ms >= 9.0e18) return std::numeric_limits<std::int64_t>::max();
  const auto m = static_cast<std::int64_t>(ms);
  return m >= 0 ? m / 1000 : -((-m + 999) / 1000);
}

bool MayRaiseInstallDate(TDateTime date, TDateTime now) { return WholeSeconds(date) <= WholeSeconds(now + 2.0); }

std::int32_t LogOptionHours(std::string_view item) {
  if (!IsNumberString(item)) return 0;
  bool negative = false;
  std::int64_t v = 0;
  for (char c : item) {
    if (c == '-') negative = true;
    if (c >= '0' && c <= '9' && v < std::numeric_limits<std::int32_t>::max()) v = v * 10 + (c - '0');
  }
  if (v > std::numeric_limits<std::int32_t>::max()) v = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(negative ? -v : v);
}

bool IsNewMessage(LogOption option, NewestMesDate newest, MessageDate date, MessageNo number) {
  AppState& a = App();
  const TDateTime installDate = ParseDateText(newest.text);
  const TDateTime mesDate = ParseDateText(date.text);
  const TDateTime now = platform::Now();
  const bool topPost = number.text == "0";
  bool isNew;
  if (FindAnsiStrItem(option.text, '\t', 1) == "1") {
    TestLogStr(J("最新インストール以降"), std::string(newest.text));
    isNew = topPost || WholeSeconds(mesDate) >= WholeSeconds(installDate);
  } else if (FindAnsiStrItem(option.text, '\t', 2) == "1") {
    const TDateTime limit = now - HoursToDays(LogOptionHours(FindAnsiStrItem(option.text, '\t', 3)));
    if (debugMode) {
      TestLogStr(J("時間指定"), FindAnsiStrItem(option.text, '\t', 3));
      TestLogStr("tPresentDateTime", platform::FormatDateTime("yyyy/mm/dd hh:nn:ss", now));
      TestLogStr("tMesDateTime", platform::FormatDateTime("yyyy/mm/dd hh:nn:ss", mesDate));
      TestLogStr("t", platform::FormatDateTime("yyyy/mm/dd hh:nn:ss", limit));
    }
    isNew = topPost || WholeSeconds(mesDate) >= WholeSeconds(limit);
  } else {
    TestLogStr(J("すべて"), std::string(date.text));
    isNew = !date.text.empty();
  }
  if (mesDate != 0 && WholeSeconds(mesDate) > WholeSeconds(a.tNewestForumDateTime) && MayRaiseInstallDate(mesDate, now))
    a.tNewestForumDateTime = mesDate;
  return isNew;
}

// ---- the record list ----

namespace {

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

void AppendKeys(platform::StringList& list, const std::vector<BbsKey>& keys) {
  for (const BbsKey& k : keys) list.Add(std::string(k.prefix) + boards_page::OneLine(k.value));
  list.Add("");
}

void AppendBodyLine(platform::StringList& list, std::string_view line) {
  list.Add(StartsWith(line, ".") ? "." + std::string(line) : std::string(line));
}

}  // namespace

void StartBbsLog(platform::StringList& list, std::string_view title) {
  list.Clear();
  list.Add(std::string(kBbsTitlePrefix) + boards_page::OneLine(title));
}

void AppendBbsRecord(platform::StringList& list, const std::vector<BbsKey>& keys,
                     std::span<const std::string> bodyLines) {
  AppendKeys(list, keys);
  for (const std::string& line : bodyLines) {
    // A line that holds a line break goes in as the lines it holds.
    if (line.find_first_of("\r\n") != std::string::npos)
      platform::ForEachLine(line, [&list](std::string_view part) { AppendBodyLine(list, part); });
    else
      AppendBodyLine(list, line);
  }
  list.Add(".");
}

void AppendBbsRecord(platform::StringList& list, const std::vector<BbsKey>& keys, std::string_view bodyText) {
  AppendKeys(list, keys);
  platform::ForEachLine(bodyText, [&list](std::string_view line) { AppendBodyLine(list, line); });
  list.Add(".");
}

BbsLog ReadBbsLog(const platform::StringList& list) {
  BbsLog log;
  log.headerEnd = ForEachBbsRecord(list, [&log](const BbsRecord& r) { log.records.push_back(r); });
  return log;
}

std::string_view BbsKeyValue(const platform::StringList& list, const BbsRecord& record, std::string_view prefix) {
  for (std::size_t i = record.keyBegin; i < record.keyEnd; ++i) {
    const std::string& line = list[i];
    if (StartsWith(line, prefix)) return std::string_view(line).substr(prefix.size());
  }
  return {};
}

std::string_view BbsBodyText(std::string_view line) {
  return StartsWith(line, ".") ? line.substr(1) : line;
}

// ---- the filter ----

bool CollectNewMessages(LogOption option, NewestMesDate newest, bool madeAtInstallDateLeft) {
  AppState& a = App();
  // The kept lines move up within the list, in order: a record is read before
  // its lines move, and they only ever move onto lines already read. A second
  // list of a large log's lines would take its memory twice.
  platform::StringList& list = a.BBSLogList;
  std::vector<std::string>& lines = list.Lines();
  const BbsLog log = ReadBbsLog(list);
  std::size_t count = log.headerEnd;
  TestLogStr("NewestMesDate", std::string(newest.text));

  int kept = 0;
  BbsRecord lastKept;
  std::string strNo0, strDate0;
  // Under item 1: whether a kept record is new beyond the previous build (a
  // top post new by its own date, or another record not dated exactly at the
  // install date), and how many records are dated exactly at it. One such
  // record is the previous build's newest message, kept again; of two, one
  // may be new, written in the same minute. A message the page or log holds
  // twice, line for line, is still that one message.
  const bool sinceInstall = FindAnsiStrItem(option.text, '\t', 1) == "1";
  const std::int64_t installSeconds = WholeSeconds(ParseDateText(newest.text));
  bool beyondPrevious = false;
  int atInstallDate = 0;
  std::string firstAtInstallDate;  // the lines of the first one
  for (const BbsRecord& r : log.records) {
    const std::string_view date = BbsKeyValue(list, r, "Date=");
    const std::string_view no = BbsKeyValue(list, r, "No=");
    TestLogStr("strDate", std::string(date));
    if (no == "0") {
      strNo0 = no;
      strDate0 = date;
    }
    if (!IsNewMessage(option, newest, MessageDate(date), MessageNo(no))) continue;
    if (sinceInstall && !beyondPrevious) {
      const TDateTime d = ParseDateText(date);
      if (no == "0") beyondPrevious = WholeSeconds(d) >= installSeconds;
      else if (!madeAtInstallDateLeft && d != 0 && WholeSeconds(d) == installSeconds) {
        std::string record;
        for (std::size_t i = r.begin; i <= r.end; ++i) record.append(lines[i]).append("\n");
        if (atInstallDate == 0) firstAtInstallDate = record;
        if (atInstallDate == 0 || record != firstAtInstallDate) ++atInstallDate;
      } else {
        beyondPrevious = true;
      }
    }
    // The last kept record as it stands at the end of the kept lines.
    const std::size_t at = count;
    lastKept = {.begin = at,
                .keyBegin = at + (r.keyBegin - r.begin),
                .keyEnd = at + (r.keyEnd - r.begin),
                .bodyBegin = at + (r.bodyBegin - r.begin),
                .end = at + (r.end - r.begin)};
    if (at != r.begin)
      std::move(lines.begin() + static_cast<std::ptrdiff_t>(r.begin),
                lines.begin() + static_cast<std::ptrdiff_t>(r.end + 1), lines.begin() + static_cast<std::ptrdiff_t>(at));
    count = at + (r.end - r.begin) + 1;
    ++kept;
  }
  lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(count), lines.end());
  TestLogInt("mesCount0", static_cast<std::int32_t>(log.records.size()));
  TestLogInt("mesCount", kept);
  TestLogStr("strNo0", strNo0);
  TestLogStr("strDate0", strDate0);
  if (debugMode) a.BBSLogList.SaveToFile(platform::JoinPath(workDir, "BBSLogList1.txt"));

  if (kept == 0) return false;
  if (kept == 1) {
    const std::string_view no = BbsKeyValue(a.BBSLogList, lastKept, "No=");
    const std::string_view date = BbsKeyValue(a.BBSLogList, lastKept, "Date=");
    if (no == "0") return IsNewMessage(option, newest, MessageDate(date), MessageNo("1"));
  }
  // The previous build's newest message, with or without its old top post, is
  // nothing new.
  return !sinceInstall || beyondPrevious || atInstallDate >= 2;
}

std::string GetBbsTitle() {
  const platform::StringList& list = App().BBSLogList;
  if (list.Empty() || !StartsWith(list[0], kBbsTitlePrefix)) return {};
  return std::string(platform::SjisHead(std::string_view(list[0]).substr(kBbsTitlePrefix.size()), 500));
}

const std::string& NoMessageText() { return J("メッセージはありません。"); }

void ShowNoMessage() {
  App().importTitle = GetBbsTitle();
  SetEditorText(NoMessageText());
}
