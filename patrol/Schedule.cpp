#include "patrol/Schedule.h"

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <string_view>
#include <unordered_map>

#include "core/AppState.h"
#include "core/EventWait.h"
#include "core/Globals.h"
#include "core/Helpers.h"
#include "core/MainForm.h"
#include "core/MainHooks.h"
#include "core/Status.h"
#include "docbuild/InstallPipeline.h"
#include "importers/MailParser.h"
#include "patrol/PatrolRun.h"
#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "platform/ElapsedClock.h"
#include "platform/Moment.h"
#include "titles/TitleRecord.h"

std::vector<std::string> SelectionNames(const std::string& selection) {
  std::vector<std::string> names;
  std::string text = selection;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  const std::size_t firstTab = text.find('\t');
  if (firstTab == std::string::npos || !IsNumberString(text.substr(0, firstTab))) return names;
  std::size_t start = firstTab + 1;
  while (start < text.size()) {
    const std::size_t tab = text.find('\t', start);
    const std::size_t end = tab == std::string::npos ? text.size() : tab;
    if (end == start) break;
    names.push_back(text.substr(start, end - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return names;
}

std::string& TimedSelection() {
  static std::string selection;
  return selection;
}

namespace {

// The own patrol time "hh:nn" of a title record line, "" when it has none.
std::string TitleTime(const TitleRecord& r) {
  if (r.patrolHour.empty() || r.patrolMinute.empty()) return {};
  return r.patrolHour + ":" + r.patrolMinute;
}

// A time of day as minutes after midnight, its hour and minute read as
// numbers of one or two digits, as typed into the time boxes ("7" is "07"),
// also in full-width digits ("１２", typed with the input method on) and with
// blanks around them; -1 for anything else.
int MinuteOfDay(std::string_view hour, std::string_view minute) {
  const auto number = [](std::string_view typed, int limit) {
    const std::string half = ToHalfWidth(typed);
    std::string_view text(half);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text.empty() || text.size() > 2) return -1;
    int n = 0;
    for (char c : text) {
      if (c < '0' || c > '9') return -1;
      n = n * 10 + (c - '0');
    }
    return n < limit ? n : -1;
  };
  const int h = number(hour, 24), m = number(minute, 60);
  return h < 0 || m < 0 ? -1 : h * 60 + m;
}

// True when the time "h:m" names the same minute of the day as "hh:nn".
bool SameTime(std::string_view time, std::string_view clock) {
  const std::size_t colon = time.find(':'), clockColon = clock.find(':');
  if (colon == std::string_view::npos || clockColon == std::string_view::npos) return false;
  const int minute = MinuteOfDay(time.substr(0, colon), time.substr(colon + 1));
  return minute >= 0 && minute == MinuteOfDay(clock.substr(0, clockColon), clock.substr(clockColon + 1));
}

// How often each name stands in names (a selection may name a title twice),
// looked up by name rather than by reading the whole selection per title.
// Holds views into names, which must outlive it.
std::unordered_map<std::string_view, int> NameCounts(const std::vector<std::string>& names) {
  std::unordered_map<std::string_view, int> counts;
  counts.reserve(names.size());
  for (const std::string& name : names) ++counts[name];
  return counts;
}

int CountOf(const std::unordered_map<std::string_view, int>& counts, const std::string& name) {
  const auto found = counts.find(name);
  return found == counts.end() ? 0 : found->second;
}

}  // namespace

void BuildScheduleList() {
  AppState& a = App();
  a.scheduleList.Clear();
  const auto webNames = SelectionNames(a.CheckedWeb);
  const auto fileNames = SelectionNames(a.CheckedFile);
  const auto web = NameCounts(webNames), file = NameCounts(fileNames);
  for (std::size_t i = 0; i < a.SeikeiList.Count(); ++i) {
    const TitleRecord r = TitleRecord::Parse(a.SeikeiList[i]);
    const std::string time = TitleTime(r);
    if (time.empty()) continue;
    if ((CountOf(web, r.titleName) > 0 || CountOf(file, r.titleName) > 0) && a.scheduleList.IndexOf(time) < 0)
      a.scheduleList.Add(time);
  }
  a.scheduleList.Sort();
  a.scheduleStatusText.clear();
  if (a.scheduleList.Count() == 0) return;
  std::string text = J("巡回指定時刻=");
  for (std::size_t i = 0; i < a.scheduleList.Count(); ++i) text += a.scheduleList[i] + " ";
  a.scheduleStatusText = text;
  ShowStatus(text);
}

void SelectTitlesForTime(const std::string& time) {
  AppState& a = App();
  const auto webNames = SelectionNames(a.CheckedWeb);
  const auto fileNames = SelectionNames(a.CheckedFile);
  const auto web = NameCounts(webNames), file = NameCounts(fileNames);
  int count = 0;
  std::string names;
  for (std::size_t i = 0; i < a.SeikeiList.Count(); ++i) {
    const TitleRecord r = TitleRecord::Parse(a.SeikeiList[i]);
    if (!SameTime(TitleTime(r), time)) continue;
    // The title once for each time a selection names it.
    for (int n = CountOf(web, r.titleName) + CountOf(file, r.titleName); n > 0; --n) {
      ++count;
      names += r.titleName + "\t";
    }
  }
  TimedSelection() = std::to_string(count) + "\t" + names;
}

PatrolLaunch& Launch() {
  static PatrolLaunch launch;
  return launch;
}

namespace {

void SetTimer3(bool on) {
  if (Launch().setTimer3) Launch().setTimer3(on);
}

bool ModalOpen() {
  if (Launch().modalOpen) return Launch().modalOpen();
  return QApplication::activeModalWidget() != nullptr;
}

std::string MinuteText(TDateTime now) { return platform::FormatDateTime("yyyy/mm/dd hh:nn", now); }

// The timer modes that look at the clock (KidouOption item 2), and the
// daily patrol time "h:m" (items 3 and 4).
bool TimerModeOn(const std::string& mode) { return mode == "1" || mode == "2" || mode == "4"; }
std::string TimerMode() { return FindAnsiStrItem(App().KidouOption, '\t', 2); }
std::string DailyPatrolTime() {
  const std::string& option = App().KidouOption;
  return FindAnsiStrItem(option, '\t', 3) + ":" + FindAnsiStrItem(option, '\t', 4);
}

// Minutes since the date origin, and the middle of such a minute.
long long MinuteNumber(TDateTime t) { return static_cast<long long>(std::floor(t * 1440.0 + 1e-6)); }
TDateTime MinuteTime(long long minute) { return (static_cast<double>(minute) + 0.5) / 1440.0; }

// The minutes of the timed runs of the last day (counted on a steady clock),
// each with when it ran, the latest last. The latest is LastJunkaiDate; when
// that was set otherwise (a start, another settings file), the list starts
// again from it. A clock set back (by hand, by a time server, at the end of
// summer time) thus does not run the times that already ran again, however
// many ran in between; a date not yet seen runs as usual, and so does a date
// that a clock set wrong ran more than a day ago.
struct RecentRun {
  std::string minute;
  std::chrono::steady_clock::time_point at;
};
std::vector<RecentRun>& RecentRuns() {
  static std::vector<RecentRun> runs;
  return runs;
}

bool AlreadyRan(const std::string& minute) {
  const std::string& last = App().LastJunkaiDate;
  if (minute == last) return true;
  const auto& runs = RecentRuns();
  if (runs.empty() || runs.back().minute != last) return false;
  const auto since = std::chrono::steady_clock::now() - std::chrono::hours(24);
  return std::any_of(runs.begin(), runs.end(), [&](const RecentRun& r) { return r.minute == minute && r.at >= since; });
}

void NoteRun(const std::string& minute) {
  auto& runs = RecentRuns();
  const std::string& last = App().LastJunkaiDate;
  const auto now = std::chrono::steady_clock::now();
  if (runs.empty() || runs.back().minute != last) {
    runs.clear();
    if (!last.empty()) runs.push_back({last, now});
  }
  std::erase_if(runs, [&](const RecentRun& r) { return r.at < now - std::chrono::hours(24); });
  runs.push_back({minute, now});
  App().LastJunkaiDate = minute;
}

// A moment's minute counted from 1970 (UTC): a summer-time change does not
// move it.
long long RealMinute(std::time_t moment) {
  return static_cast<long long>(std::floor(static_cast<double>(moment) / 60.0));
}

// When the hold of App().scheduleHeldMinute began, in platform::ElapsedSeconds.
double& HeldSince() {
  static double since = 0;
  return since;
}

// The same minute as a moment (RealMinute): where the look back begins.
long long& HeldFromMoment() {
  static long long minute = 0;
  return minute;
}

// Remembers the minute from which the timer could not run a due patrol.
void NoteTimerHeld() {
  AppState& a = App();
  if (a.scheduleHeldMinute < 0 && TimerModeOn(TimerMode())) {
    a.scheduleHeldMinute = MinuteNumber(platform::Now());
    HeldFromMoment() = RealMinute(platform::NowSeconds());
    HeldSince() = platform::ElapsedSeconds();
  }
}

// Marks an automatic run while it lasts; restores the timer and the run mode
// when it ends, also by an exception.
struct AutomaticRunEnd {
  AutomaticRunEnd() { App().automaticRun = true; }
  ~AutomaticRunEnd() {
    SetTimer3(true);
    App().patrolRunMode = 0;
    App().automaticRun = false;
  }
};

}  // namespace

PatrolBusyScope::PatrolBusyScope() { App().patrolBusy = true; }

PatrolBusyScope::~PatrolBusyScope() {
  AppState& a = App();
  a.patrolBusy = false;
  if (a.closeDeferred) {
    a.closeDeferred = false;
    RequestMainClose();
  }
}

namespace {

// One automatic run; true when the program is to quit after it. The caller
// asks for the close once its own bookkeeping is done, so that what it stores
// reaches the settings written at the close.
bool RunAutomaticOnce() {
  AppState& a = App();
  if (a.patrolBusy) return false;
  // The timer is off while the run lasts: a patrol time that falls into it
  // is run afterwards.
  NoteTimerHeld();
  bool cancelled = false;
  const int failedBefore = FailedInstallCount();
  {
    AutomaticRunEnd end;
    SetTimer3(false);
    // An automatic run never waits on a message: an error goes to the status
    // bar and the error log.
    RunPatrolStep("RunAutomaticPatrol", false, [&] {
      if (Launch().runAutomatic) cancelled = Launch().runAutomatic();
    });
  }
  // The run rebuilt the document rows without their state icons.
  if (Hooks().RefreshDocListIcons) Hooks().RefreshDocListIcons();
  // A document not made was told in the status bar while the run went on,
  // and the view of the last document has taken the bar since: the run ends
  // by telling it again, or an unattended patrol on a full disk would look
  // as though it had gone well.
  if (const int failed = FailedInstallCount() - failedBefore; failed > 0) {
    const std::string& last = LastInstallFailure();
    std::string text = last.empty() ? J("文書を作成できませんでした。") : last;
    if (failed > 1) text += J("（ほか") + std::to_string(failed - 1) + J("件）");
    ShowStatus(text);
  }
  if (!a.quitAfterPatrol || cancelled) return false;
  // Nobody may be there to answer a message of the close either.
  a.closeUnattended = true;
  return true;
}

}  // namespace

void RunAutomaticPatrol() {
  // The patrol at start-up runs every checked title: it stands for a patrol
  // time that went by during the start-up's messages. Those that go by
  // during the run come afterwards.
  App().scheduleHeldMinute = -1;
  if (RunAutomaticOnce()) RequestMainClose();
}

void CheckDailyPatrol(TDateTime now) {
  AppState& a = App();
  const std::string nowMinute = MinuteText(now);
  if (AlreadyRan(nowMinute)) return;
  if (!SameTime(DailyPatrolTime(), platform::FormatDateTime("hh:nn", now))) return;
  a.patrolRunMode = 1;
  const bool quit = RunAutomaticOnce();
  NoteRun(nowMinute);
  if (quit) RequestMainClose();
}

void CheckScheduledPatrol(TDateTime now) {
  AppState& a = App();
  const std::string time = platform::FormatDateTime("hh:nn", now);
  const std::string nowMinute = MinuteText(now);
  if (AlreadyRan(nowMinute)) return;
  struct TimerBackOn {
    ~TimerBackOn() { SetTimer3(true); }
  } timerBackOn;
  SetTimer3(false);
  for (std::size_t i = 0; i < a.scheduleList.Count(); ++i) {
    if (!SameTime(a.scheduleList[i], time)) continue;
    SelectTitlesForTime(time);
    a.patrolRunMode = 2;
    const bool quit = RunAutomaticOnce();
    NoteRun(nowMinute);
    if (quit) RequestMainClose();
    break;
  }
}

namespace {

// True when minute is a patrol time of the timer mode that has not run yet.
bool MinuteDue(long long minute, const std::string& mode) {
  AppState& a = App();
  const TDateTime t = MinuteTime(minute);
  if (AlreadyRan(MinuteText(t))) return false;
  const std::string time = platform::FormatDateTime("hh:nn", t);
  if ((mode == "1" || mode == "4") && SameTime(DailyPatrolTime(), time)) return true;
  if (mode == "2" || mode == "4")
    for (std::size_t i = 0; i < a.scheduleList.Count(); ++i)
      if (SameTime(a.scheduleList[i], time)) return true;
  return false;
}

// Runs the earliest patrol time that went by while the timer was held (by a
// run, a modal window or a network wait), looking back one day at most;
// true when one ran. A time runs once: the next call goes on after it.
// Only the minutes that really went by count (a machine asleep meanwhile
// included): a clock set forward meanwhile (a wrong time put right by hand
// or by a time server) leaps over the times between, as it does when the
// timer is free, instead of running each of them one after another. The
// minutes are counted as moments and each is read as the clock showed it, so
// a summer-time change within the hold leaps over no minute that went by
// (the hour before a jump forward, the hour before the clock went back) and
// passes the repeated hour's minutes once each.
bool RunHeldMinute(const std::string& mode) {
  AppState& a = App();
  const bool wasHeld = a.scheduleHeldMinute >= 0;
  a.scheduleHeldMinute = -1;
  if (!wasHeld || !TimerModeOn(mode)) return false;
  const long long held = HeldFromMoment();
  const long long nowReal = RealMinute(platform::NowSeconds());
  const long long nowMinute = MinuteNumber(platform::Now());
  const double heldFor = std::max(0.0, platform::ElapsedSeconds() - HeldSince());
  const long long wentBy = static_cast<long long>(std::ceil(std::min(heldFor, 2.0 * 86400.0) / 60.0)) + 1;
  for (long long r = std::max({held, nowReal - 1439, nowReal - wentBy}); r < nowReal; ++r) {
    // The present minute is the timer's own check.
    const long long m = MinuteNumber(platform::LocalTimeOf(static_cast<std::time_t>(r * 60)));
    if (m == nowMinute || !MinuteDue(m, mode)) continue;
    a.scheduleHeldMinute = m + 1;
    HeldFromMoment() = r + 1;
    const TDateTime t = MinuteTime(m);
    if (mode == "1" || mode == "4") CheckDailyPatrol(t);
    if ((mode == "2" || mode == "4") && a.scheduleList.Count() > 0) CheckScheduledPatrol(t);
    return true;
  }
  return false;
}

}  // namespace

void ScheduleHeldFromNow() { NoteTimerHeld(); }

void Timer3Timer() {
  AppState& a = App();
  if (a.patrolBusy || ModalOpen() || EventWaitRunning()) {
    NoteTimerHeld();
    return;
  }
  const std::string mode = TimerMode();
  if (RunHeldMinute(mode)) return;
  const TDateTime now = platform::Now();
  if (mode == "1") {
    CheckDailyPatrol(now);
  } else if (mode == "2") {
    if (a.scheduleList.Count() > 0) CheckScheduledPatrol(now);
  } else if (mode == "4") {
    CheckDailyPatrol(now);
    if (a.scheduleList.Count() > 0) CheckScheduledPatrol(now);
  }
}

namespace {

void LaunchByHand(PatrolPage page, bool fromWebMenu = false) {
  AppState& a = App();
  if (a.patrolBusy) {
    if (Launch().raise) Launch().raise();
    return;
  }
  if (Launch().runByHand) Launch().runByHand(page);
  if (page == PatrolPage::Mail) mailStartMarker.clear();
  // The run rebuilt the document rows without their state icons.
  const bool trace = fromWebMenu && debugMode;
  if (trace) TestLogStr("", "ListVew1Reset()start");
  if (Hooks().RefreshDocListIcons) Hooks().RefreshDocListIcons();
  if (trace) TestLogStr("", "ListVew1Reset()end");
  if (a.quitAfterPatrol) RequestMainClose();
}

}  // namespace

void WebW1Click() {
  if (App().patrolBusy) {
    if (Launch().raise) Launch().raise();
    return;
  }
  App().patrolRunMode = 0;
  LaunchByHand(PatrolPage::Web, true);
}
void M7Click() { LaunchByHand(PatrolPage::Mail); }
void SpeedButton16Click() { LaunchByHand(PatrolPage::File); }
void A1Click() { LaunchByHand(PatrolPage::File); }

void ConnectPatrolLaunchers(TMainForm& form) {
  const std::pair<const char*, void (*)()> items[] = {{"WebW1", &WebW1Click},
                                                      {"SpeedButton8", &WebW1Click},
                                                      {"M7", &M7Click},
                                                      {"SpeedButton9", &M7Click},
                                                      {"SpeedButton16", &SpeedButton16Click},
                                                      {"A1", &A1Click}};
  for (auto [name, handler] : items)
    if (QAction* item = form.Item(name))
      QObject::connect(item, &QAction::triggered, &form, [handler = handler] { platform::RunGuarded(handler); });
  Launch().ownerWindow = [&form] { return static_cast<QWidget*>(&form); };
  Launch().setTimer3 = [&form](bool on) {
    if (on)
      form.Timer3()->start();
    else
      form.Timer3()->stop();
  };
}
