// Connects a command of the main window (menu item or tool button, by its
// designer name) to a handler of the output commands; an exception of the
// handler is shown in the application's message box.
#pragma once

class TMainForm;

void ConnectOutputCommand(TMainForm& form, const char* name, void (*handler)(TMainForm&));
