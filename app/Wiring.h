// Connects the subsystems above core to the main window: their hooks before
// the window is made, their menu commands once it exists.
#pragma once

class TMainForm;

void InstallSubsystemHooks();
void ConnectMainWindow(TMainForm& form);

// The program is ended from outside (SIGTERM, SIGHUP): it closes as through
// its close box. The accounts dialog, the title delete and order dialog or an
// idle patrol dialog, if open on top, closes first as through its close box,
// which never asks anything, so that what was registered, deleted, moved or
// chosen in it is stored with the other settings
// (an open patrol dialog would otherwise hold the close until a user closes
// it). A patrol in progress is not cancelled: the close waits for its end.
void EndFromOutside();
