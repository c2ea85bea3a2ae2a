// Connects the subsystems above core to the main window: their hooks before
// the window is made, their menu commands once it exists.
#pragma once

class TMainForm;

void InstallSubsystemHooks();
void ConnectMainWindow(TMainForm& form);

// The program is ended from outside (SIGTERM, SIGHUP): it closes as through
// its close box. The accounts dialog, if open, closes first as through its
// close button, which never asks anything, so that the accounts registered in
// it are stored with the other settings.
void EndFromOutside();
