/*
 * Shows a dialog modally through the runner tests install, or else through QDialog::exec.
 */
#include "platform/DialogRunner.h"

#include <QDialog>

std::function<void(QDialog&)>& ModalDialogRunner() {
  static std::function<void(QDialog&)> runner;
  return runner;
}

void RunModalDialog(QDialog& dialog) {
  if (ModalDialogRunner())
    ModalDialogRunner()(dialog);
  else
    dialog.exec();
}
