// Connects the output writers and transfer commands to the layers below: the
// install pipeline's and the document list's hooks, and the main window's
// transfer commands.
#pragma once

// Fills the hooks and registers the main-window commands. Called once at
// program start, before the main window is made.
void InstallOutputWriters();
