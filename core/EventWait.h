// The waits of long work (the gaps between two installed mails): the window
// stays alive meanwhile. The Qt events other than user input are processed,
// so windows repaint and timers tick, while no command of the user starts
// inside the wait; a close asked for meanwhile is carried out after it.
#pragma once
#include "platform/DateTime.h"

// Waits until seconds have passed (a steady clock, not platform::Now). Without
// a Qt application it only sleeps. With endAtClose, the pause of work that can
// stop between two of its pieces: a close of the main window (its close box,
// the quit command, the end of the session) is taken at once and ends the
// wait; other input to the window is dropped meanwhile, so no command starts
// inside it.
void WaitProcessingEvents(double seconds, bool endAtClose = false);

// The main window was asked to close while long work holds it: the close is
// carried out once the work has ended, and a wait that ends at a close ends now.
void HoldCloseForWork();

// True when a close of the main window waits for long work to end (and no
// patrol holds it): work that can stop between two of its pieces stops there,
// keeps what it has done as at its normal end, and the close follows.
bool CloseAskedDuringWork();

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
