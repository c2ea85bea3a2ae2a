// How the program's own dialogs (titles, settings, boards, patrol, importers)
// are shown modally, beside the message-box hook of platform/Dialogs.h. The
// program runs exec(); tests install a runner that drives the dialog and
// closes it without blocking.
#pragma once
#include <functional>

class QDialog;

// Empty: QDialog::exec().
std::function<void(QDialog&)>& ModalDialogRunner();
// Runs dialog through the runner in use.
void RunModalDialog(QDialog& dialog);
