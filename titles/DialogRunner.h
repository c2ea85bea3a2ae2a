// How the dialogs of the settings commands and the pre-format viewer are shown
// modally. The program runs exec(); tests install a runner that drives the
// dialog and closes it without blocking.
#pragma once
#include <functional>

class QDialog;

// Empty: QDialog::exec().
std::function<void(QDialog&)>& SettingsDialogRunner();
// Runs dialog through the runner in use.
void RunSettingsDialog(QDialog& dialog);
