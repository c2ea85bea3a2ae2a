// The waits of long work (the gaps between two installed mails): the window
// stays alive meanwhile. The Qt events other than user input are processed,
// so windows repaint and timers tick, while no command of the user starts
// inside the wait; a close asked for meanwhile is carried out after it.
#pragma once

// Waits until seconds have passed (a steady clock, not platform::Now). Without
// a Qt application it only sleeps.
void WaitProcessingEvents(double seconds);

// True while such a wait runs: a timed patrol does not start inside it, and a
// close of the main window is held until it has ended.
bool EventWaitRunning();
