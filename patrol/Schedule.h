// The schedule list of the titles' own patrol times, the schedule timer and
// the patrol launchers of the main window.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/DateTime.h"

class QWidget;
class TMainForm;

// The title names of a selection string ("2\tA\tB\t"): items 2 onward up to
// the first empty item; none when the count item is not a number.
std::vector<std::string> SelectionNames(const std::string& selection);

// The selection of a run at a title's own time (the form of CheckedWeb).
std::string& TimedSelection();

// Rebuilds App().scheduleList and App().scheduleStatusText from the title
// times of the saved selections; a non-empty list goes to the status bar.
void BuildScheduleList();
// Writes TimedSelection() for the titles of the saved selections whose own
// patrol time is time ("hh:nn"), also when typed with one digit ("7:5"), in
// full-width digits or with blanks around them: "0\t" when none.
void SelectTitlesForTime(const std::string& time);

// The patrol dialog as the scheduler and the launchers see it; the dialog
// fills these. An empty entry does nothing.
enum class PatrolPage { Web = 0, Mail = 1, File = 2 };
struct PatrolLaunch {
  // Makes the dialog, shows it without a modal loop on the web page, runs it
  // and frees it; returns true when the run was cancelled.
  std::function<bool()> runAutomatic;
  // Makes the dialog on page with its switch checked, shows it modally and
  // frees it afterwards.
  std::function<void(PatrolPage page)> runByHand;
  // Brings the open patrol dialog to the front.
  std::function<void()> raise;
  // Switches the main window's schedule timer.
  std::function<void(bool on)> setTimer3;
  // True while a modal window is open; default: Qt's active modal widget.
  std::function<bool()> modalOpen;
  // The window that owns the dialog (empty: none).
  std::function<QWidget*()> ownerWindow;
};
PatrolLaunch& Launch();

// The schedule timer: reads the clock once and runs the checks of the timer
// mode (KidouOption item 2). Does nothing while a patrol is busy or a modal
// window is open; a patrol time that goes by meanwhile (or during a timed
// run, while the timer is off) runs once at the next tick that is free,
// looking back one day at most.
void Timer3Timer();
// Counts the timer as held from the present minute, as a modal window holds
// it: for the start-up, whose messages may wait for the user before the
// timer starts.
void ScheduleHeldFromNow();
void CheckDailyPatrol(TDateTime now);
void CheckScheduledPatrol(TDateTime now);
// The patrol at start-up: one run without a modal loop; restores the timer and
// the run mode even when the run throws, and asks the main window to close
// when quitAfterPatrol is set and the run was not cancelled. It stands for
// the patrol times that went by before it.
void RunAutomaticPatrol();

// Holds App().patrolBusy from a launcher's creation of the dialog to its
// freeing; a close of the main window asked for meanwhile is carried out once
// it is released.
class PatrolBusyScope {
 public:
  PatrolBusyScope();
  ~PatrolBusyScope();
  PatrolBusyScope(const PatrolBusyScope&) = delete;
  PatrolBusyScope& operator=(const PatrolBusyScope&) = delete;
};

// The launchers.
void WebW1Click();
void M7Click();
void SpeedButton16Click();
void A1Click();
// Connects the launchers to the main window's menu items and tool buttons.
void ConnectPatrolLaunchers(TMainForm& form);
