// The message-record list BBSLogList and the new-message filter. Every board
// reader and log importer writes its records through AppendBbsRecord; the
// filter, the message-log builder and the title reader read them through
// ReadBbsLog. Text is CP932 throughout.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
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
// App().tNewestForumDateTime to the message's date when that is later,
// whatever the result. Dates compare at whole seconds.
bool IsNewMessage(LogOption option, NewestMesDate newest, MessageDate date, MessageNo number);

// Date-time values compared at whole seconds, so that a date that went through
// the stored "yyyy/mm/dd hh:nn:ss" text equals itself.
std::int64_t WholeSeconds(TDateTime t);
