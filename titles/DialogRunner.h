// How the dialogs of the title and settings commands are shown modally. The
// program runs exec(); tests install a runner that drives the dialog and
// closes it without blocking.
#pragma once
#include <functional>

class QDialog;

// Empty: QDialog::exec().
std::function<void(QDialog&)>& ModalDialogRunner();
// Runs dialog through the runner in use.
void RunModalDialog(QDialog& dialog);
