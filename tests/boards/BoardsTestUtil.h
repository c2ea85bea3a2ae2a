// Shared pieces of the board tests: a settable clock and date values.
#pragma once
#include "core/AppState.h"
#include "platform/DateTime.h"

namespace boards_test {

inline TDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return platform::EncodeDate(y, mo, d) + platform::EncodeTime(h, mi, s);
}

// Sets the clock and a fresh App() for one test; restores the real clock after.
class ClockScope {
 public:
  explicit ClockScope(TDateTime now) {
    ResetApp();
    platform::SetClock([now] { return now; });
  }
  ~ClockScope() {
    platform::SetClock({});
    ResetApp();
  }
};

}  // namespace boards_test

#include <string>
#include <vector>

#include "boards/Messages.h"

namespace boards_test {

// One message for a test list.
struct Msg {
  std::string no, date, pno = "", title = "", name = "";
  std::vector<std::string> body = {"body"};
  std::string url = "";
};

// Fills App().BBSLogList through the record writer.
inline void FillList(const std::vector<Msg>& msgs, const std::string& title = "Board") {
  platform::StringList& list = App().BBSLogList;
  StartBbsLog(list, title);
  for (const Msg& m : msgs) {
    std::vector<BbsKey> keys = {{"No=", m.no}, {"PNo=", m.pno}, {"Title=", m.title},
                                {"Ref=", ""},  {"Name=", m.name}, {"Date=", m.date}};
    if (!m.url.empty()) keys.push_back({"Url=", m.url});
    AppendBbsRecord(list, keys, m.body);
  }
}

// The "No=" values of the records in App().BBSLogList, in list order.
inline std::vector<std::string> Numbers() {
  const platform::StringList& list = App().BBSLogList;
  std::vector<std::string> out;
  for (const BbsRecord& r : ReadBbsLog(list).records) out.emplace_back(BbsKeyValue(list, r, "No="));
  return out;
}

}  // namespace boards_test
