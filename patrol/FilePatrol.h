// The file step of a patrol: the checked rows of the patrol dialog's file
// list, each title's local file (its path may hold date macros) installed as a
// document, or handed to the terminal-log or CMN-log importer by its kind.
#pragma once

#include "patrol/PatrolState.h"

// Walks the checked file rows until patrolCancelled is set. With the file
// only-updated switch on, a file whose modification time has not changed is
// left out (another title on a file an earlier row of the same walk took
// still takes it); its new time is recorded only once its row was handled
// without error and its document was made (a failed build, or a log that cannot be
// read or holds nothing to make, leaves the file to be taken again). A row that fails (a bad date macro, an unreadable file, an importer's
// error) is reported like any step of a run (RunPatrolStep) and the walk goes
// on. False when the list is empty or no row is checked.
bool PatrolFiles(PatrolState& state, bool byHand = false);
