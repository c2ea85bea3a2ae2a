// Connects the main window's title and settings menus to the openers of the
// settings and title dialog, and the dialog's calls to the main window.
#pragma once

class TMainForm;

// Title menu: S4 (new title), H3 (edit titles). Settings menu: N27, T1,
// File2, T7, G1, PDFD1, M6, INCM1, folomyF1, mixiM1, RSSR1 (ShowCommonSettings
// with pages 5, 1, 2, 12, 8, 11, 3, 6, 7, 10, 9). Also installs the dialog's
// hooks: owner window, schedule timer, transfer commands, fonts and help.
void ConnectTitleDialogMenus(TMainForm& form);
