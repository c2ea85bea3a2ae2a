// The message-record list BBSLogList and the new-message filter. Every board
// reader and log importer writes its records through AppendBbsRecord; the
// filter, the message-log builder and the title reader read them through
// ReadBbsLog. Text is CP932 throughout.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DateTime.h"
#include "platform/StringList.h"

// The four texts of the filter, each its own type so that two of them cannot
// change places at a call: IsNewMessage(LogOption(o), NewestMesDate(d),
// MessageDate(m), MessageNo("1")).
template <class Tag>
struct BbsText {
  explicit BbsText(std::string_view t) : text(t) {}
  std::string_view text;
};
using LogOption = BbsText<struct LogOptionTag>;          // a source's option string
using NewestMesDate = BbsText<struct NewestMesDateTag>;  // its install date text
using MessageDate = BbsText<struct MessageDateTag>;      // a message's "Date=" text
using MessageNo = BbsText<struct MessageNoTag>;          // a message's "No=" text

// True when the message is new under the option (items 1 to 3). Raises
// App().tNewestForumDateTime to the message's date when that is later and
// MayRaiseInstallDate, whatever the result. Dates compare at whole seconds.
bool IsNewMessage(LogOption option, NewestMesDate newest, MessageDate date, MessageNo number);

// Whether a message or feed date may become its source's install date: not
// when it lies more than two days ahead of now (a wrong year, a server's clock
// far off). Such a message is still shown; taken as the install date, it would
// hide every message written until that day.
bool MayRaiseInstallDate(TDateTime date, TDateTime now);

// Item 3 of an option, the hours: a whole number; a text that is no number
// reads as 0 hours, a number beyond the range is held at its end.
std::int32_t LogOptionHours(std::string_view item);

// Date-time values compared at whole seconds, so that a date that went through
// the stored "yyyy/mm/dd hh:nn:ss" text equals itself.
std::int64_t WholeSeconds(TDateTime t);

// ---- the record list ----
//
// "#Title=" and the board title, then per message its key lines ("No=" first,
// then "PNo=", "Title=", "Ref=", "Name=", "Date=", "Url=" as the writer gives
// them), an empty line, the body lines and a line that is exactly ".". A body
// line that begins with "." is written with one more "." before it, so no
// body line ends a record; BbsBodyText takes it off again.

struct BbsKey {
  std::string_view prefix;  // "No=", "PNo=", "Title=" ...
  std::string_view value;   // CR and LF are taken out when written
};

// Clears the list and writes its "#Title=" line.
void StartBbsLog(platform::StringList& list, std::string_view title);
// Appends one record: the key lines in the given order, an empty line, the
// body lines (escaped) and the closing ".".
void AppendBbsRecord(platform::StringList& list, const std::vector<BbsKey>& keys,
                     std::span<const std::string> bodyLines);
// The same with the body as one text (not a view into the list), split at CR
// LF, CR and LF; a final line end adds no empty line.
void AppendBbsRecord(platform::StringList& list, const std::vector<BbsKey>& keys, std::string_view bodyText);

// One record of a list, as line indices.
struct BbsRecord {
  std::size_t begin = 0;      // its first line
  std::size_t keyBegin = 0;   // its first "No=" line (== end when it has none)
  std::size_t keyEnd = 0;     // the empty line after the key lines (or end)
  std::size_t bodyBegin = 0;  // its first body line
  std::size_t end = 0;        // its "." line
};
struct BbsLog {
  std::size_t headerEnd = 0;        // 1 when the list begins with a "#Title=" line
  std::vector<BbsRecord> records;  // every run of lines closed by "."; lines after the last "." belong to none
};
// Records are found by their "." ends; key lines run from a record's first
// "No=" line to the empty line after it, so a body line "No=5" starts no
// record and replaces no value.
BbsLog ReadBbsLog(const platform::StringList& list);
// The first line of a message log: this prefix and the board's title.
inline constexpr std::string_view kBbsTitlePrefix = "#Title=";
// ReadBbsLog one record at a time: calls f with each record as its "." line
// is reached, while its lines are fresh in the cache. Returns headerEnd.
template <class F>
std::size_t ForEachBbsRecord(const platform::StringList& list, F&& f) {
  const std::vector<std::string>& lines = list.Lines();
  const std::size_t n = lines.size();
  const std::size_t headerEnd = n > 0 && std::string_view(lines[0]).starts_with(kBbsTitlePrefix) ? 1 : 0;
  std::size_t begin = headerEnd;
  std::size_t keyBegin = SIZE_MAX, keyEnd = SIZE_MAX;
  for (std::size_t i = begin; i < n; ++i) {
    const std::string& line = lines[i];
    if (line == ".") {
      BbsRecord r;
      r.begin = begin;
      r.end = i;
      r.keyBegin = keyBegin == SIZE_MAX ? i : keyBegin;
      r.keyEnd = keyEnd == SIZE_MAX ? i : keyEnd;
      r.bodyBegin = keyEnd == SIZE_MAX ? i : keyEnd + 1;
      f(static_cast<const BbsRecord&>(r));
      begin = i + 1;
      keyBegin = keyEnd = SIZE_MAX;
    } else if (keyBegin == SIZE_MAX) {
      if (std::string_view(line).starts_with("No=")) keyBegin = i;
    } else if (keyEnd == SIZE_MAX && line.empty()) {
      keyEnd = i;
    }
  }
  return headerEnd;
}
// The value of the record's first key line with the prefix; empty when none.
std::string_view BbsKeyValue(const platform::StringList& list, const BbsRecord& record, std::string_view prefix);
// A body line as it was before the escape.
std::string_view BbsBodyText(std::string_view line);

// ---- the filter ----

// Keeps in App().BBSLogList its "#Title=" line and the records that
// IsNewMessage accepts. True when a document is to be made: two or more kept
// records, or one, unless it is a top post "0" whose own date fails the test
// without the "0" exception. Under item 1 not when the kept records are one
// dated exactly at the install date (the previous build's newest message,
// kept again) and top posts older than it. With madeAtInstallDateLeft, the
// caller has already taken out the messages of the install date that were
// made before: a record left at that date is new.
bool CollectNewMessages(LogOption option, NewestMesDate newest, bool madeAtInstallDateLeft = false);
// The board title: the "#Title=" line's text, at most 500 bytes; empty without one.
std::string GetBbsTitle();
// The line shown when nothing is new.
const std::string& NoMessageText();
// importTitle := GetBbsTitle(); the editor's text becomes NoMessageText().
void ShowNoMessage();
