// The waits of long work (the gaps between two installed mails): the window
// stays alive meanwhile. The Qt events other than user input are processed,
// so windows repaint and timers tick, while no command of the user starts
// inside the wait; a close asked for meanwhile is carried out after it.
#pragma once
#include "platform/DateTime.h"

// Waits until seconds have passed (a steady clock, not platform::Now). Without
// a Qt application it only sleeps.
void WaitProcessingEvents(double seconds);

// What is left of a pause of seconds that began at since (a platform::Now()
// time): between 0 and seconds, so that a clock set back meanwhile (by hand,
// a time server or the end of summer time) does not stretch the pause.
double PauseLeft(TDateTime since, double seconds);

// Held from the first document of long work of the main window to its last
// (a mail or log import, a quick install): a close asked for between its
// waits, or while one of its messages waits for the user, is carried out once
// the work has ended, not in the middle of it, where the settings would be
// stored before the work had raised its dates and the rest of its waits would
// no longer wait.
class LongWorkHold {
 public:
  LongWorkHold();
  ~LongWorkHold();
  LongWorkHold(const LongWorkHold&) = delete;
  LongWorkHold& operator=(const LongWorkHold&) = delete;
};

// True while such a wait runs or such work is held: a timed patrol does not
// start inside it, and a close of the main window is held until it has ended.
bool EventWaitRunning();
