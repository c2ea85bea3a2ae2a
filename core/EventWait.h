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

// True while such a wait runs: a timed patrol does not start inside it, and a
// close of the main window is held until it has ended.
bool EventWaitRunning();
