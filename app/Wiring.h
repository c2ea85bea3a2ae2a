// Connects the subsystems above core to the main window: their hooks before
// the window is made, their menu commands once it exists.
#pragma once

class TMainForm;

void InstallSubsystemHooks();
void ConnectMainWindow(TMainForm& form);
