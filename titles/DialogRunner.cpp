/*
 * Keeps one installable runner for settings dialogs; when it is empty, the dialog runs through
 * exec().
 */
#include "titles/DialogRunner.h"

#include <QDialog>

std::function<void(QDialog&)>& SettingsDialogRunner() {
  static std::function<void(QDialog&)> runner;
  return runner;
}

void RunSettingsDialog(QDialog& dialog) {
  if (SettingsDialogRunner())
    SettingsDialogRunner()(dialog);
  else
    dialog.exec();
}
