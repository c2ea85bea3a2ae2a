// The patrol run: connect, fetch the checked web titles, receive POP3 mail,
// hang up, format the fetched pages, install the received mail, patrol the
// checked file titles, tidy the document list, save the mail log and close
// the patrol dialog. The stages come from Stages(); the dialog's part of a
// run comes through PatrolRunView, so a run also works without a window.
#pragma once
#include <functional>
#include <string>

#include "patrol/PatrolState.h"

struct PatrolRunView {          // the dialog's side of a run; an empty entry does nothing
  std::function<void()> lockControls;            // disable the buttons, the account group, the web list, Label8, CheckBox2; enable Button6
  std::function<void(bool on)> setElapsedTimer;  // Timer1 on/off
  std::function<void(int step)> disableSwitches; // 6: CheckBox3/Label1/CheckBox9; 8: also CheckBox4/Label5/CheckBox8; 14: also CheckBox7/Label7/CheckBox10
  std::function<void()> readLaterSwitches;       // the switches of the stages not begun (still enabled) into state
  std::function<void()> enableWebList;           // after the online stages
  std::function<void()> hideDialog;              // before the offline stages
  std::function<void()> closeDialog;             // at the end (runs the close handling)
};
// The whole patrol run (TForm4::Button1Click's body) on state; byHand: errors also go to a message box.
void RunPatrol(PatrolState& state, const PatrolRunView& view, bool byHand);

// Runs one stage or one row of a run: an error it throws goes to the status
// bar and "ErrLog.txt" (with where), and in a run by hand also to a message
// box; the run then goes on. False when an error was caught.
bool RunPatrolStep(const std::string& where, bool byHand, const std::function<void()>& step);

// Saves App().mailLogList when MailOption asks for it (items 12 and 13):
// appended to "NiftyMail" + "mmdd_hhnn" + ".LOG" in the log folder, then the
// list is cleared. A folder that is missing or a failed write throws and the
// list keeps its lines.
void SaveMailLog();
